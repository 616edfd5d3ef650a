// Writing a collection in the page: every field counted in Shift-JIS bytes
// against its limit, a character without a Shift-JIS form named, nothing
// over a limit saved; the preview is the game's own question screen; the
// draft survives a reload; "ためす" plays it; the downloaded .VEX is what
// `vexc --convert` makes of the downloaded text.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');
const e = require('./editing');

// 31 full-width characters: 62 bytes, the question's limit.
const LONGEST_QUESTION = 'あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほま';

test('a collection written in the editor is counted, previewed by the game, kept over a reload, played, and downloaded as vexc --convert writes it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-editor-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      let page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      await e.openEditor(page, '#editor-new');

      // The title at its limit, typed.
      await page.click('#editor-title');
      await page.keyboard.type('どうぶつ');
      assert.deepStrictEqual(await e.field(page, 'editor-title'), { count: '8 / 8 バイト', note: '', invalid: 'false' });
      await page.click('#editor-author');
      await page.keyboard.type('もりのせんせい');
      const author = await e.field(page, 'editor-author');
      assert.strictEqual(author.count, '14 / 12 バイト');
      assert.match(author.note, /ながすぎます/);
      for (let i = 0; i < 3; i++) await page.keyboard.press('Backspace');
      assert.strictEqual((await e.field(page, 'editor-author')).count, '8 / 12 バイト');

      // The question at its limit; one character more is over it.
      await page.click('#editor-q1');
      await page.keyboard.type(LONGEST_QUESTION);
      assert.deepStrictEqual(await e.field(page, 'editor-q1'), { count: '62 / 62 バイト', note: '', invalid: 'false' });
      await page.keyboard.type('み');
      assert.match((await e.field(page, 'editor-q1')).note, /ながすぎます/);
      // A character without a Shift-JIS form is named at once.
      await page.click('#editor-q1-c1');
      await page.keyboard.type('ワン🐶');
      const refused = await e.field(page, 'editor-q1-c1');
      assert.match(refused.note, /「🐶」は Shift-JIS に ない もじです/);
      assert.strictEqual(refused.invalid, 'true');

      // Nothing of it can be saved: the first faulty field gets the focus.
      await page.click('#editor-save');
      assert.match(await e.text(page, '#editor-status'), /なおす ところが あります \(2 か所\)/);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'editor-q1');
      assert.deepStrictEqual(await page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections()), []);
      await page.keyboard.press('End');
      await page.keyboard.press('Backspace');
      await page.click('#editor-q1-c1', { clickCount: 3 });
      await page.keyboard.type('ワンワン');
      await page.click('#editor-q1-c2');
      await page.keyboard.type('ニャー');
      await page.click('#editor-q1-c3');
      await page.keyboard.type('モー');
      await page.select('#editor-q1-answer', '1');
      await e.fillRows(page, 2);

      // Keys in the editor are its own: Enter on "とじる" closes it and never reaches the
      // game's course prompt (where Enter alone would end the game).
      await page.focus('#editor-close');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => !document.getElementById('editor').open, { timeout: s.WAIT_MS });
      assert.strictEqual(await page.evaluate(() => window.kesimoTest.exitCode()), null);
      await s.waitForScreen(page, 'なんばんのケシモでゲームする？');

      // The draft survives a reload.
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, '問題:たしざん');
      await e.openEditor(page, '#editor-draft');
      assert.strictEqual(await page.$eval('#editor-q1', (el) => el.value), LONGEST_QUESTION);
      assert.strictEqual(await page.$eval('#editor-q1-c1', (el) => el.value), 'ワンワン');
      assert.strictEqual(await page.$eval('#editor-q25', (el) => el.value), 'どうぶつの もんだい 25');

      // The downloads: the text, and the .VEX exactly as vexc --convert makes it of the text.
      const files = await e.downloads(page, dir, ['#editor-download-text', '#editor-download-vex'], ['どうぶつ.txt', 'どうぶつ.VEX']);
      const text = files['どうぶつ.txt'].toString('utf8');
      assert.ok(text.startsWith('※1 どうぶつ - もりのせ\n' + LONGEST_QUESTION + '\nワンワン\nニャー\nモー\n1\n'), text);
      const converted = path.join(dir, 'CONVERT.VEX');
      execFileSync(path.join(s.NATIVE, 'vexc'), ['--convert', path.join(dir, 'どうぶつ.txt'), converted]);
      assert.ok(fs.readFileSync(converted).equals(files['どうぶつ.VEX']), 'the .VEX differs from vexc --convert of the text');

      // Saved: stored in the own genre, the same bytes.
      await page.click('#editor-save');
      await page.waitForFunction(() => /ほぞん しました/.test(document.getElementById('editor-status').textContent), { timeout: s.WAIT_MS });
      const stored = Buffer.from(await page.evaluate(() => Array.from(window.kesimoTest.module.FS.readFile('/play/MINE/どうぶつ.VEX'))));
      assert.ok(stored.equals(files['どうぶつ.VEX']));
      assert.strictEqual(await page.$eval('#editor-draft', (el) => el.hidden), true);

      // "ためす": the game starts again with it and asks its questions as the preview showed them.
      await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#editor-try')]);
      await page.waitForFunction(() => window.kesimoTest && window.kesimoTest.module, { timeout: s.WAIT_MS });
      await s.waitForScreen(page, '問題:どうぶつ');
      await page.keyboard.type('7');
      await page.keyboard.press('Enter');
      const step = await e.walkToQuestion(page);
      const rows = await s.screenOf(page);
      const expected = step === 1 ? LONGEST_QUESTION : 'どうぶつの もんだい ' + step;
      assert.ok(rows.includes(expected), rows);
      // The question on the screen, cell by cell, is the editor's preview of that row.
      const lines = step === 1 ? [LONGEST_QUESTION, 'ワンワン', 'ニャー', 'モー'] : e.rowLines(step);
      const differences = await page.evaluate((rowLines) => {
        const m = window.kesimoTest.module;
        const screen = m.kesimo.screenCells();
        const preview = m.kesimo.previewQuestion(rowLines, window.kesimoTest.args);
        const out = [];
        for (let r = 3; r <= 13; r++) {
          for (let c = 5; c <= 75; c++) {
            const i = ((r - 1) * 80 + c - 1) * 4;
            for (let k = 0; k < 4; k++) if (screen[i + k] !== preview[i + k]) out.push([r, c, k, screen[i + k], preview[i + k]]);
          }
        }
        return out.slice(0, 5);
      }, lines);
      assert.deepStrictEqual(differences, []);
      page = null;
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
