// The browser build in a real browser: the page starts, a finger plays the game, the mix is heard, and
// what the player set and unlocked is still there after a reload and after the browser was closed.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

const stage = 'Canvas/Screen/ScreenInGame';
// The stage opened directly, both ad controllers in test mode (nothing shows, requests complete at once).
const stageSets = ['Stage.Theme=Theme1', 'AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true'];

async function withGame(options, body, profile) {
  const browser = await web.launch(profile);
  try {
    const page = await web.openGame(browser, options);
    await web.waitRunning(page);
    await body(page);
    assert.deepStrictEqual(page.errors, [], 'the page raised errors');
  } finally {
    await web.close(browser);
  }
}

test('the page loads, logs the program running and reaches the home screen', async () => {
  await withGame({}, async (page) => {
    await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, 'the home screen');
    assert.ok(page.lines.includes('log: MixStage: running'), 'no "MixStage: running" line in the console');
    assert.ok(page.lines.some(l => l.startsWith('log: [info]')), 'the program log does not reach the console');
    // The home screen is drawn: its first theme card is on the canvas, not a black page.
    const card = await web.waitNode(page, 'Canvas/Screen/ThumbSelectScreen/List/0/_thumbItem1');
    const colour = await web.meanColour(page, card, 60);
    assert.ok(colour[0] + colour[1] + colour[2] > 90, 'the theme card is not drawn: mean colour ' + colour);
  });
});

test('a touch drag places a performer, and the mix is heard', async () => {
  await withGame({sets: stageSets}, async (page) => {
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    const performer = `${stage}/_midiPositions/3/3/_rtAnimation/_characterController`;
    assert.strictEqual(await web.nodePoint(page, performer), null, 'slot 3 has a performer before the drop');
    const before = await web.screenshot(page);
    const from = await web.waitNode(page, `${stage}/_soundUIItemList/0/Drag`);
    const to = await web.waitNode(page, `${stage}/_midiPositions/3/3/FingerDrop`);
    await web.touchDrag(page, from, to, 0.5);

    const at = await web.waitNode(page, performer, 10);
    // The performer shows on the slot: where the slot's idle creature stood, the sound's own
    // performer is drawn now (another colour).
    await new Promise(r => setTimeout(r, 600));
    const body = {x: at.x, y: at.y - 35};  // the performer's node stands at its feet
    const was = await web.meanColour(page, body, 30, before), now = await web.meanColour(page, body, 30);
    assert.ok(web.colourDistance(was, now) > 40, `the slot looks the same after the drop: ${was} then ${now}`);
    // The idle creature that stood there is yellow, as the art has it: a canvas that keeps its
    // colours in another order than the desktop's must not swap red and blue.
    assert.ok(was[0] > was[2] + 60, 'the idle creature is not yellow: ' + was);
    // The first performer sings a second after it lands; the page's sound output carries it.
    const level = await web.audioLevel(page, 4);
    assert.ok(level > 0.002, 'the mix is silent at the page output: RMS ' + level);
    const s = await web.status(page);
    assert.ok(s.audio.backend === 'sdl' && s.audio.voices > 0, 'the mixer plays no voice: ' + JSON.stringify(s.audio));
  });
});

test('by touch: a theme card opens its stage, a performer is placed and removed, home leads back to another theme', async () => {
  await withGame({sets: ['AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true']}, async (page) => {
    await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, 'the home screen');
    const card = async (row, side) => web.waitNode(page, `Canvas/Screen/ThumbSelectScreen/List/${row}/_thumbItem${side}`);
    // Cards take a tap once the home screen has settled; a player taps again until the stage comes.
    const openStage = async (row, side) => {
      const at = await card(row, side);
      const end = Date.now() + 30000;
      while (!(await web.status(page)).views.ScreenInGame) {
        if (Date.now() > end) throw new Error('the card of row ' + row + ' did not open its stage');
        await web.touchTap(page, at);
        await new Promise(r => setTimeout(r, 700));
      }
      await web.waitStatus(page, s => !s.views.ThumbSelectScreen, 10, 'the home screen to go');
    };
    await openStage(0, 1);
    const performer = `${stage}/_midiPositions/3/3/_rtAnimation/_characterController`;
    await web.touchDrag(page, await web.waitNode(page, `${stage}/_soundUIItemList/0/Drag`),
                        await web.waitNode(page, `${stage}/_midiPositions/3/3/FingerDrop`), 0.5);
    await web.waitNode(page, performer, 10);
    // The slot's remove control sends the performer away.
    await web.touchTap(page, await web.waitNode(page, `${stage}/_midiPositions/3/3/_rtAnimation/_goButtons/_btnRemove`));
    const gone = Date.now() + 10000;
    while (await web.nodePoint(page, performer)) {
      if (Date.now() > gone) throw new Error('the remove control left the performer on the slot');
      await web.frame();
    }
    await web.touchTap(page, await web.waitNode(page, `${stage}/_btnHome`));
    await web.waitStatus(page, s => s.views.ThumbSelectScreen && !s.views.ScreenInGame, 20, 'the home screen again');
    await openStage(2, 2);
    await web.waitNode(page, `${stage}/_soundUIItemList/0/Drag`);
  });
});

