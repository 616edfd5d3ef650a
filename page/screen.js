// Painting the module's 80 x 25 cells on the screen's canvas: one animation
// frame per screen change, the cells as large as the window allows with
// their proportions (8 x 16), the cursor as a bar under its cell.
import { session } from './module.js';
import { $ } from './ui.js';

export const COLUMNS = 80;
export const ROWS = 25;
const FONT = '"Noto Sans Mono CJK JP", "IPAGothic", "MS Gothic", "Osaka-Mono", monospace';

const canvas = $('screen');
const ctx = canvas.getContext('2d', { alpha: false });

let paintQueued = false;
// The 16 console colours as CSS colours, from the module's palette (ANSI
// order: black, red, green, brown, blue, magenta, cyan, light grey, then
// their bright forms).
let palette = [];
let cellWidth = 8;   // device pixels
let cellHeight = 16;
// Called after each paint (the live region's look at the screen).
const afterPaint = [];

export function screenCanvas() {
  return canvas;
}

export function onPainted(callback) {
  afterPaint.push(callback);
}

export function setUpScreen() {
  new ResizeObserver(fitCanvas).observe($('screen-box'));
}

// Takes the module's palette once it runs, and paints.
export function startPainting() {
  palette = session.api.palette().map((rgb) => '#' + (rgb >>> 0).toString(16).padStart(6, '0'));
  fitCanvas();
}

function fitCanvas() {
  const box = $('screen-box');
  const cssCell = Math.max(1, Math.min(box.clientWidth / COLUMNS, box.clientHeight / (ROWS * 2)));
  const ratio = window.devicePixelRatio || 1;
  canvas.style.width = cssCell * COLUMNS + 'px';
  canvas.style.height = cssCell * ROWS * 2 + 'px';
  cellWidth = Math.max(1, Math.round(cssCell * ratio));
  cellHeight = cellWidth * 2;
  canvas.width = cellWidth * COLUMNS;
  canvas.height = cellHeight * ROWS;
  queuePaint();
}

export function queuePaint() {
  if (paintQueued) return;
  paintQueued = true;
  window.requestAnimationFrame(paint);
}

function paint() {
  paintQueued = false;
  if (!session.api || palette.length === 0) return;
  const cells = session.api.screenCells();
  const w = cellWidth;
  const h = cellHeight;
  drawCells(ctx, cells, w, h, 1, ROWS);
  const cursor = session.api.cursor();
  if (cursor.visible) {
    const row = Math.min(Math.max(cursor.row, 1), ROWS) - 1;
    const column = Math.min(Math.max(cursor.column, 1), COLUMNS) - 1;
    const i = (row * COLUMNS + column) * 4;
    ctx.fillStyle = palette[cells[i + 2] & 15];
    ctx.fillRect(column * w, row * h + Math.round(h * 0.82), Math.max(1, cells[i + 1]) * w, Math.max(2, Math.round(h / 9)));
  }
  for (const callback of afterPaint) callback();
}

// Cells (4 numbers each, as the module gives them) of rows first..last
// drawn with the console's font and palette, w x h device pixels a cell,
// row `top` (first unless told) at the top of the context.
function drawCells(context, cells, w, h, first, last, top = first) {
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.font = Math.floor(h * 0.92) + 'px ' + FONT;
  for (let r = first - 1; r < last; r++) {
    const y = (r - top + 1) * h;
    // Backgrounds first, in runs of one colour.
    let c = 0;
    while (c < COLUMNS) {
      const bg = cells[(r * COLUMNS + c) * 4 + 3] & 15;
      let end = c + 1;
      while (end < COLUMNS && (cells[(r * COLUMNS + end) * 4 + 3] & 15) === bg) end++;
      context.fillStyle = palette[bg];
      context.fillRect(c * w, y, (end - c) * w, h);
      c = end;
    }
    for (c = 0; c < COLUMNS; c++) {
      const i = (r * COLUMNS + c) * 4;
      const code = cells[i];
      const width = cells[i + 1];
      if (code === 0 || code === 32 || code === 0x3000 || width === 0) continue;
      context.fillStyle = palette[cells[i + 2] & 15];
      context.fillText(String.fromCodePoint(code), (c + width / 2) * w, y + h / 2 + 1, width * w);
    }
  }
}

// What each canvas of drawScreenPart shows (its cells, rows and cell
// size), so that drawing it again paints only what changed.
const drawnParts = new WeakMap();

function rowDiffers(a, b, r) {
  for (let i = r * COLUMNS * 4, end = i + COLUMNS * 4; i < end; i++) if (a[i] !== b[i]) return true;
  return false;
}

// Draws rows first..last of cells on a canvas of its own, its cells as
// large as the screen's. Drawn again with the same rows and size, it
// paints again only the rows whose cells changed and the rows above them
// (a glyph may reach into the row above, as the rows below it are drawn
// after it), clipped to those rows: the same pixels as a whole drawing.
export function drawScreenPart(target, cells, first, last) {
  const rows = last - first + 1;
  const ratio = window.devicePixelRatio || 1;
  const cssCell = Math.max(4, cellWidth / ratio);
  const context = target.getContext('2d', { alpha: false });
  const before = drawnParts.get(target);
  drawnParts.set(target, { cells: Uint32Array.from(cells), first, last, cellWidth, palette });
  if (!before || before.first !== first || before.last !== last || before.cellWidth !== cellWidth ||
      before.palette !== palette || target.width !== cellWidth * COLUMNS || target.height !== cellHeight * rows) {
    target.style.width = cssCell * COLUMNS + 'px';
    target.style.height = cssCell * 2 * rows + 'px';
    target.width = cellWidth * COLUMNS;
    target.height = cellHeight * rows;
    drawCells(context, cells, cellWidth, cellHeight, first, last);
    return;
  }
  const dirty = [];
  for (let r = first - 1; r < last; r++) {
    if (!rowDiffers(cells, before.cells, r)) continue;
    if (r > first - 1 && dirty[dirty.length - 1] !== r - 1) dirty.push(r - 1);
    dirty.push(r);
  }
  if (dirty.length === 0) return;
  context.save();
  context.beginPath();
  for (const r of dirty) context.rect(0, (r - first + 1) * cellHeight, cellWidth * COLUMNS, cellHeight);
  context.clip();
  drawCells(context, cells, cellWidth, cellHeight, dirty[0] + 1, Math.min(dirty[dirty.length - 1] + 2, last), first);
  context.restore();
}

// The screen's 25 rows of text.
export function screenRows() {
  const rows = (session.api ? session.api.screenText() : '').split('\n');
  while (rows.length < ROWS) rows.push('');
  return rows.slice(0, ROWS);
}
