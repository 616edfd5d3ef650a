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

// The own genre's files (name and title), as the chooser lists them.
async function ownFiles(page) {
  return (await page.evaluate(() => window.kesimoTest.module.kesimo.listOwnCollections())).map((o) => `${o.name} ${o.title}`);
}

// Writes a new collection in the editor: its title, question 1 and rows 2..25.
async function writeNew(page, title, question) {
  await e.openEditor(page, '#editor-new');
  await page.evaluate((t, q) => {
    const set = (id, value) => {
      const input = document.getElementById(id);
      input.value = value;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set('editor-title', t);
    ['editor-q1', 'editor-q1-c1', 'editor-q1-c2', 'editor-q1-c3'].forEach((id, k) => set(id, [q, 'いぬ', 'ねこ', 'とり'][k]));
    const select = document.getElementById('editor-q1-answer');
    select.value = '1';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }, title, question);
  await e.fillRows(page, 2);
}

async function saveSaying(page, pattern) {
  await page.evaluate(() => { document.getElementById('editor-status').textContent = ''; });
  await page.click('#editor-save');
  await page.waitForFunction(() => document.getElementById('editor-status').textContent !== '' || !document.getElementById('editor-taken').hidden, { timeout: s.WAIT_MS });
  if (pattern) assert.match(await e.text(page, '#editor-status'), pattern);
}

test('"ほぞん" saves over the collection being edited; a new one whose name is taken asks to replace or keep both; the same collection twice is stored once', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-save-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      page.on('dialog', (dialog) => dialog.accept());
      await writeNew(page, 'ねこ', 'ねこは なんて なく？');
      await saveSaying(page, /「ねこ\.VEX」に ほぞん しました/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
      // Saved again, and again after a change: the same file, now with the change.
      await saveSaying(page, /「ねこ\.VEX」に うわがき しました/);
      await page.click('#editor-q1', { clickCount: 3 });
      await page.keyboard.type('ねこの こえは？');
      await saveSaying(page, /「ねこ\.VEX」に うわがき しました/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
      const stored = await page.evaluate(() => window.kesimoTest.module.kesimo.readCollection(window.kesimoTest.module.kesimo.ownCollectionBytes('ねこ.VEX')));
      assert.strictEqual(stored.records[0].lines[0], 'ねこの こえは？');
      await page.click('#editor-close');

      // "なおす" on it and "ほぞん": still the one file.
      await page.evaluate(() => { document.getElementById('panel').open = true; });
      const edit = await page.evaluateHandle(() => [...document.querySelectorAll('#own li button')].find((b) => b.textContent === 'なおす'));
      await edit.click();
      await page.waitForFunction(() => document.getElementById('editor').open, { timeout: s.WAIT_MS });
      assert.match(await e.text(page, '#editor-file'), /ねこ\.VEX/);
      await page.click('#editor-q2', { clickCount: 3 });
      await page.keyboard.type('なおした もんだい');
      await saveSaying(page, /「ねこ\.VEX」に うわがき しました/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
      await page.click('#editor-close');

      // A new collection of the same name: asked; "りょうほう のこす" keeps both.
      await writeNew(page, 'ねこ', 'べつの ねこの もんだい');
      await saveSaying(page);
      assert.match(await e.text(page, '#editor-taken-text'), /「ねこ\.VEX」は もう あります/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
      await page.click('#editor-taken-keep');
      await page.waitForFunction(() => /ほぞん しました/.test(document.getElementById('editor-status').textContent), { timeout: s.WAIT_MS });
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ', 'ねこ2.VEX ねこ']);
      await page.click('#editor-close');
      // Another one: "おきかえる" puts it in the place of ねこ.VEX.
      await writeNew(page, 'ねこ', 'みっつめの ねこの もんだい');
      await saveSaying(page);
      await page.click('#editor-taken-replace');
      await page.waitForFunction(() => /うわがき しました/.test(document.getElementById('editor-status').textContent), { timeout: s.WAIT_MS });
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ', 'ねこ2.VEX ねこ']);
      const replaced = await page.evaluate(() => window.kesimoTest.module.kesimo.readCollection(window.kesimoTest.module.kesimo.ownCollectionBytes('ねこ.VEX')));
      assert.strictEqual(replaced.records[0].lines[0], 'みっつめの ねこの もんだい');
      // "やめる" stores nothing.
      await page.click('#editor-close');
      await writeNew(page, 'ねこ', 'よっつめの ねこの もんだい');
      await saveSaying(page);
      await page.click('#editor-taken-cancel');
      await page.waitForFunction(() => /ほぞん しませんでした/.test(document.getElementById('editor-status').textContent), { timeout: s.WAIT_MS });
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ', 'ねこ2.VEX ねこ']);
      await page.click('#editor-close');

      // The same collection written anew, under another title's name or its own: nothing new.
      await writeNew(page, 'ねこ', 'べつの ねこの もんだい');
      await saveSaying(page, /おなじ もんだいが もう 「ねこ2\.VEX」に あります/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ', 'ねこ2.VEX ねこ']);
      // Its file downloaded and uploaded: already there.
      const files = await e.downloads(page, dir, ['#editor-download-vex'], ['ねこ2.VEX']);
      await page.click('#editor-close');
      fs.writeFileSync(path.join(dir, 'いぬ.VEX'), files['ねこ2.VEX']);
      await page.evaluate(() => { document.getElementById('import-result').textContent = ''; });
      const input = await page.$('#import-file');
      await input.uploadFile(path.join(dir, 'いぬ.VEX'));
      await page.waitForFunction(() => document.getElementById('import-result').textContent !== '', { timeout: s.WAIT_MS });
      assert.match(await e.text(page, '#import-result'), /「いぬ\.VEX」は もう ねこ2\.VEX として あります。あたらしく いれた ものは ありません/);
      assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ', 'ねこ2.VEX ねこ']);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
