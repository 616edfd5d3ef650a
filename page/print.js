// Printing: the module lays the printed page out for one sheet (its lines
// already cut to the sheet's columns, each character marked wide or not);
// the page draws that sheet into its print element and asks for the print
// dialog.
import { session } from './module.js';
import { sampleList } from './editor.js';
import { $ } from './ui.js';

// The frame characters the sheet's paths are drawn with, by the arms each
// has from its middle: up, right, down, left (heavy and light alike). The
// page draws them as strokes of its own (print's CSS), joined across
// columns and lines without a hairline whatever the font; the character
// stays in the text, unseen.
const ARMS = new Map(Object.entries({
  '┃': 'ud', '━': 'rl', '┏': 'rd', '┓': 'dl', '┗': 'ur', '┛': 'ul', '╋': 'urdl', '┣': 'urd', '┫': 'udl', '┳': 'rdl', '┻': 'url',
  '│': 'ud', '─': 'rl', '┌': 'rd', '┐': 'dl', '└': 'ur', '┘': 'ul', '┼': 'urdl', '├': 'urd', '┤': 'udl', '┬': 'rdl', '┴': 'url',
}));
const HEAVY = new Set([...'┃━┏┓┗┛╋┣┫┳┻']);

// A frame character's strokes: how far each stroke stops short of the
// cell's edge on each side (CSS variables the print style draws with).
function drawRule(span, ch) {
  const arms = ARMS.get(ch);
  span.classList.add('rule');
  if (HEAVY.has(ch)) span.classList.add('heavy');
  if (/[rl]/.test(arms)) span.classList.add('across');
  if (/[ud]/.test(arms)) span.classList.add('down');
  const to = (arm) => (arms.includes(arm) ? 'var(--over)' : 'var(--short)');
  span.style.setProperty('--t', to('u'));
  span.style.setProperty('--r', to('r'));
  span.style.setProperty('--b', to('d'));
  span.style.setProperty('--l', to('l'));
}

// sheet: {columns, lines: [[{text, wide}]]} as the module hands it.
export function printSheet(sheet) {
  const element = $('print');
  element.textContent = '';
  element.className = '';
  for (const characters of sheet.lines) {
    const line = document.createElement('div');
    line.className = 'line';
    for (const c of characters) {
      const span = document.createElement('span');
      if (c.wide) span.className = 'w';
      span.textContent = c.text;
      if (ARMS.has(c.text)) drawRule(span, c.text);
      line.appendChild(span);
    }
    if (!line.firstChild) line.textContent = ' ';
    element.appendChild(line);
  }
  // The dialog opens after this call, so the program goes on first.
  window.setTimeout(() => window.print(), 0);
}

// A collection as a paper quiz (the module lays it out: its sheets of
// lines, the answer key on sheets of its own), each sheet on a page of its
// own; printed from the print dialog on B5 or A4.
export function printWorksheet(worksheet) {
  const element = $('print');
  element.textContent = '';
  element.className = 'worksheet';
  worksheet.sheets.forEach((lines, index) => {
    const sheet = document.createElement('div');
    sheet.className = index === worksheet.keySheet ? 'sheet key' : 'sheet';
    for (const text of lines) {
      const line = document.createElement('div');
      line.className = 'line';
      line.textContent = text || ' ';
      sheet.appendChild(line);
    }
    element.appendChild(sheet);
  });
  window.setTimeout(() => window.print(), 0);
}

// "もんだいようしを いんさつ": the worksheet of the sample chosen to copy from.
export function setUpWorksheets() {
  $('worksheet-print').addEventListener('click', () => {
    const id = sampleList().value;
    if (!id) return;
    const worksheet = session.api.worksheet(id);
    if (worksheet.ok) printWorksheet(worksheet);
  });
}
