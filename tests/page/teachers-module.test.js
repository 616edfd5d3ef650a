// The module's operations for teachers' files, as the page calls them:
// questions from a Shift-JIS CSV, a UTF-8 CSV with a byte order mark, a
// tab-separated paste, Aiken and GIFT come back as the editor's rows with
// the findings by row, and saved as the editor saves a collection they are
// byte for byte what `vexc --convert` writes; the worksheet's lines, the
// rows out and the template.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support');

const { IMPORT_FIXTURES: FIXTURES, convertedFixture: converted } = require('./editing');

test('imported questions become the editor\'s rows and, saved as the editor saves, the bytes vexc writes', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-teachers-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await s.openGame(browser, url, '/L20');
      const cases = [
        ['excel-sjis.csv', 'csv', 'Shift-JIS', [1, 5, 6]],
        ['sheets-bom.csv', 'csv', 'UTF-8 BOM', [1, 4, 5]],
        ['paste.tsv', 'tsv', 'UTF-8', [1, 4, 5]],
        ['questions.aiken', 'aiken', 'UTF-8', [13, 20]],
        ['quiz.gift', 'gift', 'UTF-8', [2, 14, 16, 18]],
      ];
      for (const [file, format, coding, lines] of cases) {
        const bytes = Array.from(fs.readFileSync(path.join(FIXTURES, file)));
        const title = file.replace(/\.[^.]*$/, '');
        const answer = await page.evaluate((bytes, file, title) => {
          const mod = window.kesimoTest.module;
          const imported = mod.kesimo.importQuestions(new Uint8Array(bytes), file, title, 4);
          // Saved as the editor saves its rows: the header line and 25 records.
          const c = imported.collections[0];
          const text = ['※1 ' + c.title + (c.author ? ' - ' + c.author : '')];
          for (const r of c.records) text.push(...r.lines, String(r.answer));
          const converted = mod.kesimo.convertCollection(text.join('\n') + '\n');
          const saved = { ok: converted.ok, findings: converted.findings };
          return { imported, saved, bytes: converted.ok ? Array.from(converted.bytes) : [] };
        }, bytes, file, title);
        const { imported } = answer;
        assert.strictEqual(imported.ok, true, file);
        assert.strictEqual(imported.format, format, file);
        assert.strictEqual(imported.coding, coding, file);
        assert.strictEqual(imported.collections.length, 1, file);
        assert.strictEqual(imported.collections[0].records.length, 25, file);
        assert.deepStrictEqual(imported.findings.map((f) => f.line), lines, file);
        for (const f of imported.findings) assert.ok(['エラー', '注意'].includes(f.severity) && f.text, JSON.stringify(f));
        assert.strictEqual(answer.saved.ok, true, JSON.stringify(answer.saved));
        assert.ok(Buffer.from(answer.bytes).equals(converted(dir, file)), file);
      }
      // A paste without a name: tab-separated by its text; 60 rows make three collections, two of them listed.
      const paste = Array.from({ length: 60 }, (_, i) => `もんだい ${i + 1}\tあ\tい\tう\t2`).join('\n');
      const many = await page.evaluate((paste) => window.kesimoTest.module.kesimo.importText(paste, '', 'しゅくだい', 2), paste);
      assert.strictEqual(many.format, 'tsv');
      assert.strictEqual(many.questions, 60);
      assert.deepStrictEqual(many.collections.map((c) => [c.title, c.questions, c.first, c.last]),
        [['しゅくだ', 25, 1, 25], ['しゅく2', 25, 26, 50]]);
      assert.strictEqual(many.more, 1);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the worksheet\'s lines, a collection as rows and the template come from the module', async () => {
  await s.withGame(async ({ browser, url }) => {
    const page = await s.openGame(browser, url, '/L20');
    const got = await page.evaluate(() => {
      const mod = window.kesimoTest.module;
      const sheet = mod.kesimo.worksheet('/samples/SANSU/たし100.VEX');
      const widest = Math.max(...sheet.sheets.flat().map((line) => mod.kesimo.measureText(line).bytes));
      return {
        sheet, widest,
        rows: mod.kesimo.exportRows('/samples/SANSU/たし100.VEX', false),
        tabs: mod.kesimo.exportRows('/samples/SANSU/たし100.VEX', true),
        csvTemplate: mod.kesimo.spreadsheetTemplate(false), tsvTemplate: mod.kesimo.spreadsheetTemplate(true),
        missing: mod.kesimo.worksheet('/samples/NONE.VEX'),
      };
    });
    assert.strictEqual(got.sheet.ok, true);
    assert.strictEqual(got.sheet.questions, 25);
    assert.strictEqual(got.sheet.sheets.length, 3);
    assert.strictEqual(got.sheet.keySheet, 2);
    assert.ok(got.widest <= got.sheet.columns, String(got.widest));
    for (const lines of got.sheet.sheets) assert.ok(lines.length <= got.sheet.sheetLines);
    assert.match(got.sheet.sheets[0].join('\n'), /なまえ/);
    assert.match(got.sheet.sheets[2][0], /^こたえ/);
    assert.strictEqual(got.sheet.sheets[2].filter((l) => /^ ?\d+\. [①②③]/.test(l)).length, 25);
    assert.strictEqual(got.rows.rows, 25);
    assert.ok(got.rows.text.startsWith('\ufeffもんだい,せんたくし1,せんたくし2,せんたくし3,せいかい\r\n'), got.rows.text);
    assert.ok(got.tabs.text.startsWith('もんだい\tせんたくし1\t'), got.tabs.text);
    assert.ok(got.csvTemplate.text.startsWith('\ufeffもんだい,'));
    assert.ok(!got.tsvTemplate.text.startsWith('\ufeff'));
    assert.strictEqual(got.missing.ok, false);
    assert.strictEqual(got.missing.findings.length, 1);
  });
});
