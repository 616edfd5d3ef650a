// "もんだいようしを いんさつ" prints the chosen collection as a paper quiz:
// the print dialog is asked for (stubbed, as headless Chromium's would
// block), and the PDF of the page (B5, and A4) holds every question and choice, a page
// per sheet the module laid out, and the answer key on a page of its own.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');
const e = require('./editing');

const squeeze = (text) => text.replace(/\s+/gu, '');

test('a collection prints as a worksheet: every question and choice, the key on a page of its own', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-worksheet-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await browser.newPage();
      await s.countPrintDialogs(page);
      await s.openGame(browser, url, '/L20', { page });
      await s.waitForScreen(page, 'なんばんのケシモ');
      const id = await e.chooseSample(page, 'はんたい');
      await page.click('#worksheet-print');
      await page.waitForFunction(() => window.__printCalls === 1, { timeout: s.WAIT_MS });
      const collection = await page.evaluate((i) => window.kesimoTest.module.kesimo.readSample(i), id);
      const sheets = await page.evaluate(() => document.querySelectorAll('#print .sheet').length);
      const pdf = path.join(dir, 'worksheet.pdf');
      fs.writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: false }));
      const pages = Number(/^Pages:\s+(\d+)$/m.exec(execFileSync('pdfinfo', [pdf]).toString())[1]);
      assert.strictEqual(pages, sheets);
      // On A4 (the print dialog's other paper) too, a page per sheet.
      const a4 = path.join(dir, 'a4.pdf');
      fs.writeFileSync(a4, await page.pdf({ format: 'A4', printBackground: false }));
      assert.match(execFileSync('pdfinfo', [a4]).toString(), new RegExp(`^Pages:\\s+${sheets}$`, 'm'));
      const pageText = (n) => squeeze(execFileSync('pdftotext', ['-f', String(n), '-l', String(n), pdf, '-']).toString('utf8'));
      const texts = Array.from({ length: pages }, (_, i) => pageText(i + 1));
      const keyPages = texts.map((t, i) => (t.includes('こたえ') ? i : -1)).filter((i) => i >= 0);
      assert.ok(keyPages.length >= 1 && keyPages[0] > 0, JSON.stringify(texts));
      const quiz = texts.slice(0, keyPages[0]).join('');
      const key = texts.slice(keyPages[0]).join('');
      assert.ok(quiz.includes('なまえ'), quiz);
      assert.strictEqual(collection.records.length, 25);
      for (const record of collection.records) {
        for (const line of record.lines) assert.ok(quiz.includes(squeeze(line)), `${line} not in the quiz: ${quiz}`);
        assert.ok(key.includes(squeeze(record.lines[record.answer])), `${record.lines[record.answer]} not in the key: ${key}`);
      }
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
