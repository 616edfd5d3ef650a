// A phone held upright (390 x 844): the screen takes the whole width at the
// top, the on-screen keys below it are at least 48 px, and a line suggests
// turning the phone; on a wide window that line is not there.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

async function layout(page) {
  return page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, width: r.width, height: r.height }; };
    const keys = [...document.querySelectorAll('#keys button')].filter((b) => !b.hidden).map(box);
    const hint = document.getElementById('turn-hint');
    return { screen: box(document.getElementById('screen')), keys, hint: hint.getClientRects().length > 0, width: innerWidth };
  });
}

test('a phone held upright: the screen across the width, large keys right below it, a hint to turn it', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await s.openGame(browser, url, '/L20 /M', { page });
    await s.waitForScreen(page, 'マウス入力');
    const l = await layout(page);
    assert.ok(l.screen.width >= l.width - 12, JSON.stringify(l.screen));
    assert.ok(l.screen.top < 20, JSON.stringify(l.screen));
    for (const key of l.keys) assert.ok(key.width >= 48 && key.height >= 48, JSON.stringify(key));
    const keysTop = Math.min(...l.keys.map((k) => k.top));
    assert.ok(keysTop >= l.screen.bottom && keysTop - l.screen.bottom < 60, `${keysTop} ${JSON.stringify(l.screen)}`);
    assert.strictEqual(l.hint, true);
  });
});

test('on a wide window there is no hint to turn it', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    const l = await layout(page);
    assert.strictEqual(l.hint, false);
    assert.ok(l.screen.width > 600, JSON.stringify(l.screen));
  });
});
