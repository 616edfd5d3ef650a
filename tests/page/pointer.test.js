// The pointer: a lane and an answer chosen by mouse clicks (/T), the number
// pad (/M) by taps, and a touch held down as the long right press.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

async function click(page, column, row) {
  const p = await s.cellCentre(page, column, row);
  await page.mouse.click(p.x, p.y);
}

// The game with `args` in a page with a touch screen.
async function openOnTouchScreen(browser, url, args) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800, hasTouch: true, isMobile: false });
  return s.openGame(browser, url, args, { page });
}

async function tap(page, column, row) {
  const p = await s.cellCentre(page, column, row);
  await page.touchscreen.tap(p.x, p.y);
}

// Repeats `act` until the screen satisfies `check(screenText, arg)` (clicks
// made while a screen is still being drawn are thrown away by the programs);
// `check` runs in the page, so it uses nothing but its two arguments.
async function until(page, act, check, arg = null, tries = 15) {
  const inPage = (fn, a) => new Function('t', 'a', `return (${fn})(t, a)`)(window.kesimoTest.screenRows().join('\n'), a);
  const holds = async () => page.evaluate(inPage, check.toString(), arg);
  for (let i = 0; i < tries; i++) {
    if (await holds()) return true;
    await act();
    try {
      await page.waitForFunction(inPage, { timeout: 800, polling: 'raf' }, check.toString(), arg);
      return true;
    } catch (e) { /* again */ }
  }
  return holds();
}

test('a lane and an answer are chosen by mouse clicks', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20 /T');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.keyboard.type('7');
    await page.keyboard.press('Enter');
    // Click "↓" (row 24, columns 13-14) at each step until a question is asked.
    let asked = false;
    for (let step = 1; step <= 25 && !asked; step++) {
      await s.waitForScreen(page, 'どのみちにする？');
      const header = (await s.screenOf(page)).split('\n').find((r) => r.includes('Ｎｏ．'));
      // The click is taken once the screen leaves this step's prompt: a
      // question, the next step's prompt or the end.
      const leftStep = (t, h) => t.includes('なぞをといて') || t.includes('もういちど') ||
        (!t.includes(h) && t.includes('どのみちにする？'));
      assert.ok(await until(page, () => click(page, 14, 24), leftStep, header), await s.screenOf(page));
      const screen = await s.screenOf(page);
      assert.ok(!screen.includes('もういちど'), 'the walk ended before a question:\n' + screen);
      asked = screen.includes('なぞをといて');
    }
    assert.ok(asked, 'no question was asked');
    const rows = await s.waitForScreen(page, /｜\s*↓\s+\S/);
    await s.screenshot(page, 'question.png');
    // Click the text of the choice after "↑".
    const row = rows.findIndex((r) => r.includes('｜') && r.includes('↑')) + 1;
    assert.ok(row > 0, rows.join('\n'));
    const column = s.columnOf(rows[row - 1], '↑') + 6;
    assert.ok(await until(page, () => click(page, column, row), (t) => !t.includes('なぞをといて')), await s.screenOf(page));
    // The answer is judged: the lane's mark and message follow, then the next step or the end.
    await s.waitUntilScreen(page, () => {
      const t = window.kesimoTest.screenRows().join('\n');
      return t.includes('どのみちにする？') || t.includes('もういちど');
    });
  });
});

test('the number pad takes taps and a held touch quits', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await openOnTouchScreen(browser, url, '/L20 /M /G');
    await s.waitForScreen(page, 'マウス入力');
    // The pad's button k stands at column 18 + 4k of row 23; ＯＫ at column 63.
    assert.ok(await until(page, () => tap(page, 38, 23), (t) => /５\s*$/.test(t.split('\n')[23])), await s.screenOf(page));
    assert.ok(await until(page, () => tap(page, 63, 23), (t) => t.includes('どのみちにする？')), await s.screenOf(page));
    // A tap on "↓" walks the middle lane.
    assert.ok(await until(page, () => tap(page, 14, 24), (t) => t.includes('Ｎｏ．２')), await s.screenOf(page));
    await s.waitUntilScreen(page, () => {
      const t = window.kesimoTest.screenRows().join('\n');
      return t.includes('Ｎｏ．２') && t.lastIndexOf('どのみちにする？') > t.indexOf('Ｎｏ．２');
    });
    // Held for about 1.5 s, a touch is the long right press: the game ends.
    const p = await s.cellCentre(page, 40, 10);
    await page.touchscreen.touchStart(p.x, p.y);
    await s.waitForScreen(page, 'ま た ね', 10000);
    await page.touchscreen.touchEnd();
    await page.waitForFunction(() => window.kesimoTest.exitCode() === 0, { timeout: 10000 });
  });
});

