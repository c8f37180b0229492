// The browser's back-ends of the outside services: the remote configuration fetched with the
// browser's requests (and kept for a start that cannot fetch), and reminders shown as the browser's
// notifications where the player allows them, else written to the log.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

// Waits for a console line that starts with `start`; the line.
async function line(page, start, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const found = page.lines.find(l => l.startsWith(start));
    if (found) return found;
    await new Promise(r => setTimeout(r, 100));
  }
  throw new Error('no console line "' + start + '" within ' + seconds + ' s; the console:\n' + page.lines.join('\n'));
}

test('the remote configuration is fetched by the browser and kept for a start that cannot fetch', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-chromium-kept-'));
  const answers = [
    {name: 'served', respond: (r) => r.respond({status: 200, contentType: 'application/json',
                                                 body: JSON.stringify({ads_interval_android: 40})}),
     expect: ['log: [info] Fetch completed successfully!', 'log: [info] Remote data loaded and ready (last fetch time']},
    // The server is gone: the fetch fails, and the values of the last fetch are still kept.
    {name: 'unreachable', respond: (r) => r.abort('connectionrefused'),
     expect: ['warn: [warning] Remote configuration: no answer (connect failed)', 'log: [info] Fetch encountered an error.']},
  ];
  try {
    for (const answer of answers) {
      const browser = await web.launch(profile);
      try {
        const page = await browser.newPage();
        page.lines = [];
        page.on('console', m => page.lines.push(m.type() + ': ' + m.text()));
        await page.setRequestInterception(true);
        let asked = 0;
        page.on('request', (r) => {
          if (!r.url().includes('/remote-config/values')) return r.continue();
          ++asked;
          return answer.respond(r);
        });
        const address = web.url() + 'remote-config/values';
        await page.goto(web.url() + '?set=' + encodeURIComponent('Services.remote_config.address=' + address),
                        {waitUntil: 'load', timeout: 120000});
        await web.waitRunning(page);
        for (const start of answer.expect) await line(page, start, 60);
        assert.ok(asked >= 1, answer.name + ': the page never asked the configured address');
        // The service's store in the data folder (the browser's storage) holds what was fetched.
        const stored = await page.evaluate(() => {
          try { return new TextDecoder().decode(FS.readFile('/data/remote_config.json')); } catch (e) { return String(e); }
        });
        assert.match(stored, /"ads_interval_android":\s*40/, answer.name + ': the fetched values are not kept: ' + stored);
        await web.waitStored(page);
      } finally {
        await web.close(browser);
      }
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true});
  }
});

test('a due reminder is a browser notification where allowed, else a log line', async () => {
  const cases = [
    {name: 'allowed', allow: true, via: 'notification'},
    {name: 'not allowed', allow: false, via: 'log'},
  ];
  for (const c of cases) {
    const browser = await web.launch();
    try {
      if (c.allow) await browser.defaultBrowserContext().overridePermissions(new URL(web.url()).origin, ['notifications']);
      const page = await browser.newPage();
      page.lines = [];
      page.on('console', m => page.lines.push(m.type() + ': ' + m.text()));
      // What the page shows through the browser's notifications, recorded as they are made.
      await page.evaluateOnNewDocument(() => {
        window.mixstageShown = [];
        const Real = window.Notification;
        if (!Real) return;
        const Recording = function(title, options) {
          window.mixstageShown.push({title, body: options && options.body});
          return new Real(title, options);
        };
        Object.defineProperty(Recording, 'permission', {get: () => Real.permission});
        Recording.requestPermission = Real.requestPermission.bind(Real);
        window.Notification = Recording;
      });
      // Fifteen seconds before the day's noon reminder: a page slow to start on a busy machine is still
      // running before the reminder is due.
      await page.goto(web.url() + '?set=' + encodeURIComponent('Clock.Now=2026-01-07 11:59:45'), {waitUntil: 'load', timeout: 120000});
      await web.waitRunning(page);
      const reminderLine = (l) => l.startsWith('log: [info] Notification: MixStage: ');
      if (c.via === 'notification') {
        await page.waitForFunction(() => window.mixstageShown.length > 0, {timeout: 30000});
        const [first] = await page.evaluate(() => window.mixstageShown);
        assert.strictEqual(first.title, 'MixStage', c.name + ': the notification has another title');
        assert.ok(first.body && first.body.length > 0, c.name + ': the notification says nothing');
        assert.ok(!page.lines.some(reminderLine), c.name + ': a shown reminder was also written to the log');
      } else {
        await line(page, 'log: [info] Notification: MixStage: ', 30);
        assert.deepStrictEqual(await page.evaluate(() => window.mixstageShown), [],
                               c.name + ': a notification was shown without the permission');
      }
    } finally {
      await web.close(browser);
    }
  }
});

test('the store page opens in a new tab when the review cannot be asked for (offline)', async () => {
  const browser = await web.launch();
  try {
    const page = await web.openGame(browser, {sets: ['Stage.Theme=Theme1', 'AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true']});
    // What the page asks the browser to open, recorded instead of opened.
    await page.evaluate(() => {
      window.mixstageOpened = [];
      window.open = (address, target, features) => { window.mixstageOpened.push({address, target, features}); return null; };
    });
    await web.waitRunning(page);
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    const stage = 'Canvas/Screen/ScreenInGame';
    await web.touchDrag(page, await web.waitNode(page, `${stage}/_soundUIItemList/0/Drag`),
                        await web.waitNode(page, `${stage}/_midiPositions/3/3/FingerDrop`), 0.5);
    // After five passes of the band the rating popup asks for stars.
    await web.waitStatus(page, s => s.views.RateUsPopup, 60, 'the rating popup');
    const star = await web.waitNode(page, 'Canvas/Popup/RateUsPopup/_panel/Stars/Star4');
    await new Promise(r => setTimeout(r, 800));  // the popup pops in
    // Five stars ask for the review once the stars have filled in; the network goes while they do
    // (offline, the connectivity popup would cover the stars).
    const cdp = await page.createCDPSession();
    await web.touchTap(page, star);
    await cdp.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await page.waitForFunction(() => window.mixstageOpened.length > 0, {timeout: 20000})
        .catch((e) => { throw new Error('nothing was opened; the console:\n' + page.lines.slice(-12).join('\n')); });
    const [opened] = await page.evaluate(() => window.mixstageOpened);
    assert.strictEqual(opened.target, '_blank', 'the store page is not opened in a new tab');
    assert.match(opened.address, /^https:\/\//, 'the store page is not a web address: ' + opened.address);
    assert.ok(page.lines.some(l => l.includes('Opened ' + opened.address)), 'the program did not log the opened page');
  } finally {
    await web.close(browser);
  }
});

test('the connectivity popup follows the browser going offline and coming back', async () => {
  const browser = await web.launch();
  try {
    const page = await web.openGame(browser, {sets: ['Stage.Theme=Theme1', 'AdsManager.isDebug=true', 'SecondaryAdsManager.isDebug=true']});
    await web.waitRunning(page);
    await web.waitStatus(page, s => s.views && s.views.ScreenInGame, 60, 'the stage');
    assert.strictEqual((await web.status(page)).views.NoInternetPopup, false, 'the popup shows while online');
    const cdp = await page.createCDPSession();
    const network = (offline) => cdp.send('Network.emulateNetworkConditions', {offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await network(true);
    await web.waitStatus(page, s => s.views.NoInternetPopup, 20, 'the connectivity popup offline');
    await network(false);
    await web.waitStatus(page, s => !s.views.NoInternetPopup, 20, 'the connectivity popup to go online');
  } finally {
    await web.close(browser);
  }
});
