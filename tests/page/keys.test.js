// The row of on-screen keys: the digits, Backspace and Enter type a course
// number, the arrows choose a lane, Tab opens the chooser and Esc leaves it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const press = (page, key) => page.click(`#keys button[data-key="${key}"]`);

// Presses the on-screen `key` until the screen shows `text` (keys pressed
// while a screen is drawn may be thrown away), at most ten times.
async function pressUntilShown(page, key, text) {
  for (let i = 0; i < 10 && !(await s.screenOf(page)).includes(text); i++) {
    await press(page, key);
    await page.waitForFunction((t) => window.kesimoTest.screenRows().join('\n').includes(t), { timeout: 700, polling: 'raf' }, text)
      .catch(() => {});
  }
}

// Presses the on-screen `key` until the course prompt shows `echo` (a RegExp).
async function pressUntilEchoed(page, key, echo) {
  for (let i = 0; i < 10; i++) {
    await press(page, key);
    if (await page.waitForFunction((p) => new RegExp(p).test(window.kesimoTest.screenRows().join('\n')),
      { timeout: 700, polling: 'raf' }, echo.source).then(() => true, () => false)) break;
  }
  await s.waitForScreen(page, echo);
}

test('the on-screen keys type the course number, walk a lane and open the chooser', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20 /G');
    await s.waitForScreen(page, 'なんばんのケシモ');
    // The prompt throws away keys typed while it appears: 8 until echoed.
    await pressUntilEchoed(page, '8', /？\s*[8８]/);
    await press(page, 'Backspace');
    await s.waitUntilScreen(page, () => !/？\s*[8８]/.test(window.kesimoTest.screenRows().join('\n')));
    await press(page, '7');
    await s.waitForScreen(page, /？\s*[7７]/);
    await press(page, 'Enter');
    await s.waitForScreen(page, 'どのみちにする？');
    // ↓ walks the middle lane: the next step comes.
    await pressUntilShown(page, 'ArrowDown', 'Ｎｏ．２');
    await s.waitForScreen(page, 'Ｎｏ．２');
    // The keys never take the focus away from the page.
    assert.strictEqual(await page.evaluate(() => document.activeElement === document.body), true);
  });
});

test('on-screen Tab opens the chooser and Esc leaves it', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    await pressUntilShown(page, 'Tab', 'いまの問題のジャンル');
    await s.waitForScreen(page, 'ひきざん');
    await pressUntilShown(page, 'Escape', 'なんばんのケシモ');
    await s.waitForScreen(page, '問題:たしざん');
  });
});

test('the browser keeps its own actions for keys the programs do not use', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    const prevented = await page.evaluate(() => {
      const result = {};
      for (const key of ['Tab', 'F5', 'Backspace', 'Enter', 'ArrowLeft', 'Escape', '7', 'PageDown', 'Home', 'F12']) {
        const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        result[key] = event.defaultPrevented;
      }
      return result;
    });
    assert.deepStrictEqual(prevented, {
      Tab: true, F5: true, Backspace: true, Enter: true, ArrowLeft: true, Escape: true, 7: true,
      PageDown: false, Home: false, F12: false,
    });
  });
});

test('the on-screen "-" types a negative course number: the paper prompt', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20 /G');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await pressUntilEchoed(page, '-', /？\s*[-－]/);
    await press(page, '3');
    await s.waitForScreen(page, /？\s*[-－][3３]/);
    await press(page, 'Enter');
    await s.waitForScreen(page, 'Ｂ５縦用紙をセットして');
  });
});
