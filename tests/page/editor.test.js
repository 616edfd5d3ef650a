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

// Sets a field as typing or pasting would (an input event).
function setField(page, id, value) {
  return page.evaluate((fieldId, text) => {
    const input = document.getElementById(fieldId);
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, id, value);
}

test('the editor names control and invisible characters, composes pasted text, counts past a NUL, and saves or downloads nothing with a fault', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, '問題:たしざん');
    // Downloads are counted where the page makes them.
    await page.evaluate(() => {
      window.__downloads = 0;
      const make = URL.createObjectURL.bind(URL);
      URL.createObjectURL = (blob) => { window.__downloads++; return make(blob); };
    });
    page.on('dialog', (dialog) => dialog.accept());
    await writeNew(page, 'ねこ', 'ねこは なんて なく？');

    // Each field's note as the module's check of a line gives it.
    const fieldCases = [
      { name: 'NUL', id: 'editor-q1', text: 'ab\0cd', note: /「U\+0000 NULL」は せいぎょ もじ です/, count: '4 / 62 バイト' },
      { name: 'a NUL and 100 letters after it', id: 'editor-q1', text: 'ab\0' + 'x'.repeat(100), note: /U\+0000 NULL.*ながすぎます/, count: '102 / 62 バイト' },
      { name: 'BEL', id: 'editor-q1-c1', text: 'わん\x07', note: /「U\+0007 BELL \(Ctrl-G\)」は せいぎょ もじ/ },
      { name: 'an ESC sequence', id: 'editor-q1-c2', text: '\x1b[31mあか', note: /「U\+001B ESCAPE」は せいぎょ もじ/ },
      { name: 'Ctrl-Z', id: 'editor-q1-c3', text: 'おわり\x1a', note: /「U\+001A SUBSTITUTE \(Ctrl-Z\)」は せいぎょ もじ/ },
      { name: 'a tab', id: 'editor-q1', text: 'いぬ\tねこ', note: /「U\+0009 CHARACTER TABULATION \(tab\)」は せいぎょ もじ.*タブは くうはくに/ },
      { name: 'a zero-width space', id: 'editor-q1', text: 'い\u200bぬ', note: /「U\+200B ZERO WIDTH SPACE」は Shift-JIS に ない/ },
      { name: 'a zero-width joiner', id: 'editor-q1-c1', text: 'い\u200dぬ', note: /「U\+200D ZERO WIDTH JOINER」/ },
      { name: 'a variation selector', id: 'editor-q1-c2', text: 'あ\ufe0f', note: /「U\+FE0F VARIATION SELECTOR-16」/ },
      { name: 'a no-break space', id: 'editor-q1-c3', text: 'a\u00a0b', note: /「U\+00A0 NO-BREAK SPACE」/ },
      { name: 'an emoji shows itself', id: 'editor-q1-c3', text: 'ワン🐶', note: /「🐶」は Shift-JIS に ない/ },
      { name: 'a title of NUL', id: 'editor-title', text: '\0', note: /「U\+0000 NULL」は せいぎょ もじ/, count: '0 / 8 バイト' },
    ];
    const original = {};
    for (const c of fieldCases) {
      if (!(c.id in original)) original[c.id] = await page.$eval('#' + c.id, (el) => el.value);
      await setField(page, c.id, c.text);
      const seen = await e.field(page, c.id);
      assert.match(seen.note, c.note, c.name);
      assert.strictEqual(seen.invalid, 'true', c.name);
      if (c.count) assert.strictEqual(seen.count, c.count, c.name);
      // Nothing with it is saved or downloaded.
      for (const button of ['#editor-save', '#editor-download-text', '#editor-download-vex']) {
        await page.evaluate(() => { document.getElementById('editor-status').textContent = ''; });
        await page.click(button);
        assert.match(await e.text(page, '#editor-status'), /なおす ところが あります/, `${c.name}, ${button}`);
      }
      await setField(page, c.id, original[c.id]);
    }
    assert.strictEqual(await page.evaluate(() => window.__downloads), 0);

    // Text pasted in decomposed form (か + U+3099, as a Mac gives it) is composed.
    await setField(page, 'editor-q1-c1', 'か\u3099か\u3099');
    assert.strictEqual(await page.$eval('#editor-q1-c1', (el) => el.value), 'がが');
    assert.deepStrictEqual(await e.field(page, 'editor-q1-c1'), { count: '4 / 57 バイト', note: '', invalid: 'false' });

    // What the game would show blank: each said at its row and field, nothing saved or downloaded.
    const rowCases = [
      { name: 'three blank choices', set: { 'editor-q2-c1': '', 'editor-q2-c2': '', 'editor-q2-c3': '' }, finding: /^2もんめの こたえ 1: エラー: 選択肢がすべて空です/, focus: 'editor-q2-c1' },
      { name: 'a blank right choice', set: { 'editor-q3-c1': '　' }, finding: /^3もんめの こたえ 1: エラー: 正解の選択肢が空です/, focus: 'editor-q3-c1' },
      { name: 'a blank question with a right choice', set: { 'editor-q4': ' ' }, finding: /^4もんめの もんだい: エラー: 問題が空です/, focus: 'editor-q4' },
    ];
    for (const c of rowCases) {
      const before = {};
      for (const [id, value] of Object.entries(c.set)) {
        before[id] = await page.$eval('#' + id, (el) => el.value);
        await setField(page, id, value);
      }
      for (const button of ['#editor-save', '#editor-download-text']) {
        await page.evaluate(() => { document.getElementById('editor-status').textContent = ''; });
        await page.click(button);
        assert.match(await e.text(page, '#editor-status'), /まだ つかえません/, `${c.name}, ${button}`);
        const findings = await page.$$eval('#editor-findings li', (items) => items.map((li) => li.textContent));
        assert.ok(findings.some((f) => c.finding.test(f)), `${c.name}: ${findings}`);
        assert.strictEqual(await page.evaluate(() => document.activeElement.id), c.focus, c.name);
      }
      for (const [id, value] of Object.entries(before)) await setField(page, id, value);
    }
    // A choice of blanks only is noted (an empty field is an empty line, an error): the collection is saved.
    await setField(page, 'editor-q5-c3', '　');
    await saveSaying(page, /ほぞん しました/);
    const noted = await page.$$eval('#editor-findings li', (items) => items.map((li) => li.textContent));
    assert.ok(noted.some((f) => /^5もんめの こたえ 3: 注意: 空の選択肢があります/.test(f)), String(noted));
    assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
    await page.click('#editor-close');

    // A collection of a title alone has no question: not saved.
    await e.openEditor(page, '#editor-new');
    await setField(page, 'editor-title', 'から');
    await page.click('#editor-save');
    assert.match(await e.text(page, '#editor-status'), /まだ つかえません/);
    const findings = await page.$$eval('#editor-findings li', (items) => items.map((li) => li.textContent));
    assert.ok(findings.some((f) => /^エラー: 問題がひとつもありません/.test(f)), String(findings));
    assert.deepStrictEqual(await ownFiles(page), ['ねこ.VEX ねこ']);
    assert.strictEqual(await page.evaluate(() => window.__downloads), 0);
  });
});

