// Keyboard play in the browser: the keys reach the game through the page as on the desktop, and a
// placement by keys is a drop (Tab focuses the first palette cell, Enter picks it, Shift+Tab walks
// back over the slots to the fourth, Enter places it there).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const web = require('./lib');

const stage = 'Canvas/Screen/ScreenInGame';

test('a keyboard placement puts a performer on the focused slot', async () => {
  const browser = await web.launch();
  try {
    const page = await web.openGame(browser, {sets: ['Stage.Theme=Theme1', 'AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true'],
                                              touch: false});
    await web.waitRunning(page);
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    const performer = `${stage}/_midiPositions/3/3/_rtAnimation/_characterController`;
    assert.strictEqual(await web.nodePoint(page, performer), null, 'slot 3 has a performer before the keys');
    await page.focus('#canvas');
    for (const key of ['Tab', 'Enter', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Enter']) {
      if (key.startsWith('Shift+')) {
        await page.keyboard.down('Shift');
        await page.keyboard.press(key.slice(6));
        await page.keyboard.up('Shift');
      } else {
        await page.keyboard.press(key);
      }
      await new Promise(r => setTimeout(r, 100));
    }
    await web.waitNode(page, performer, 10);
    assert.deepStrictEqual(page.errors, [], 'the page raised errors');
    // The page kept the keys: Tab did not move the browser's focus away from the game.
    assert.strictEqual(await page.evaluate(() => document.activeElement && document.activeElement.id), 'canvas');
  } finally {
    await web.close(browser);
  }
});
