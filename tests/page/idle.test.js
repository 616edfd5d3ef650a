// While the game waits at the course prompt the page runs no timer at all:
// no setTimeout, setInterval or animation-frame callback in 5 s.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

test('no timer callback runs during 5 s at the course prompt', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    // Counts every callback of the page's timers and animation frames (the
    // test's own polling runs in puppeteer's isolated world, not counted).
    await page.evaluateOnNewDocument(() => {
      const counts = { timeout: 0, interval: 0, frame: 0 };
      window.__timerCounts = counts;
      const wrap = (original, kind) => function (callback, ...rest) {
        if (typeof callback !== 'function') return original.call(this, callback, ...rest);
        return original.call(this, function (...args) { counts[kind]++; return callback.apply(this, args); }, ...rest);
      };
      window.setTimeout = wrap(window.setTimeout, 'timeout');
      window.setInterval = wrap(window.setInterval, 'interval');
      window.requestAnimationFrame = wrap(window.requestAnimationFrame, 'frame');
    });
    await s.openGame(browser, url, '/L20', { page });
    await s.waitForScreen(page, 'なんばんのケシモ');
    // Settled: the live region shows the prompt (its last update is done),
    // and the game has gone from its first polls to waiting for input alone.
    await page.waitForFunction(() => document.getElementById('live').textContent.includes('なんばんのケシモ'), { timeout: s.WAIT_MS });
    await page.waitForFunction(() => window.kesimoTest.module.kesimoWaitsQuietly === true, { timeout: s.WAIT_MS });
    const before = await page.evaluate(() => ({ ...window.__timerCounts }));
    await new Promise((resolve) => setTimeout(resolve, 5000)); // the length of the check itself
    const after = await page.evaluate(() => ({ ...window.__timerCounts }));
    assert.deepStrictEqual(after, before);
    // The page still answers: a key typed now is echoed.
    await page.keyboard.type('7');
    await s.waitForScreen(page, /？\s*7|？\s*７/);
  });
});
