// Printing: the module lays the printed page out for one sheet (its lines
// already cut to the sheet's columns, each character marked wide or not);
// the page draws that sheet into its print element and asks for the print
// dialog.
import { $ } from './ui.js';

// sheet: {columns, lines: [[{text, wide}]]} as the module hands it.
export function printSheet(sheet) {
  const element = $('print');
  element.textContent = '';
  for (const characters of sheet.lines) {
    const line = document.createElement('div');
    line.className = 'line';
    for (const c of characters) {
      const span = document.createElement('span');
      if (c.wide) span.className = 'w';
      span.textContent = c.text;
      line.appendChild(span);
    }
    if (!line.firstChild) line.textContent = ' ';
    element.appendChild(line);
  }
  // The dialog opens after this call, so the program goes on first.
  window.setTimeout(() => window.print(), 0);
}
