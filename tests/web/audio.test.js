// Browsers hold a page's sound until the player first touches it: the page resumes the audio on that
// touch, and until then the mixer renders nothing (the menu music starts from its beginning). Every
// read of the page before the touch is made without a user gesture (web.quietly): puppeteer's own
// evaluate runs as one, which would let the sound start untouched.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const web = require('./lib');

const title = 'Canvas/Screen/ThumbSelectScreen/Header/Title';
const held = 'log: [info] Audio: held by the browser until the first touch';
const resumed = 'log: [info] Audio: resumed on the first touch';
const untouched = 'log: [info] Audio: the browser plays sound from the start';

const quietStatus = async (page) => JSON.parse(await web.quietly(page, 'UTF8ToString(Module._mixstage_status())'));
const contextState = (page) => web.quietly(page, 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');

async function quietUntil(page, test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    if ((last = await test())) return last;
    await new Promise(r => setTimeout(r, 100));
  }
  throw new Error('waited ' + seconds + ' s for ' + what + '; the console:\n' + page.lines.join('\n'));
}

// The home screen with its menu music due, reached without a gesture; the last status.
async function quietHome(page) {
  await quietUntil(page, () => web.quietly(page, 'window.Module && Module.mixstageState === "running"'), 120, 'the program to run');
  const status = await quietUntil(page, async () => {
    const s = await quietStatus(page);
    return s.views && s.views.ThumbSelectScreen && s.audio.voices > 0 && s;
  }, 60, 'the home screen and its music');
  // A second and a half in which a running context would have mixed some 70 000 frames.
  await new Promise(r => setTimeout(r, 1500));
  return status;
}

async function quietNodePoint(page, nodePath) {
  return web.quietly(page, `(() => {
    const at = JSON.parse(UTF8ToString(Module.ccall('mixstage_node_center', 'number', ['string'], [${JSON.stringify(nodePath)}])));
    const canvas = document.getElementById('canvas'), r = canvas.getBoundingClientRect();
    return at && {x: r.left + at[0] * r.width / canvas.width, y: r.top + at[1] * r.height / canvas.height};
  })()`);
}

// The first touch, click or key: each is on the title (it takes no input) or means nothing to the game.
const firsts = [
  {name: 'touch', touch: true, act: async (page, at) => web.touchTap(page, at)},
  {name: 'click', touch: false, act: async (page, at) => page.mouse.click(at.x, at.y)},
  {name: 'key', touch: false, act: async (page) => page.keyboard.press('KeyA')},
];

for (const first of firsts) {
  test(`the sound waits for the first ${first.name}, which resumes it; nothing is mixed before it`, async () => {
    const browser = await web.launch();
    try {
      const page = await web.openGame(browser, {sets: ['AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true'], touch: first.touch});
      await quietHome(page);
      assert.strictEqual(await web.quietly(page, 'navigator.userActivation.hasBeenActive'), false, 'the page was activated untouched');
      assert.strictEqual(await contextState(page), 'suspended', 'the browser let the sound start untouched');
      assert.ok(page.lines.includes(held), 'the program did not say that the sound waits:\n' + page.lines.join('\n'));
      const before = await quietStatus(page);
      assert.strictEqual(before.audio.rendered_frames, 0, 'the mixer rendered sound nobody could hear');

      await first.act(page, await quietNodePoint(page, title));
      await quietUntil(page, () => page.lines.includes(resumed), 10, 'the sound to resume');
      assert.strictEqual(await contextState(page), 'running');
      await web.waitStatus(page, s => s.audio.rendered_frames > 0, 10, 'the mixer to render');
      const level = await web.audioLevel(page, 3);
      assert.ok(level > 0.002, 'the menu music is silent after the ' + first.name + ': RMS ' + level);
      assert.ok(page.lines.indexOf(held) < page.lines.indexOf(resumed) && !page.lines.includes(untouched),
                'the program told another story:\n' + page.lines.filter(l => l.includes('Audio:')).join('\n'));
      assert.deepStrictEqual(page.errors, [], 'the page raised errors');
    } finally {
      await web.close(browser);
    }
  });
}

test('where the browser allows sound untouched, the mix runs from the start', async () => {
  const browser = await web.launch(undefined, ['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await web.openGame(browser, {sets: ['AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true']});
    await quietHome(page);
    assert.strictEqual(await contextState(page), 'running');
    assert.ok((await quietStatus(page)).audio.rendered_frames > 0, 'the mixer waits for a touch the browser does not need');
    assert.ok(page.lines.includes(untouched) && !page.lines.includes(held),
              'the program told another story:\n' + page.lines.filter(l => l.includes('Audio:')).join('\n'));
  } finally {
    await web.close(browser);
  }
});