test('"よみこむ" fills the editor\'s rows from a teacher\'s file or a paste: each of the five sources saves as the very bytes vexc --convert writes; the template and the rows out', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-import-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      await s.waitForScreen(page, '問題:たしざん');
      page.on('dialog', (dialog) => dialog.accept());
      for (const file of ['excel-sjis.csv', 'sheets-bom.csv', 'paste.tsv', 'questions.aiken', 'quiz.gift']) {
        await e.openEditor(page, '#editor-new');
        await page.evaluate(() => { if (document.getElementById('editor-import').hidden) document.getElementById('editor-import-toggle').click(); });
        const input = await page.$('#editor-import-file');
        await input.uploadFile(path.join(e.IMPORT_FIXTURES, file));
        await page.waitForFunction(() => /よみこみました|よみこめませんでした/.test(document.getElementById('editor-import-result').textContent), { timeout: s.WAIT_MS });
        assert.match(await e.text(page, '#editor-import-result'), /よみこみました/, file);
        const findings = await page.$$eval('#editor-findings li', (items) => items.map((li) => li.textContent));
        assert.ok(findings.length > 0 && findings.every((f) => /^\d+行目: /.test(f)), `${file}: ${findings}`);
        // The title is the file's name, as far as a title holds (8 bytes).
        const title = await page.$eval('#editor-title', (el) => el.value);
        assert.strictEqual(title, file.replace(/\.[^.]*$/, '').slice(0, 8));
        const files = await e.downloads(page, dir, ['#editor-download-vex'], [title + '.VEX']);
        assert.ok(files[title + '.VEX'].equals(e.convertedFixture(dir, file)), `${file}: the editor's collection differs from vexc --convert`);
        await page.click('#editor-close');
      }

      // A paste from a spreadsheet (tab-separated), and the rows out again as CSV.
      await e.openEditor(page, '#editor-new');
      await page.evaluate(() => { if (document.getElementById('editor-import').hidden) document.getElementById('editor-import-toggle').click(); });
      const paste = fs.readFileSync(path.join(e.IMPORT_FIXTURES, 'paste.tsv'), 'utf8');
      await page.$eval('#editor-paste', (el, text) => { el.value = text; }, paste);
      await page.click('#editor-paste-read');
      await page.waitForFunction(() => /よみこみました/.test(document.getElementById('editor-import-result').textContent), { timeout: s.WAIT_MS });
      const first = await page.$eval('#editor-q1', (el) => el.value);
      assert.notStrictEqual(first, '');
      const out = await e.downloads(page, dir, ['#editor-template-csv', '#editor-template-tsv', '#editor-export-csv'], ['KESIMO.csv', 'KESIMO.tsv', 'MONDAI.csv']);
      assert.ok(out['KESIMO.csv'].subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), 'the CSV template has no byte order mark');
      assert.ok(!out['KESIMO.tsv'].toString('utf8').startsWith('\ufeff') && out['KESIMO.tsv'].includes('\t'));
      const rows = out['MONDAI.csv'].toString('utf8');
      assert.ok(rows.startsWith('\ufeff') && rows.includes(first), rows.slice(0, 200));
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The samples to copy from stand under their genres' names, in the order
// the samples' VEX.CFG lists the genres (the chooser's order), each by its
// title; no folder name shows.
test('the samples for "コピーして なおす" stand under the genres\' names in VEX.CFG\'s order', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    await s.waitForScreen(page, 'なんばんのケシモ');
    await page.waitForSelector('#editor-sample optgroup', { timeout: s.WAIT_MS });
    const list = await page.evaluate(() => [...document.querySelectorAll('#editor-sample optgroup')]
      .map((g) => ({ genre: g.label, titles: [...g.querySelectorAll('option')].map((o) => o.textContent) })));
    assert.deepStrictEqual(list.map((g) => g.genre), ['さんすう', 'こくご', 'せいかつ・りか', 'しゃかい']);
    const titles = list.flatMap((g) => g.titles);
    assert.ok(titles.length >= 20 && titles.every((t) => t && !/[A-Z]{4}|\(/.test(t)), JSON.stringify(list));
    assert.ok(list[1].titles.includes('はんたい'), JSON.stringify(list));
  });
});
