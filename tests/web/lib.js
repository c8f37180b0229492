// Helpers of the browser tests: Debian's Chromium, headless, driven over the DevTools protocol by
// puppeteer-core (which downloads no browser), opening the page that tests/web/run.sh serves.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// The page's address, as the runner (tests/web/run.sh, bench/web.sh) serves it, and the site it serves.
const url = () => process.env.MIXSTAGE_WEB_URL || 'http://127.0.0.1:8080/';
const siteDir = () => process.env.MIXSTAGE_WEB_DIR || path.join(__dirname, '..', '..', 'build', 'web');
const repoDir = path.join(__dirname, '..', '..');

// Serves `root` with the project's own server (tools/web/serve.py) on a free port: {url, stop()}.
async function serve(root) {
  const server = childProcess.spawn('python3', [path.join(repoDir, 'tools', 'web', 'serve.py'), '--port', '0', '--root', root],
                                    {env: {...process.env, MIXSTAGE_SERVE_QUIET: '1'}, stdio: ['ignore', 'pipe', 'pipe']});
  let said = '';
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not say where it serves: ' + said)), 10000);
    const hear = (chunk) => {
      said += chunk;
      const m = /^MixStage: serving .* at (http:\S+)$/m.exec(said);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    };
    server.stdout.on('data', hear);
    server.stderr.on('data', hear);
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error('the server ended (' + code + '): ' + said)); });
  });
  const stop = () => new Promise((resolve) => {
    if (server.exitCode !== null) return resolve();
    server.on('exit', resolve);
    server.kill();
  });
  return {url: address, stop};
}
const chromium = process.env.MIXSTAGE_CHROMIUM || '/usr/bin/chromium';
// Generous bounds: two cores, a 70 MB page, and the game's own loading sequence.
const kStartSeconds = 120;

// Chromium with a new empty profile; `profile` keeps one across launches (a reload after a close).
// `extra` are more command-line switches.
async function launch(profile, extra = []) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--use-fake-ui-for-media-stream', '--mute-audio', ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: dir,
                                          protocolTimeout: 240000});
  browser.profileDir = dir;
  browser.ownsProfile = !profile;
  return browser;
}

async function close(browser) {
  await browser.close();
  if (browser.ownsProfile) fs.rmSync(browser.profileDir, {recursive: true, force: true});
}

// A page of the game at a phone's portrait viewport (or `viewport`), with `sets` as ?set= overrides.
// Its console is collected in page.lines; the audio graph's output is tapped (page.audioLevel()).
// The page's responses are collected in page.responses ({file, status, fromCache, cacheControl}).
// `base` is another server's address.
async function openGame(browser, {sets = [], viewport = {width: 540, height: 960}, touch = true, density = 1, base = url()} = {}) {
  const page = await browser.newPage();
  page.lines = [];
  page.errors = [];
  page.responses = [];
  page.on('console', m => page.lines.push(m.type() + ': ' + m.text()));
  page.on('pageerror', e => page.errors.push(String(e && e.stack || e)));
  page.on('response', r => page.responses.push({file: path.basename(new URL(r.url()).pathname) || 'index.html', status: r.status(),
                                                fromCache: r.fromCache(), cacheControl: r.headers()['cache-control'] || ''}));
  await page.setViewport({...viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: density});
  // Every node that sends sound to the speakers goes through an analyser first: the page's output.
  await page.evaluateOnNewDocument(() => {
    const connect = AudioNode.prototype.connect;
    window.mixstageTaps = [];
    AudioNode.prototype.connect = function(target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const analyser = target.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(analyser, target);
        window.mixstageTaps.push(analyser);
        return connect.call(this, analyser, ...rest);
      }
      return connect.call(this, target, ...rest);
    };
  });
  const query = sets.map(s => 'set=' + encodeURIComponent(s)).join('&');
  await page.goto(base + (query ? '?' + query : ''), {waitUntil: 'load', timeout: kStartSeconds * 1000});
  return page;
}

// Waits until the program runs (its "MixStage: running" line), failing with the page's own words.
async function waitRunning(page) {
  await page.waitForFunction(() => window.Module && (Module.mixstageState === 'running' || Module.mixstageState === 'failed'),
                             {timeout: kStartSeconds * 1000, polling: 100});
  const state = await page.evaluate(() => Module.mixstageState);
  if (state !== 'running') throw new Error('the page did not start: ' + page.lines.concat(page.errors).join('\n'));
}

async function status(page) {
  return JSON.parse(await page.evaluate(() => UTF8ToString(Module._mixstage_status())));
}

