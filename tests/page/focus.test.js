// The keyboard on the page: on a control of "せってい・ファイル" keys do what
// they do on any web page (Enter opens the panel, Tab moves on, Space and
// the arrows change a choice) and the game goes on untouched; on the screen
// they go to the game, and the screen shows that it has the focus.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support');

const active = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el ? (el.id || el.getAttribute('name') || el.tagName.toLowerCase()) + (el.value !== undefined && el.type === 'radio' ? ':' + el.value : '') : '';
});

test('keys on the panel\'s controls stay with the page; on the screen they go to the game', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    // Enter on the panel's heading opens it (it was an empty course number: the game ended).
    await page.focus('#panel summary');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('panel').open);
    // Tab moves to the start mode; the arrows move the choice, Space toggles /O.
    const mode = await page.evaluate(() => document.getElementById('start').elements.mode.value);
    await page.keyboard.press('Tab');
    assert.strictEqual(await active(page), `mode:${mode}`);
    await page.keyboard.press('ArrowDown');
    assert.notStrictEqual(await page.evaluate(() => document.getElementById('start').elements.mode.value), mode);
    await page.keyboard.press('Tab');
    assert.strictEqual(await active(page), 'O');
    await page.keyboard.press('Space');
    assert.strictEqual(await page.evaluate(() => document.getElementById('start').elements.O.checked), true);
    // Enter on "ダウンロード" downloads (the link's click is caught here).
    await page.evaluate(() => {
      window.__downloads = 0;
      HTMLAnchorElement.prototype.click = function () { if (this.download) window.__downloads++; };
    });
    await page.focus('#cfg-download');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.__downloads === 1);
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.exitCode()), null);

    // On the screen the keys are the game's: the course prompt takes 7 and Enter.
    await page.focus('#screen');
    assert.strictEqual(await page.evaluate(() => {
      const screen = document.getElementById('screen');
      return screen.matches(':focus-visible') && getComputedStyle(screen).outlineStyle !== 'none';
    }), true);
    assert.ok(await s.pressUntil(page, '7', (t) => /？\s*[7７]/.test(t)), await s.screenOf(page));
    await page.keyboard.press('Enter');
    await s.waitForScreen(page, 'どのみちにする？');
    // Shift+Tab leaves the screen for the last control; Shift+Tab goes back through them.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    const last = await active(page);
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    const before = await active(page);
    assert.ok(last !== 'screen' && before !== 'screen' && last !== before, `${last} then ${before}`);
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.exitCode()), null);
  });
});

// With the editor open the keys are the dialog's, also where the focus fell
// on nothing (Esc closes the editor, the game behind it goes on), and Tab
// goes from control to control of the editor only, never to its list's box.
test('keys in the open editor never reach the game; Tab stops only on its controls', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.focus('#screen');
    assert.ok(await s.pressUntil(page, '7', (t) => /？\s*[7７]/.test(t)), await s.screenOf(page));
    await page.evaluate(() => { document.getElementById('panel').open = true; });
    await page.click('#editor-new');
    await page.waitForFunction(() => document.getElementById('editor').open);
    const stops = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      stops.push(await page.evaluate(() => {
        const el = document.activeElement;
        return { id: el.id, tag: el.tagName.toLowerCase(), inEditor: !!el.closest('#editor') };
      }));
    }
    for (const stop of stops) {
      assert.ok(stop.inEditor && ['input', 'select', 'button', 'textarea'].includes(stop.tag), JSON.stringify(stop));
    }
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('8');
    await page.keyboard.press('Escape');
    await page.evaluate(() => { const d = document.getElementById('editor'); if (d.open) d.close(); });
    await page.focus('#screen');
    assert.ok(await s.pressUntil(page, '9', (t) => /？\s*[7７][9９]/.test(t)), await s.screenOf(page));
    assert.strictEqual(await page.evaluate(() => window.kesimoTest.exitCode()), null);
  });
});
