// The browser build's figures, each from a run that reached the state it is named after (else the
// run fails and prints nothing): what a first visit downloads (compressed, as sent), the time from
// opening the page to its first frame, and the CPU a frame with seven performers on the stage.
//   node measure.js URL download|cpu [OUT.json]
'use strict';
const fs = require('fs');
const path = require('path');
const web = require(path.join(__dirname, '..', '..', 'tests', 'web', 'lib.js'));

const [url, mode, out] = process.argv.slice(2);
process.env.MIXSTAGE_WEB_URL = url;
const stage = 'Canvas/Screen/ScreenInGame';

// CPU ticks of a process and every process below it (a browser's renderer, GPU and utility processes).
function treeTicks(root) {
  const parent = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter(n => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(+pid, +f[1]);
      ticks.set(+pid, +f[11] + +f[12]);
    } catch (e) {}
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p)) if (p === root) { sum += t; break; }
  }
  return sum;
}

async function download() {
  const browser = await web.launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 540, height: 960});
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    let bytes = 0, requests = 0;
    cdp.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; ++requests; });
    await page.goto(url, {waitUntil: 'load', timeout: 300000});
    await web.waitRunning(page);
    await page.waitForFunction(() => Module.mixstageFirstFrameAt > 0, {timeout: 60000});
    const firstFrame = await page.evaluate(() => Module.mixstageFirstFrameAt);
    await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, 'the home screen');
    return {transferred_bytes: bytes, requests, first_frame_ms: firstFrame};
  } finally {
    await web.close(browser);
  }
}

// Palette cells onto slots 0..6, as the full-band scenario and the native window bench place them.
const cells = [0, 2, 3, 4, 5, 7, 9];

async function cpu() {
  const browser = await web.launch();
  try {
    const extra = (process.env.MIXSTAGE_WEB_SETS || '').split(' ').filter(Boolean);
    const page = await web.openGame(browser, {sets: ['Stage.Theme=Theme1', 'AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true', ...extra]});
    await web.waitRunning(page);
    await page.waitForFunction(() => Module.mixstageFirstFrameAt > 0, {timeout: 60000});
    const firstStageFrame = await page.evaluate(() => Module.mixstageFirstFrameAt);
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    const points = [];
    for (let slot = 0; slot < cells.length; ++slot) {
      const from = await web.waitNode(page, `${stage}/_soundUIItemList/${cells[slot]}/Drag`);
      const to = await web.waitNode(page, `${stage}/_midiPositions/${slot}/${slot}/FingerDrop`);
      await web.touchDrag(page, from, to, 0.4);
      const at = await web.waitNode(page, `${stage}/_midiPositions/${slot}/${slot}/_rtAnimation/_characterController`, 10);
      points.push({from, to, performer: at});
      await new Promise(r => setTimeout(r, 300));
    }
    await new Promise(r => setTimeout(r, 1000));
    const pid = browser.process().pid;
    const hz = 100;  // USER_HZ on Linux
    const s0 = await web.status(page), t0 = treeTicks(pid), w0 = Date.now();
    await new Promise(r => setTimeout(r, 5000));
    const s1 = await web.status(page), t1 = treeTicks(pid), w1 = Date.now();
    for (let slot = 0; slot < cells.length; ++slot) {
      if (!(await web.nodePoint(page, `${stage}/_midiPositions/${slot}/${slot}/_rtAnimation/_characterController`)))
        throw new Error('slot ' + slot + ' lost its performer while measuring');
    }
    const frames = s1.frames - s0.frames;
    if (frames < 30) throw new Error('the page drew only ' + frames + ' frames in 5 s');
    const colours = [];
    const shot = await web.screenshot(page);
    for (const p of points) colours.push(await web.meanColour(page, {x: p.performer.x, y: p.performer.y - 35}, 48, shot));
    return {first_stage_frame_ms: firstStageFrame, frames, seconds: (w1 - w0) / 1000,
            cpu_ms_per_frame: (t1 - t0) / hz * 1000 / frames,
            inside_frames_ms: (s1.busy_seconds - s0.busy_seconds) * 1000 / frames, points, colours};
  } finally {
    await web.close(browser);
  }
}

(async () => {
  const result = mode === 'download' ? await download() : await cpu();
  const text = JSON.stringify(result);
  if (out) fs.writeFileSync(out, text);
  console.log(text);
})().catch(e => {
  console.error('measure.js ' + mode + ': ' + (e && e.stack || e));
  process.exit(1);
});