test('under /M a tap off the number pad\'s rows does nothing', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await openOnTouchScreen(browser, url, '/L20 /M /G');
    await s.waitForScreen(page, 'マウス入力');
    // Taps in the points box, at "ＯＫ"'s column of rows 4 and 15, over "７"'s column of row 10.
    for (const [column, row] of [[63, 4], [63, 15], [46, 10], [38, 21]]) await tap(page, column, row);
    // Then "５" on the pad: the digits are "５" alone, and the pad is still there.
    assert.ok(await until(page, () => tap(page, 38, 23), (t) => /５\s*$/.test(t.split('\n')[23])), await s.screenOf(page));
    const rows = await page.evaluate(() => window.kesimoTest.screenRows());
    assert.match(rows[23], /^\s*５\s*$/, rows.join('\n'));
    assert.ok(rows[22].includes('マウス入力'), rows.join('\n'));
    assert.ok(await until(page, () => tap(page, 63, 23), (t) => t.includes('どのみちにする？')), await s.screenOf(page));
  });
});

test('a touch held still becomes the right press after a moment, with a ring filling over the programs\' long press', async () => {
  await s.withGame(async ({ browser, url }) => {
    // The pause calibration measured at the start (no /L): the programs'
    // tenths of a second are real ones.
    const page = await openOnTouchScreen(browser, url, '/T /G');
    await s.waitForScreen(page, 'なんばんのケシモ');
    assert.ok(await s.pressUntil(page, '7', (t) => /？\s*[7７]/.test(t)), await s.screenOf(page));
    await page.keyboard.press('Enter');
    await s.waitForScreen(page, 'どのみちにする？');
    // The page's calls into the programs, timed.
    await page.evaluate(() => {
      window.__calls = [];
      const m = window.kesimoTest.module;
      const pointer = m.kesimo.pointer;
      m.kesimo.pointer = (kind, button, column, row) => {
        window.__calls.push({ kind, button, at: performance.now() });
        return pointer(kind, button, column, row);
      };
      document.getElementById('screen').addEventListener('pointerdown', () => { window.__down = performance.now(); }, { capture: true });
    });
    const longPress = await page.evaluate(() => window.kesimoTest.module.kesimo.longPressMs());
    assert.strictEqual(longPress, 1500);
    const p = await s.cellCentre(page, 40, 10);
    await page.touchscreen.touchStart(p.x, p.y);
    await page.waitForFunction(() => !document.getElementById('press-ring').hidden, { timeout: 10000 });
    const ring = await page.evaluate(() => {
      const r = document.getElementById('press-ring');
      const fill = r.querySelector('.fill').getAnimations()[0];
      const press = window.__calls.find((c) => c.kind === 0 && c.button === 2);
      return { after: press.at - window.__down, duration: fill && fill.effect.getTiming().duration };
    });
    // A moment after the touch began (a tap stays a left click), well before the old 1.5 s.
    assert.ok(ring.after >= 300 && ring.after < 1200, JSON.stringify(ring));
    assert.strictEqual(ring.duration, longPress);
    // Held on, the programs' own long press follows: the game ends with the finger still down.
    await s.waitForScreen(page, 'ま た ね', 10000);
    const quitAfter = await page.evaluate(() => performance.now() - window.__calls.find((c) => c.kind === 0 && c.button === 2).at);
    assert.ok(quitAfter >= longPress * 0.8, String(quitAfter));
    await page.touchscreen.touchEnd();
    await page.waitForFunction(() => document.getElementById('press-ring').hidden);
    await page.waitForFunction(() => window.kesimoTest.exitCode() === 0, { timeout: 10000 });
  });
});
