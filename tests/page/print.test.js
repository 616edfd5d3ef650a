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

// The display columns (0-based) at which a line has `ch`.
function columnsOf(line, ch) {
  const found = [];
  let column = 0;
  for (const c of line) {
    if (c === ch) found.push(column);
    const code = c.codePointAt(0);
    column += (code >= 0x20 && code <= 0x7e) || (code >= 0xff61 && code <= 0xff9f) ? 1 : 2;
  }
  return found;
}

// The sheet's 48 lines as the PDF places its words: each word on the line
// (4.6 mm high, the first 10 mm from the top) that holds the middle of its
// box, the words of a line in order from the left, blanks left out. This
// reads the page whatever font drew it, where pdftotext -layout would take
// the lines of a font taller than its line for one.
function sheetLines(pdf) {
  const html = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-']).toString('utf8');
  const lines = Array.from({ length: 48 }, () => []);
  const mm = (pt) => (Number(pt) * 25.4) / 72;
  const word = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g;
  for (let m = word.exec(html); m !== null; m = word.exec(html)) {
    const line = Math.floor(((mm(m[2]) + mm(m[3])) / 2 - 10) / 4.6);
    assert.ok(line >= 0 && line < 48, `a word off the sheet's lines: ${m[0]}`);
    lines[line].push({ x: Number(m[1]), text: m[4].replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>') });
  }
  return lines.map((words) => words.sort((a, b) => a.x - b.x).map((w) => w.text).join('').replace(/\s+/g, ''));
}

// Where "┃" stands on two lines running, the printed stroke runs on without
// a break from the middle of the one line to the middle of the next: the
// page drawn at 200 dpi (the sheet's margins 10 mm above, 8 mm at the left;
// lines 4.6 mm high, columns 2 mm wide).
function assertPathLinesJoin(pdf, lines, dir) {
  const dpi = 200;
  execFileSync('pdftoppm', ['-r', String(dpi), '-gray', '-f', '1', '-l', '1', pdf, path.join(dir, 'page')]);
  const image = fs.readFileSync(fs.readdirSync(dir).filter((f) => f.endsWith('.pgm')).map((f) => path.join(dir, f))[0]);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(image.toString('latin1', 0, 40));
  const width = Number(header[1]);
  const pixels = image.subarray(header[0].length);
  const px = (mm) => Math.round((mm / 25.4) * dpi);
  let pairs = 0;
  for (let i = 0; i + 1 < lines.length; i++) {
    const below = new Set(columnsOf(lines[i + 1], '┃'));
    for (const column of columnsOf(lines[i], '┃').filter((c) => below.has(c))) {
      pairs++;
      const x = px(8 + column * 2 + 2);
      for (let y = px(10 + i * 4.6 + 2.3); y <= px(10 + (i + 1) * 4.6 + 2.3); y++) {
        let darkest = 255;
        for (let dx = -6; dx <= 6; dx++) darkest = Math.min(darkest, pixels[y * width + x + dx]);
        assert.ok(darkest < 128, `the path line breaks between lines ${i + 1} and ${i + 2} (column ${column + 1}) at ${y} px`);
      }
    }
  }
  assert.ok(pairs > 0, lines.join('\n'));
}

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
      // The sheet's text, line by line: the same 48 lines (blank ones too).
      assert.deepStrictEqual(sheetLines(pdf), lines.map((l) => l.replace(/\s+/g, '')));
      assertPathLinesJoin(pdf, lines, dir);
      // And they are the page the terminal edition prints for the course,
      // every character in its column.
      const native = await s.nativePrintedLines(['/L20'], '-3');
      assert.deepStrictEqual(lines.map((l) => (l === ' ' ? '' : l)), native);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
