// After a first visit the page plays without the server: the service worker
// serves every file of the build from its cache.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

test('with the server stopped after a first visit, a reload still plays', async () => {
  const server = await s.startServer(s.WEB);
  const browser = await s.launchBrowser();
  try {
    const page = await s.openGame(browser, server.url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.offlineReady()), true);
    await server.close();
    // The server is gone: a fetch of any address fails now.
    assert.strictEqual(await page.evaluate((u) => fetch(u + 'no-such-file', { cache: 'no-store' }).then(() => 'answered', () => 'failed'),
      server.url), 'failed');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
    await s.waitForScreen(page, '問題:たしざん');
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    await s.waitForScreen(page, 'どのみちにする？');
  } finally {
    await browser.close();
    await server.close().catch(() => {});
  }
});

test('the page plays from a sub-path of a server, offline copy included', async () => {
  const path = require('node:path');
  const server = await s.startServer(path.dirname(s.WEB));
  const browser = await s.launchBrowser();
  try {
    const page = await s.openGame(browser, `${server.url}${path.basename(s.WEB)}/`, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.offlineReady()), true);
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope);
    assert.strictEqual(scope, `${server.url}${path.basename(s.WEB)}/`);
  } finally {
    await browser.close();
    await server.close();
  }
});

test('the first visit loads every file once: the offline copy is filled from what the page loaded', async () => {
  await s.withGame(async ({ server, browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.offlineReady()), true);
    const cached = await page.evaluate(async () => {
      const key = (await caches.keys()).find((k) => k.startsWith('kesimo-'));
      return (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname);
    });
    const counts = {};
    for (const request of server.requests) counts[request] = (counts[request] || 0) + 1;
    const twice = Object.entries(counts).filter(([, n]) => n > 1);
    assert.deepStrictEqual(twice, [], JSON.stringify(server.requests));
    // Everything is in the offline copy, the page's own address as index.html.
    for (const file of ['/index.html', '/kesimo.js', '/kesimo.wasm', '/kesimo.data', '/main.js', '/style.css']) {
      assert.ok(cached.includes(file), `${file} not cached: ${cached}`);
    }
  });
});

test('a server file that is not the build\'s (its SHA-256 differs): nothing is kept offline, and the page says so', async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-tampered-'));
  try {
    fs.cpSync(s.WEB, copy, { recursive: true });
    // The script the page loads itself (its copy in the HTTP cache differs,
    // and so does the server's afresh) and a file it never loads.
    fs.appendFileSync(path.join(copy, 'main.js'), '\n// changed on the server\n');
    fs.appendFileSync(path.join(copy, 'manifest.webmanifest'), '\n');
    await s.withGame(async ({ server, browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, 'なんばんのケシモ');
      assert.strictEqual(await page.evaluate(() => window.kesimoTest.offlineReady()), false);
      assert.match(await page.$eval('#page-notice', (n) => n.textContent), /オフラインの コピーを つくれませんでした/);
      const cached = await page.evaluate(async () => {
        const names = (await caches.keys()).filter((k) => k.startsWith('kesimo-'));
        const files = [];
        for (const name of names) files.push(...(await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname));
        return files;
      });
      assert.deepStrictEqual(cached, []);
      // The fallback asked the server again (the page's own load, then the worker's).
      assert.ok(server.requests.filter((r) => r === '/main.js').length >= 2, JSON.stringify(server.requests));
    }, { serve: copy });
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
  }
});
