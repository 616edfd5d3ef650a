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

// Opening the panel on a phone or a tablet: the game's 25 rows and the
// on-screen keys stay whole in the window; held sideways the panel lies
// over the screen beside the keys and moves nothing, and one tap on its
// heading closes it again.
const BOXES = () => {
  const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
  return {
    screen: box(document.getElementById('screen')),
    keys: [...document.querySelectorAll('#keys button')].filter((b) => !b.hidden).map(box),
    panel: box(document.getElementById('panel')),
    open: document.getElementById('panel').open,
    window: { width: innerWidth, height: innerHeight },
    scrolled: scrollX !== 0 || scrollY !== 0,
  };
};

const inWindow = (b, w) => b.left >= -0.5 && b.top >= -0.5 && b.right <= w.width + 0.5 && b.bottom <= w.height + 0.5;
const same = (a, b) => Math.abs(a.left - b.left) < 0.5 && Math.abs(a.top - b.top) < 0.5 && Math.abs(a.width - b.width) < 0.5 && Math.abs(a.height - b.height) < 0.5;

for (const c of [
  { name: 'a phone held sideways', width: 844, height: 390, still: true, key: 44 },
  { name: 'a phone held upright', width: 390, height: 844, still: false, key: 48 },
  { name: 'a tablet', width: 1024, height: 768, still: false, key: 44 },
]) {
  test(`${c.name} (${c.width}x${c.height}): the open panel leaves the game's rows and keys whole, one tap closes it`, async () => {
    await s.withGame(async ({ browser, url }) => {
      const page = await browser.newPage();
      await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await s.openGame(browser, url, '/L20', { page });
      await s.waitForScreen(page, 'なんばんのケシモ');
      const before = await page.evaluate(BOXES);
      await page.tap('#panel summary');
      await page.waitForFunction(() => document.getElementById('panel').open);
      // The screen is fitted to its box on the next frame.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const open = await page.evaluate(BOXES);
      const state = JSON.stringify({ before, open });
      assert.strictEqual(open.scrolled, false, state);
      assert.ok(inWindow(open.screen, open.window), 'screen off the window: ' + state);
      assert.ok(open.screen.height >= 25 * 8, state);
      for (const key of open.keys) {
        assert.ok(inWindow(key, open.window), 'key off the window: ' + state);
        assert.ok(key.width >= c.key && key.height >= c.key, 'key too small: ' + state);
      }
      if (c.still) {
        assert.ok(same(open.screen, before.screen), 'the screen moved: ' + state);
        open.keys.forEach((key, i) => assert.ok(same(key, before.keys[i]), 'a key moved: ' + state));
        assert.ok(inWindow(open.panel, open.window), 'panel off the window: ' + state);
        for (const key of open.keys) assert.ok(open.panel.right <= key.left + 0.5, 'the panel covers a key: ' + state);
      } else {
        for (const key of open.keys) assert.ok(key.top >= open.screen.bottom - 0.5, 'a key over the screen: ' + state);
      }
      await page.tap('#panel summary');
      await page.waitForFunction(() => !document.getElementById('panel').open);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const closed = await page.evaluate(BOXES);
      assert.ok(same(closed.screen, before.screen), 'the screen is not back: ' + JSON.stringify({ before, closed }));
    });
  });
}

// On a touch screen (a 1024 x 768 tablet) every control of the page is at
// least 44 x 44 px: the key row, the panel's buttons and menus, and the
// labels that take a radio's or a check box's tap; in the editor too.
test('on a touch screen every control is at least 44 x 44 px', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1, isMobile: false, hasTouch: true });
    await s.openGame(browser, url, '/L20', { page });
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.strictEqual(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
    const small = (scope) => page.evaluate((selector) => [...document.querySelectorAll(selector)]
      .map((el) => (el.matches('input') ? el.closest('label') || el : el))
      .filter((el) => el.getClientRects().length > 0)
      .map((el) => { const r = el.getBoundingClientRect(); return { what: el.id || el.textContent.trim().slice(0, 20), width: r.width, height: r.height }; })
      .filter((b) => b.width < 44 || b.height < 44), scope);
    await page.tap('#panel summary');
    await page.waitForFunction(() => document.getElementById('panel').open);
    assert.deepStrictEqual(await small('#game button, #game summary, #game select, #game input[type=radio], #game input[type=checkbox]'), []);
    await page.tap('#editor-new');
    await page.waitForFunction(() => document.getElementById('editor').open);
    assert.deepStrictEqual(await small('#editor button, #editor select'), []);
  });
});