test('a second finger does nothing while the first drags (one touch at a time)', async () => {
  await withGame({sets: stageSets}, async (page) => {
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    const from = await web.waitNode(page, `${stage}/_soundUIItemList/0/Drag`);
    const to = await web.waitNode(page, `${stage}/_midiPositions/3/3/FingerDrop`);
    const elsewhere = await web.waitNode(page, `${stage}/_midiPositions/5/5/FingerDrop`);
    // Two fingers through the protocol: the first drags to slot 3, the second lands on slot 5 and
    // lifts there in the middle of the drag; with one touch at a time only the first one counts.
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    const p1 = (x, y) => ({x, y, id: 1});
    await touch('touchStart', [p1(from.x, from.y)]);
    const steps = 30;
    const p2 = {x: elsewhere.x, y: elsewhere.y, id: 2};
    for (let i = 1; i <= steps; ++i) {
      const x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
      // The protocol presses, moves and lifts points by comparing each list of points with the last.
      if (i === 10) await touch('touchStart', [p1(x, y), p2]);
      else if (i > 10 && i < 15) await touch('touchMove', [p1(x, y), p2]);
      else await touch('touchMove', [p1(x, y)]);
      await web.frame();
    }
    await touch('touchEnd', []);
    await web.waitNode(page, `${stage}/_midiPositions/3/3/_rtAnimation/_characterController`, 10);
    await new Promise(r => setTimeout(r, 500));
    assert.strictEqual(await web.nodePoint(page, `${stage}/_midiPositions/5/5/_rtAnimation/_characterController`), null,
                       'the second finger placed a performer on slot 5');
  });
});

// The player's record, as the game keeps it in the preference store (Base64 of its JSON).
async function userRecord(page) {
  const stored = await web.pref(page, 'UserData');
  return stored === null ? null : JSON.parse(Buffer.from(stored, 'base64').toString('utf8'));
}

async function until(test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    if ((last = await test())) return last;
    await web.frame();
  }
  throw new Error('waited ' + seconds + ' s for ' + what);
}

// Both save back-ends: the records in the preference store (the default), and scrambled files under
// the data folder's Save/.
const saveTypes = [
  {name: 'preference store', sets: [], readsRecord: true},
  {name: 'save files', sets: ['DataManager.SaveType=File'], readsRecord: false},
];

