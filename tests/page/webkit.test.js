// The page in WebKit (WebKitGTK over WebDriver, webkit.js): a first visit
// fetches each file once with a profile on disk (the module's files once even
// without one) and leaves an offline copy that plays without the server;
// kesimo.html opened after another copy of
// it in the same tab reaches the title and keeps its files.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const s = require('./support');
const wk = require('./webkit');

// A first visit in two kinds of WebKit: an automated session keeps no HTTP
// cache, so what the page's parser loaded (the page, its scripts and styles)
// the worker asks for once more, but the module's files, fetched by the page
// and handed to the offline copy, come once; a profile kept on disk (as on an
// iPad) gets each file once.
const FIRST_VISITS = [
  {
    name: 'an automated session (no HTTP cache)',
    profile: false,
    check(counts, seen) {
      assert.strictEqual(counts['/kesimo.wasm'], 1, seen);
      assert.strictEqual(counts['/kesimo.data'], 1, seen);
      assert.deepStrictEqual(Object.entries(counts).filter(([, n]) => n > 2), [], seen);
    },
  },
  {
    name: 'a fresh profile kept on disk',
    profile: true,
    check(counts, seen) {
      assert.deepStrictEqual(Object.entries(counts).filter(([, n]) => n !== 1), [], seen);
    },
  },
];

for (const visit of FIRST_VISITS) {
  test(`WebKit, first visit in ${visit.name}: the files asked of the server, the offline copy has every file and plays without the server`, async () => {
    const server = await s.startServer(s.WEB);
    const { driver, close } = await wk.launchWebKit({ keptProfile: visit.profile });
    try {
      await driver.get(`${server.url}index.html?args=${encodeURIComponent('/L20')}`);
      await wk.waitForScreen(driver, 'なんばんのケシモ');
      assert.strictEqual(await wk.inPage(driver, 'return window.kesimoTest.offlineReady();'), true);
      // One cache, the build's: the page's hand-over is gone.
      const names = await wk.inPage(driver, 'return caches.keys();');
      assert.strictEqual(names.length, 1, JSON.stringify(names));
      const cached = await wk.inPage(driver, `
        return (await (await caches.open(args[0])).keys()).map((r) => new URL(r.url).pathname);`, names[0]);
      const counts = {};
      for (const request of server.requests) counts[request] = (counts[request] || 0) + 1;
      visit.check(counts, JSON.stringify(counts));
      for (const file of ['/index.html', '/kesimo.js', '/kesimo.wasm', '/kesimo.data', '/main.js', '/style.css']) {
        assert.ok(cached.includes(file), `${file} not cached: ${cached}`);
      }
      await server.close();
      await driver.navigate().refresh();
      await wk.waitForScreen(driver, '問題:たしざん');
    } finally {
      await close();
      await server.close().catch(() => {});
    }
  });
}

test('WebKit: kesimo.html opened after another file:// copy in the same tab reaches the title, and each copy keeps its files for the other', async () => {
  const folders = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-wk-copy-')));
  const { driver, close } = await wk.launchWebKit();
  const fileIn = (name) => wk.inPage(driver, `
    await window.kesimoTest.saved();
    try { return window.kesimoTest.module.FS.readFile('/play/' + args[0], { encoding: 'utf8' }); } catch (e) { return null; }`, name);
  try {
    const pages = folders.map((folder) => {
      fs.copyFileSync(path.join(s.WEB, 'kesimo.html'), path.join(folder, 'kesimo.html'));
      return `${pathToFileURL(path.join(folder, 'kesimo.html')).href}?args=${encodeURIComponent('/L20')}`;
    });
    await driver.get(pages[0]);
    await wk.waitForScreen(driver, '問題:たしざん');
    // A file written just before the page is left: saved as it goes
    // (WebKit keeps the page frozen in its history).
    await driver.executeScript('window.kesimoTest.module.FS.writeFile("/play/LEFT.TXT", "left")');
    await driver.get(pages[1]);
    await wk.waitForScreen(driver, '問題:たしざん');
    assert.strictEqual(await fileIn('LEFT.TXT'), 'left');
    assert.strictEqual(await wk.inPage(driver, `
      window.kesimoTest.module.FS.writeFile('/play/KEPT.TXT', 'kept');
      await window.kesimoTest.module.kesimo.savePlayFolder();
      return 'saved';`), 'saved');
    await driver.get(pages[0]);
    await wk.waitForScreen(driver, '問題:たしざん');
    assert.strictEqual(await fileIn('KEPT.TXT'), 'kept');
    assert.strictEqual(await driver.executeScript('return document.getElementById("play-unsaved").hidden'), true);
  } finally {
    await close();
    for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
  }
});
