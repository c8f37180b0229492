// Bad input to the page: settings in its address that the program refuses stop it with the reason on
// the page and in the console, never a crash; a damaged preference store in the browser's storage is
// left as it is while the game plays on with its records in memory.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

async function startedWith(browser, query) {
  const page = await browser.newPage();
  page.lines = [];
  page.errors = [];
  page.on('console', m => page.lines.push(m.type() + ': ' + m.text()));
  page.on('pageerror', e => page.errors.push(String(e)));
  await page.goto(web.url() + query, {waitUntil: 'load', timeout: 120000});
  await page.waitForFunction(() => window.Module && (Module.mixstageState === 'running' || Module.mixstageState === 'failed'),
                             {timeout: 120000, polling: 100});
  return page;
}

test('settings the program refuses stop the page with the reason', async () => {
  const cases = [
    {name: 'no key=value', set: 'Stage.Theme', says: "set needs key=value, got 'Stage.Theme'"},
    {name: 'no such setting', set: 'Nothing.here=1', says: 'Nothing.here'},
    {name: 'a value that does not fit', set: 'Stage.Theme=Theme99', says: 'Theme99'},
  ];
  const browser = await web.launch();
  try {
    for (const c of cases) {
      const page = await startedWith(browser, '?set=' + encodeURIComponent(c.set));
      assert.strictEqual(await page.evaluate(() => Module.mixstageState), 'failed', c.name + ': the page started anyway');
      const shown = await page.evaluate(() => document.getElementById('status').textContent);
      assert.ok(shown.startsWith('MixStage cannot start: ') && shown.includes(c.says), c.name + ': the page says ' + shown);
      assert.ok(page.lines.some(l => l.startsWith('error: mixstage: ') && l.includes(c.says)), c.name + ': not in the console');
      assert.deepStrictEqual(page.errors, [], c.name + ': the page raised errors');
      await page.close();
    }
  } finally {
    await web.close(browser);
  }
});

test('a damaged preference store in the browser storage is left alone and the game plays on', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-chromium-kept-'));
  const garbage = 'not a database: ' + 'x'.repeat(5000);
  try {
    let browser = await web.launch(profile);
    try {
      const page = await startedWith(browser, '');
      await page.evaluate((text) => {
        // What a broken write or another program could leave there, stored as the page stores files.
        FS.writeFile('/data/prefs.sqlite', text);
      }, garbage);
      await web.waitStored(page);
    } finally {
      await web.close(browser);
    }
    browser = await web.launch(profile);
    try {
      const page = await startedWith(browser, '');
      assert.strictEqual(await page.evaluate(() => Module.mixstageState), 'running', 'the game did not start');
      await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, 'the home screen');
      assert.ok(page.lines.some(l => l.startsWith('error:') && l.includes('prefs.sqlite')),
                'nothing said the store cannot be used:\n' + page.lines.join('\n'));
      const kept = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/data/prefs.sqlite')));
      assert.strictEqual(kept, garbage, 'the damaged store was changed');
      assert.deepStrictEqual(page.errors, [], 'the page raised errors');
    } finally {
      await web.close(browser);
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
});