for (const saves of saveTypes) {
  test(`settings and an unlocked sound survive a reload and a closed browser (${saves.name})`, async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-chromium-kept-'));
    const sets = stageSets.concat(saves.sets);
    const unlockOf = (i) => `${stage}/_soundUIItemList/${i}/_btnUnlock`;
    try {
      let sound, unlocked, stillLocked;
      const expectKept = async (page, when) => {
        await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage ' + when);
        if (saves.readsRecord) {
          const record = await userRecord(page);
          assert.ok(record, 'no player record ' + when);
          assert.strictEqual(record.IsSoundOn, sound, 'the sound switch was lost ' + when);
        } else {
          const files = await page.evaluate(() => FS.readdir('/data/Save'));
          assert.ok(files.includes('UserData.txt'), 'no save file ' + when + ': ' + files);
        }
        await web.waitNode(page, unlockOf(stillLocked));
        assert.strictEqual(await web.nodePoint(page, unlockOf(unlocked)), null, 'the unlocked sound was locked again ' + when);
      };
      await withGame({sets}, async (page) => {
        await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
        if (saves.readsRecord) {
          const first = await until(() => userRecord(page), 10, 'the player record');
          // The sound switch of the settings popup, from the stage's gear.
          await web.touchTap(page, await web.waitNode(page, `${stage}/_btnSetting`));
          await web.waitStatus(page, s => s.views.SettingsPopup, 10, 'the settings popup');
          await web.touchTap(page, await web.waitNode(page, 'Canvas/Popup/SettingsPopup/_panel/_soundButton'));
          sound = (await until(async () => {
            const r = await userRecord(page);
            return r.IsSoundOn !== first.IsSoundOn && r;
          }, 5, 'the sound switch in the record')).IsSoundOn;
          // The cross works once the popup has popped in; a player taps again until it closes.
          const cross = await web.waitNode(page, 'Canvas/Popup/SettingsPopup/_panel/_closeButton');
          await until(async () => {
            if (!(await web.status(page)).views.SettingsPopup) return true;
            await web.touchTap(page, cross);
            await new Promise(r => setTimeout(r, 400));
            return false;
          }, 15, 'the settings popup to close');
        }
        // The first locked sound of the palette, unlocked by its (test-mode) rewarded advertisement.
        const locked = [];
        for (let i = 0; i < 10; ++i) if (await web.nodePoint(page, unlockOf(i))) locked.push(i);
        assert.ok(locked.length >= 2, 'the palette has fewer than two locked sounds: ' + locked);
        [unlocked, stillLocked] = locked;
        await web.touchTap(page, await web.nodePoint(page, unlockOf(unlocked)));
        await until(async () => (await web.nodePoint(page, unlockOf(unlocked))) === null, 10, 'cell ' + unlocked + ' to unlock');
        await web.waitStored(page);

        await page.reload({waitUntil: 'load'});
        await web.waitRunning(page);
        await expectKept(page, 'after the reload');
        await web.waitStored(page);
      }, profile);

      // A new browser on the same profile: the tab and the browser were closed in between.
      await withGame({sets}, async (page) => expectKept(page, 'in a new browser'), profile);
    } finally {
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });
}

test('a phone fills its screen; a desktop browser shows the portrait frame centred', async () => {
  // A high-density phone draws every device pixel with the GPU's renderer; without a GPU (as here,
  // where the page picks SDL's software renderer) one pixel a point, over the whole canvas still.
  const cases = [
    {name: 'phone', viewport: {width: 390, height: 844}, touch: true, density: 1, screen: [390, 844], rect: {width: 390, height: 844, left: 0}},
    {name: 'phone-3x', viewport: {width: 393, height: 852}, touch: true, density: 3, screen: [393, 852], rect: {width: 393, height: 852, left: 0}},
    {name: 'phone-3x-gpu', viewport: {width: 393, height: 852}, touch: true, density: 3, sets: ['Render.driver=accelerated'],
     screen: [1179, 2556], rect: {width: 393, height: 852, left: 0}},
    {name: 'desktop', viewport: {width: 1280, height: 800}, touch: false, density: 1, screen: [450, 800], rect: {width: 450, height: 800, left: 415}},
  ];
  for (const c of cases) {
    await withGame({viewport: c.viewport, touch: c.touch, density: c.density, sets: c.sets || []}, async (page) => {
      const rect = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return {width: Math.round(r.width), height: Math.round(r.height), left: Math.round(r.left)};
      });
      assert.deepStrictEqual(rect, c.rect, c.name + ': the canvas is not where it belongs');
      const s = await web.waitStatus(page, s => s.screen && s.screen[0] === c.screen[0], 10, c.name + ' screen size');
      assert.deepStrictEqual(s.screen, c.screen, c.name + ': the game draws at another size');
      // The loading scene's background fills the canvas to its far corner.
      const corner = await web.meanColour(page, {x: rect.left + rect.width * 0.85, y: rect.height * 0.85}, 20, null, c.density);
      assert.ok(corner[0] + corner[1] + corner[2] > 30, c.name + ': the frame does not reach the far corner: ' + corner);
      await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, c.name + ' home screen');
      await new Promise(r => setTimeout(r, 1500));
      // A picture of each viewport to look at, only where one is asked for: a test run leaves nothing behind.
      if (process.env.MIXSTAGE_WEB_SHOTS)
        await page.screenshot({path: path.join(process.env.MIXSTAGE_WEB_SHOTS, `mixstage-web-${c.name}.png`)});
    });
  }
});
