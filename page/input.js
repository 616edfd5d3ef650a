// Input: the keyboard's keys, the on-screen key row, the mouse and touch,
// handed to the running program as the module takes them (key names, and
// pointer events on cells). The timers here are a touch's: its becoming a
// right press while it is held still, and the click of a tap.
import { session } from './module.js';
import { COLUMNS, ROWS, screenCanvas } from './screen.js';
import { $ } from './ui.js';

// A touch held still this long becomes the right press (a shorter one is
// a tap, a left click); the programs then time their long press from it.
const HOLD_STILL_MS = 300;
const TAP_SETTLE_MS = 60;
const TAP_HOLD_MS = 100;
const canvas = screenCanvas();

// ---- Keys ------------------------------------------------------------

const keyUse = new Map();
function keyUsed(name) {
  let used = keyUse.get(name);
  if (used === undefined) {
    used = session.api.keyUsed(name) === true;
    keyUse.set(name, used);
  }
  return used;
}

function sendKey(name) {
  if (!session.running) return;
  session.api.key(name);
}

function isTextField(target) {
  return target instanceof HTMLElement && (target.isContentEditable || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT' ||
    (target.tagName === 'INPUT' && !['radio', 'checkbox', 'button', 'submit', 'file'].includes(target.type)));
}

// Keys go to the programs while the focus is on the screen or on nothing
// (the page itself); on a control of the page they do what they do on any
// web page.
function keysGoToGame(target) {
  return !target || target === canvas || target === document.body || target === document.documentElement;
}

// The controls of the page that the keyboard reaches, in their order.
function focusableControls() {
  return [...document.querySelectorAll('#game button, #game summary, #game input, #game a[href]')]
    .filter((el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0);
}

function onKeyDown(event) {
  if (!session.running || event.isComposing || event.ctrlKey || event.altKey || event.metaKey) return;
  // While a dialog is open (the editor, a link's) every key is the dialog's,
  // also where the focus fell on nothing.
  if (document.querySelector('dialog[open]')) return;
  if (isTextField(event.target) || !keysGoToGame(event.target)) return;
  if (event.key === 'Tab' && event.shiftKey) {
    // Shift+Tab leaves the screen for the page's controls (the last one
    // first, going back through them); Tab itself is the programs' key.
    const controls = focusableControls().filter((el) => el !== canvas);
    if (event.target === canvas && controls.length > 0) {
      event.preventDefault();
      controls[controls.length - 1].focus();
    }
    return;
  }
  if (!keyUsed(event.key)) return;
  event.preventDefault();
  sendKey(event.key);
}

function setUpKeyRow() {
  for (const button of document.querySelectorAll('#keys button')) {
    // The on-screen keys never take the focus (the keyboard stays with the game).
    button.addEventListener('mousedown', (event) => event.preventDefault());
    if (button.dataset.key) button.addEventListener('click', () => sendKey(button.dataset.key));
  }
}

// ---- Pointer and touch -----------------------------------------------

function cellOf(event) {
  const rect = canvas.getBoundingClientRect();
  const column = Math.floor(((event.clientX - rect.left) / rect.width) * COLUMNS) + 1;
  const row = Math.floor(((event.clientY - rect.top) / rect.height) * ROWS) + 1;
  return { column: Math.min(Math.max(column, 1), COLUMNS), row: Math.min(Math.max(row, 1), ROWS) };
}

function sendPointer(kind, button, cell) {
  if (!session.running) return;
  session.api.pointer(kind, button, cell.column, cell.row);
}

// A touch: a tap is a left click at the touched cell; held still for
// HOLD_STILL_MS it becomes a right press, released when the touch ends,
// and a ring around the finger fills up over the programs' long press.
const touches = new Map();
let lastMove = null;

function holdStill(touch) {
  if (touch.timer) window.clearTimeout(touch.timer);
  touch.timer = window.setTimeout(() => {
    touch.timer = 0;
    touch.long = true;
    sendPointer(0, 2, touch.cell);
    showRing(touch);
  }, HOLD_STILL_MS);
}

function showRing(touch) {
  const ring = $('press-ring');
  const box = $('screen-box').getBoundingClientRect();
  ring.style.left = (touch.x - box.left) + 'px';
  ring.style.top = (touch.y - box.top) + 'px';
  ring.style.setProperty('--ring-ms', longPressMs() + 'ms');
  ring.classList.remove('filling');
  ring.hidden = false;
  void ring.offsetWidth;  // starts the filling anew
  ring.classList.add('filling');
}

function hideRing() {
  const ring = $('press-ring');
  ring.hidden = true;
  ring.classList.remove('filling');
}

// The programs' long right press, in milliseconds.
function longPressMs() {
  return session.api.longPressMs();
}

function onPointerDown(event) {
  event.preventDefault();
  // A press on the screen gives it the keyboard's focus too.
  if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });
  const cell = cellOf(event);
  if (event.pointerType === 'touch') {
    // The finger's cell is where the pointer is (as a mouse would hover
    // there first); the click comes when the touch ends.
    sendPointer(2, 0, cell);
    const touch = { cell, long: false, timer: 0, movedAt: performance.now(), x: event.clientX, y: event.clientY };
    holdStill(touch);
    touches.set(event.pointerId, touch);
    return;
  }
  // The press's pointer is active while its pointerdown runs: it can be captured.
  canvas.setPointerCapture(event.pointerId);
  sendPointer(0, buttonOf(event), cell);
}

function onPointerUp(event) {
  const cell = cellOf(event);
  if (event.pointerType === 'touch') {
    const touch = touches.get(event.pointerId);
    if (!touch) return;
    touches.delete(event.pointerId);
    if (touch.timer) window.clearTimeout(touch.timer);
    if (touch.long) {
      hideRing();
      sendPointer(1, 2, cell);
    } else if (event.type === 'pointerup') {
      // The programs take the button under the pointer as they last saw
      // it (they look every 25 ms): the press comes when the move has been
      // seen, the release a little after the press, as a mouse click would.
      const click = () => {
        sendPointer(0, 0, cell);
        window.setTimeout(() => sendPointer(1, 0, cell), TAP_HOLD_MS);
      };
      const settle = touch.movedAt + TAP_SETTLE_MS - performance.now();
      if (settle > 0) window.setTimeout(click, settle); else click();
    }
    return;
  }
  sendPointer(1, buttonOf(event), cell);
}

function onPointerMove(event) {
  if (event.pointerType === 'touch') {
    const touch = touches.get(event.pointerId);
    if (!touch) return;
    const cell = cellOf(event);
    if (cell.column !== touch.cell.column || cell.row !== touch.cell.row) {
      touch.cell = cell;
      touch.movedAt = performance.now();
      touch.x = event.clientX;
      touch.y = event.clientY;
      sendPointer(2, touch.long ? 2 : 0, cell);
      // Held still means held still from here on.
      if (!touch.long) holdStill(touch);
    }
    return;
  }
  const cell = cellOf(event);
  if (lastMove && lastMove.column === cell.column && lastMove.row === cell.row) return;
  lastMove = cell;
  sendPointer(2, 0, cell);
}

function buttonOf(event) {
  return event.button === 1 || event.button === 2 ? event.button : 0;
}

export function setUpInput() {
  setUpKeyRow();
  setUpPointer();
  document.addEventListener('keydown', onKeyDown);
}

function setUpPointer() {
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerUp);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
}
