// The printed sheet of courses is one sheet of paper on B5 (the page's own
// size) and on A4 (the print dialog's other choice), and its paths' lines
// run unbroken both ways: across from the middle of a cell to the middle
// of the next where both join there, and down from line to line. Read from
// the PDF drawn at 200 dpi (margins 10 mm above, 8 mm at the left; lines
// 4.6 mm high, columns 2 mm wide, a frame character two columns).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support');

// The sides each frame character of the sheet joins on.
const JOINS = {
  '┃': 'ud', '━': 'rl', '┏': 'rd', '┓': 'dl', '┗': 'ur', '┛': 'ul', '╋': 'urdl', '┣': 'urd', '┫': 'udl', '┳': 'rdl', '┻': 'url',
};

// Each line's characters at their display columns (0-based).
function cells(line) {
  const found = new Map();
  let column = 0;
  for (const c of line) {
    found.set(column, c);
    const code = c.codePointAt(0);
    column += (code >= 0x20 && code <= 0x7e) || (code >= 0xff61 && code <= 0xff9f) ? 1 : 2;
  }
  return found;
}

function pageImage(pdf, dir, dpi) {
  execFileSync('pdftoppm', ['-r', String(dpi), '-gray', '-f', '1', '-l', '1', pdf, path.join(dir, 'sheet')]);
  const file = fs.readdirSync(dir).filter((f) => f.startsWith('sheet') && f.endsWith('.pgm')).map((f) => path.join(dir, f))[0];
  const image = fs.readFileSync(file);
  fs.rmSync(file);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(image.toString('latin1', 0, 40));
  const width = Number(header[1]);
  const pixels = image.subarray(header[0].length);
  return { at: (x, y) => pixels[y * width + x] };
}

// Every gap along the joins: each point of a stroke between two cells'
// middles (half a millimetre off each, where the other stroke of a corner
// stands) that is not dark within 6 px of where it should run.
function gapsInLines(image, lines, dpi) {
  const px = (mm) => Math.round((mm / 25.4) * dpi);
  const darkNear = (x, y, across) => {
    for (let d = -6; d <= 6; d++) if ((across ? image.at(x, y + d) : image.at(x + d, y)) < 128) return true;
    return false;
  };
  const gaps = [];
  let joins = 0;
  const grid = lines.map(cells);
  grid.forEach((row, i) => {
    for (const [column, ch] of row) {
      const joinsOn = JOINS[ch] || '';
      const middleX = 8 + column * 2 + 2;
      const middleY = 10 + i * 4.6 + 2.3;
      if (joinsOn.includes('r') && (JOINS[row.get(column + 2)] || '').includes('l')) {
        joins++;
        for (let x = px(middleX + 0.5); x <= px(middleX + 3.5); x++) if (!darkNear(x, px(middleY), true)) gaps.push(`line ${i + 1} column ${column + 1} across at ${x}`);
      }
      if (joinsOn.includes('d') && i + 1 < grid.length && (JOINS[grid[i + 1].get(column)] || '').includes('u')) {
        joins++;
        for (let y = px(middleY + 0.5); y <= px(middleY + 4.1); y++) if (!darkNear(px(middleX), y, false)) gaps.push(`line ${i + 1} column ${column + 1} down at ${y}`);
      }
    }
  });
  assert.ok(joins > 100, lines.join('\n'));
  return gaps;
}

test('the printed sheet is one sheet on B5 and on A4, its lines unbroken across and down', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kesimo-sheet-'));
  try {
    await s.withGame(async ({ browser, url }) => {
      const page = await browser.newPage();
      await s.countPrintDialogs(page);
      await s.openGame(browser, url, '/L20', { page });
      const lines = await s.printCourses(page, '-7');
      for (const paper of [{ name: 'B5', options: { preferCSSPageSize: true } }, { name: 'A4', options: { format: 'A4' } }]) {
        const pdf = path.join(dir, paper.name + '.pdf');
        fs.writeFileSync(pdf, await page.pdf({ printBackground: false, ...paper.options }));
        const info = execFileSync('pdfinfo', [pdf]).toString();
        assert.match(info, /^Pages:\s+1$/m, `${paper.name}: ${info}`);
      }
      const dpi = 200;
      assert.deepStrictEqual(gapsInLines(pageImage(path.join(dir, 'B5.pdf'), dir, dpi), lines, dpi), []);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
