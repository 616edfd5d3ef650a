// A negative course number prints: after the paper prompt the page lays the
// printed page out for one B5 portrait sheet and asks for the print dialog
// (stubbed here: in headless Chromium a real one would block the PDF
// capture); the game goes on at the title.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

test('a negative course asks for the print dialog with one B5 page of 48 lines', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-print-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await browser.newPage();
      await s.countPrintDialogs(page);
      await s.openGame(browser, url, '/L20', { page });
      const lines = await s.printCourses(page, '-3');

      const pdf = path.join(dir, 'page.pdf');
      fs.writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: false }));
      const info = execFileSync('pdfinfo', [pdf]).toString();
      assert.match(info, /^Pages:\s+1$/m, info);
      // CSS's B5: 176 x 250 mm = 498.9 x 708.7 pt.
      const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
      assert.ok(size && Math.abs(Number(size[1]) - 498.9) < 2 && Math.abs(Number(size[2]) - 708.7) < 2, info);
      // The page's text, line by line: the same 48 lines (blank ones too).
      const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString('utf8').replace(/\f/g, '');
      const inPdf = text.split('\n').map((l) => l.replace(/\s+/g, ''));
      const expected = lines.map((l) => l.replace(/\s+/g, ''));
      const nonBlank = (a) => a.filter((l) => l !== '');
      assert.deepStrictEqual(nonBlank(inPdf), nonBlank(expected));
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
