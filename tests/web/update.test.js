// A new build reaches a browser that keeps the last one's files: the program and the content are
// published under names made of their bytes (tools/web/publish.py) and kept by browsers for good, the
// page that names them is asked for on every visit (tools/web/serve.py). The saved data stays.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./lib');

const title = 'Canvas/Screen/ThumbSelectScreen/Header/Title';
const publishScript = path.join(web.repoDir, 'tools', 'web', 'publish.py');
const pageTemplate = path.join(web.repoDir, 'src', 'app', 'web', 'index.html');

function publish(inputs, out, page = pageTemplate) {
  return childProcess.spawnSync('python3', [publishScript, '--inputs', inputs, '--page', page, '--out', out], {encoding: 'utf8'});
}

const files = (site) => JSON.parse(fs.readFileSync(path.join(site, 'files.json'), 'utf8'));

// The published files of `site` under the names the build makes them with, in a new folder.
function unpublished(site) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-build-'));
  for (const [name, hashed] of Object.entries(files(site))) fs.copyFileSync(path.join(site, hashed), path.join(dir, name));
  return dir;
}

// Build B from A's files: the home screen's title says `newTitle` (a text of the same length, so the
// loader's table of where each packed file sits stays right), the script and the module differ too.
function nextBuild(site, oldTitle, newTitle) {
  const dir = unpublished(site);
  const data = fs.readFileSync(path.join(dir, 'content.data'));
  const from = Buffer.from(`"text": "${oldTitle}"`), to = Buffer.from(`"text": "${newTitle}"`);
  assert.strictEqual(from.length, to.length);
  let changed = 0;
  for (let at = data.indexOf(from); at >= 0; at = data.indexOf(from, at + to.length), ++changed) to.copy(data, at);
  assert.ok(changed > 0, 'the packed content has no title "' + oldTitle + '"');
  fs.writeFileSync(path.join(dir, 'content.data'), data);
  fs.appendFileSync(path.join(dir, 'mixstage.js'), '\n// the next build\n');
  // A custom section (id 0, 7 bytes: the name "build" and one byte) at the module's end.
  fs.appendFileSync(path.join(dir, 'mixstage.wasm'), Buffer.from([0, 7, 5, ...Buffer.from('build'), 66]));
  const done = publish(dir, site);
  fs.rmSync(dir, {recursive: true, force: true});
  assert.strictEqual(done.status, 0, 'publishing the next build failed: ' + done.stderr);
}

async function titleShown(page) {
  await web.waitStatus(page, s => s.views && s.views.ThumbSelectScreen, 60, 'the home screen');
  await web.waitNode(page, title);
  return web.nodeText(page, title);
}

async function savedData(page) {
  await web.waitStored(page);
  return page.evaluate(() => ({device: new TextDecoder().decode(FS.readFile('/data/device_id')),
                               files: FS.readdir('/data').filter(n => n !== '.' && n !== '..').sort()}));
}

const response = (page, file) => page.responses.find(r => r.file === file);

test('a browser that keeps the last build loads the next one on reload, and its saved data stays', async () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-site-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-chromium-kept-'));
  fs.cpSync(web.siteDir(), site, {recursive: true, preserveTimestamps: true});
  const server = await web.serve(site);
  const browser = await web.launch(profile);
  try {
    const page = await web.openGame(browser, {base: server.url});
    await web.waitRunning(page);
    assert.strictEqual(await titleShown(page), 'MixStage');
    const a = files(site);
    assert.strictEqual(response(page, 'index.html').cacheControl, 'no-cache', 'the page may be kept by the browser');
    for (const [name, hashed] of Object.entries(a)) {
      assert.match(hashed, /\.[0-9a-f]{16}\./, name + ' is not named by its bytes');
      const r = response(page, hashed);
      assert.ok(r && r.status === 200, name + ' was not loaded under its name ' + hashed);
      assert.match(r.cacheControl, /immutable/, name + ' is not kept by the browser');
    }
    const before = await savedData(page);
    assert.ok(before.files.includes('prefs.sqlite'), 'nothing was saved: ' + before.files);

    // The same build again: everything but the page comes from the browser's cache, as it would for
    // files of the same names from the next build.
    page.responses = [];
    await page.reload({waitUntil: 'load'});
    await web.waitRunning(page);
    for (const hashed of Object.values(a)) assert.ok(response(page, hashed).fromCache, hashed + ' was downloaded again');

    nextBuild(site, 'MixStage', 'NewBuild');
    const b = files(site);
    page.responses = [];
    await page.reload({waitUntil: 'load'});
    await web.waitRunning(page);
    assert.strictEqual(await titleShown(page), 'NewBuild', 'the reloaded page shows the last build');
    for (const name of ['content.data', 'mixstage.js', 'mixstage.wasm']) {
      assert.notStrictEqual(b[name], a[name], name + ' kept its name in the next build');
      const r = response(page, b[name]);
      assert.ok(r && r.status === 200 && !r.fromCache, name + ' of the next build was not downloaded: ' + JSON.stringify(r));
      assert.ok(!fs.existsSync(path.join(site, a[name])), 'the last build\'s ' + a[name] + ' is still in the site');
    }
    // The loader's table did not change: the browser keeps using its copy.
    assert.strictEqual(b['content.js'], a['content.js']);
    assert.ok(response(page, b['content.js']).fromCache, 'the unchanged loader was downloaded again');
    assert.deepStrictEqual(page.responses.filter(r => Object.values(a).includes(r.file) && !Object.values(b).includes(r.file)), [],
                           'the page asked for the last build\'s files');
    assert.deepStrictEqual(await savedData(page), before, 'the saved data changed with the update');
    assert.deepStrictEqual(page.errors, [], 'the page raised errors');
  } finally {
    await web.close(browser);
    await server.stop();
    fs.rmSync(site, {recursive: true, force: true});
    fs.rmSync(profile, {recursive: true, force: true});
  }
});