// Waits until `test(status)` holds, polling each 100 ms for at most `seconds`; the last status.
async function waitStatus(page, test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await status(page);
    if (test(last)) return last;
    await new Promise(r => setTimeout(r, 100));
  }
  throw new Error('waited ' + seconds + ' s for ' + what + '; last status ' + JSON.stringify(last));
}

// The centre of an active node's rect in the page's CSS pixels, or null.
async function nodePoint(page, nodePath) {
  return page.evaluate((p) => {
    const at = JSON.parse(UTF8ToString(Module.ccall('mixstage_node_center', 'number', ['string'], [p])));
    if (!at) return null;
    const canvas = document.getElementById('canvas');
    const r = canvas.getBoundingClientRect();
    return {x: r.left + at[0] * r.width / canvas.width, y: r.top + at[1] * r.height / canvas.height};
  }, nodePath);
}

async function waitNode(page, nodePath, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const at = await nodePoint(page, nodePath);
    if (at) return at;
    await new Promise(r => setTimeout(r, 100));
  }
  throw new Error('no active node ' + nodePath + ' within ' + seconds + ' s');
}

const frame = () => new Promise(r => setTimeout(r, 1000 / 60));

// One finger: down at `from`, a straight line of moves over `seconds`, up at `to` (CSS pixels).
async function touchDrag(page, from, to, seconds = 0.5) {
  const steps = Math.max(2, Math.round(seconds * 60));
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    await frame();
  }
  await page.touchscreen.touchEnd();
}

async function touchTap(page, at) {
  await page.touchscreen.touchStart(at.x, at.y);
  await frame();
  await frame();
  await page.touchscreen.touchEnd();
}

// The page as a PNG (base64).
async function screenshot(page) {
  return page.screenshot({encoding: 'base64'});
}

// The mean colour (r, g, b, 0-255) of a square of `size` CSS pixels around `at`, on a new screenshot or
// on `shot` (from screenshot(), at the page's device pixels: pass `density` when it is not 1).
async function meanColour(page, at, size = 40, shot = null, density = 1) {
  const data = shot || await screenshot(page);
  return page.evaluate(async (data, box) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = box.size;
    c.height = box.size;
    const g = c.getContext('2d');
    g.drawImage(image, -box.x, -box.y);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; ++k) sum[k] += px[i + k];
    const n = px.length / 4;
    return sum.map(v => v / n);
  }, data, {x: Math.round((at.x - size / 2) * density), y: Math.round((at.y - size / 2) * density), size: Math.round(size * density)});
}

function colourDistance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The loudest RMS level of the page's sound output over `seconds` (0 when nothing reached it).
async function audioLevel(page, seconds) {
  return page.evaluate(async (s) => {
    let loudest = 0;
    const end = performance.now() + s * 1000;
    const buffer = new Float32Array(2048);
    while (performance.now() < end) {
      for (const tap of window.mixstageTaps) {
        tap.getFloatTimeDomainData(buffer);
        let sum = 0;
        for (const v of buffer) sum += v * v;
        loudest = Math.max(loudest, Math.sqrt(sum / buffer.length));
      }
      await new Promise(r => setTimeout(r, 50));
    }
    return loudest;
  }, seconds);
}

// Evaluates `expression` in the page as the page itself would, without a user gesture: puppeteer's
// evaluate runs as one, which lets the page start its sound as a touch does.
async function quietly(page, expression) {
  if (!page.quietSession) page.quietSession = await page.createCDPSession();
  const answer = await page.quietSession.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true, userGesture: false});
  if (answer.exceptionDetails) throw new Error('the page could not evaluate ' + expression + ': ' + JSON.stringify(answer.exceptionDetails));
  return answer.result.value;
}

// The text an active node shows, or null.
async function nodeText(page, nodePath) {
  return JSON.parse(await page.evaluate((p) => UTF8ToString(Module.ccall('mixstage_node_text', 'number', ['string'], [p])), nodePath));
}

async function pref(page, key) {
  return JSON.parse(await page.evaluate((k) => UTF8ToString(Module.ccall('mixstage_pref', 'number', ['string'], [k])), key));
}

// Waits until the page has copied its data folder to the browser's storage.
async function waitStored(page) {
  await page.waitForFunction(() => !Module.mixstageStorageBusy(), {timeout: 30000, polling: 50});
}

module.exports = {url, siteDir, repoDir, serve, launch, close, openGame, waitRunning, status, waitStatus, nodePoint, waitNode,
                  nodeText, touchDrag, touchTap, screenshot, meanColour, colourDistance, audioLevel, quietly, pref, waitStored,
                  frame};
