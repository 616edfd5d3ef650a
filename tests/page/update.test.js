// A new build on the server replaces the offline copy as a whole: the page
// goes on with the old build's files while the new build's are cached beside
// them; the visit after the page was closed plays the new build, and the old
// cache is dropped.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

test('a new build replaces the cached one at a later visit, never mixed with it', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-update-'));
  fs.cpSync(s.WEB, folder, { recursive: true });
  fs.rmSync(path.join(folder, 'screenshots'), { recursive: true, force: true });
  const server = await s.startServer(folder);
  const browser = await s.launchBrowser();
  const build = (page) => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('kesimo-')).sort());
  try {
    let page = await s.openGame(browser, server.url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.evaluate(() => window.kesimoTest.offlineReady());
    const first = await build(page);
    assert.strictEqual(first.length, 1);

    // The new build: a changed page file, its list and hash made again.
    fs.appendFileSync(path.join(folder, 'style.css'), '\n/* a new build */\n');
    execFileSync('sh', [path.join(s.ROOT, 'page', 'build-page.sh'), folder], { stdio: 'ignore' });
    const newStyle = fs.readFileSync(path.join(folder, 'style.css'), 'utf8');
    // The next visit still plays the old build, while the new one is cached beside it.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.ok(!(await page.evaluate(async () => (await (await fetch('style.css')).text()))).includes('a new build'));
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, { timeout: s.WAIT_MS });
    assert.strictEqual((await build(page)).length, 2);
    // Once the page is closed, the next visit plays the new build as a whole.
    await page.close();
    page = await s.openGame(browser, server.url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    const style = await page.evaluate(async () => (await (await fetch('style.css')).text()));
    assert.strictEqual(style, newStyle);
    await page.waitForFunction((old) => caches.keys().then((keys) => !keys.includes(old)), { timeout: s.WAIT_MS }, first[0]);
    const current = await build(page);
    assert.strictEqual(current.length, 1);
    assert.notStrictEqual(current[0], first[0]);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