test('the server lets browsers keep only what is named by its bytes, and always sends the page whole', async () => {
  const server = await web.serve(web.siteDir());
  try {
    const a = files(web.siteDir());
    const later = new Date(Date.now() + 3600e3).toUTCString();
    const cases = [
      // A browser that asks whether the page changed since a time after it was written (a rebuild
      // within the second the last copy was sent) gets it whole.
      {file: '', headers: {'If-Modified-Since': later}, status: 200, cache: 'no-cache'},
      {file: 'files.json', headers: {}, status: 200, cache: 'no-cache'},
      {file: a['content.data'], headers: {'Accept-Encoding': 'gzip'}, status: 200, cache: 'public, max-age=31536000, immutable',
       encoding: 'gzip'},
      {file: a['mixstage.wasm'], headers: {}, status: 200, cache: 'public, max-age=31536000, immutable', type: 'application/wasm'},
      // A name no build made (yet): nothing a browser keeps.
      {file: 'mixstage.0123456789abcdef.wasm', headers: {}, status: 404, cache: 'no-store'},
    ];
    for (const c of cases) {
      const r = await fetch(server.url + c.file, {headers: c.headers});
      await r.arrayBuffer();
      const what = (c.file || 'the page') + ': ';
      assert.strictEqual(r.status, c.status, what + 'status');
      assert.strictEqual(r.headers.get('cache-control'), c.cache, what + 'cache-control');
      if (c.encoding) assert.strictEqual(r.headers.get('content-encoding'), c.encoding, what + 'not compressed');
      if (c.type) assert.strictEqual(r.headers.get('content-type'), c.type, what + 'content-type');
    }
  } finally {
    await server.stop();
  }
});

test('publishing refuses a build it cannot name and leaves the site as it was', () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-site-'));
  const inputs = unpublished(web.siteDir());
  try {
    assert.strictEqual(publish(inputs, site).status, 0);
    const published = fs.readdirSync(site).sort(), index = fs.readFileSync(path.join(site, 'index.html'));
    const cases = [
      {name: 'a missing file', change: (dir) => fs.rmSync(path.join(dir, 'mixstage.wasm')), says: /cannot read .*mixstage\.wasm/},
      {name: 'an empty file', change: (dir) => fs.writeFileSync(path.join(dir, 'content.data'), ''), says: /content\.data is empty/},
      {name: 'a page without the map of names', page: '<script src="content.js"></script><script src="mixstage.js"></script>',
       says: /var mixstageFiles = \{\};/},
      {name: 'a page that loads the program twice',
       page: 'var mixstageFiles = {};<script src="content.js"></script><script src="mixstage.js"></script><script src="mixstage.js"></script>',
       says: /must load mixstage\.js once/},
    ];
    for (const c of cases) {
      const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mixstage-build-'));
      try {
        fs.cpSync(inputs, work, {recursive: true});
        if (c.change) c.change(work);
        const page = path.join(work, 'page.html');
        fs.writeFileSync(page, c.page || fs.readFileSync(pageTemplate));
        const done = publish(work, site, page);
        assert.notStrictEqual(done.status, 0, c.name + ': published anyway');
        assert.match(done.stderr, c.says, c.name + ': says ' + done.stderr);
        assert.deepStrictEqual(fs.readdirSync(site).sort(), published, c.name + ': the site changed');
        assert.deepStrictEqual(fs.readFileSync(path.join(site, 'index.html')), index, c.name + ': the page changed');
      } finally {
        fs.rmSync(work, {recursive: true, force: true});
      }
    }
  } finally {
    fs.rmSync(site, {recursive: true, force: true});
    fs.rmSync(inputs, {recursive: true, force: true});
  }
});
