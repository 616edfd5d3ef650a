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
