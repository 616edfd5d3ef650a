// The KESIMO page: starts the module (kesimo.js, createKesimo), keeps the
// play folder in the browser's storage, paints the module's 80 x 25 cells on
// a canvas, and hands keys, pointer and touch events to the programs.
//
// Nothing here runs on a timer while the program waits for input: painting
// is one animation frame per screen change, the live region is brought up
// to date at most once a second after a change, and the only other timer is
// the timers of a touch: its becoming a right press while it is held still,
// and the click of a tap.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const FONT = '"Noto Sans Mono CJK JP", "IPAGothic", "MS Gothic", "Osaka-Mono", monospace';
  // A touch held still this long becomes the right press (a shorter one is
  // a tap, a left click); the programs then time their long press from it.
  const HOLD_STILL_MS = 300;
  const TAP_SETTLE_MS = 60;
  const TAP_HOLD_MS = 100;
  const LIVE_INTERVAL_MS = 1000;
  const MAX_UPLOAD_BYTES = 1 << 20;
  const PLAY = '/play';
  const SAMPLES = '/samples';
  const store = {
    get(key) { try { return window.localStorage.getItem('kesimo.' + key); } catch (e) { return null; } },
    set(key, value) { try { window.localStorage.setItem('kesimo.' + key, value); } catch (e) { /* private mode */ } },
  };

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const ctx = canvas.getContext('2d', { alpha: false });

  // kesimo.html, the page in one file, carries the module's files in itself
  // (page/single-file/embedded-files.js); the hosted page has none of this.
  const singleFile = window.kesimoSingleFile || null;

  let mod = null;          // the module, once created
  let running = false;     // a program runs (keys and pointer go to it)
  let exitCode = null;
  let storeCalibration = false;

  // ---- Files -----------------------------------------------------------

  function syncfs(populate) {
    return new Promise((resolve, reject) => mod.FS.syncfs(populate, (err) => (err ? reject(err) : resolve())));
  }

  let saving = null;
  let saveAgain = false;
  // Saves the play folder to IndexedDB; calls while a save runs make one
  // more save after it.
  function saveFiles() {
    if (!mod) return Promise.resolve();
    if (saving) { saveAgain = true; return saving; }
    saving = (async () => {
      do {
        saveAgain = false;
        try { await syncfs(false); } catch (err) { console.warn('KESIMO: saving the play folder failed', err); }
      } while (saveAgain);
      saving = null;
    })();
    return saving;
  }

  function exists(path) {
    try { mod.FS.stat(path); return true; } catch (e) { return false; }
  }

  function copyTree(from, to) {
    const FS = mod.FS;
    for (const name of FS.readdir(from)) {
      if (name === '.' || name === '..') continue;
      const a = from + '/' + name;
      const b = to + '/' + name;
      if (FS.isDir(FS.stat(a).mode)) {
        if (!exists(b)) FS.mkdir(b);
        copyTree(a, b);
      } else {
        FS.writeFile(b, FS.readFile(a));
      }
    }
  }

  function emptyTree(dir) {
    const FS = mod.FS;
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) { emptyTree(path); FS.rmdir(path); } else { FS.unlink(path); }
    }
  }

  async function preparePlayFolder() {
    const FS = mod.FS;
    FS.mkdir(PLAY);
    FS.mount(mod.IDBFS, {}, PLAY);
    try { await syncfs(true); } catch (err) { console.warn('KESIMO: reading the saved play folder failed', err); }
    if (!exists(PLAY + '/VEX.DAT') && exists(SAMPLES)) {
      copyTree(SAMPLES, PLAY);
      await saveFiles();
    }
    FS.chdir(PLAY);
  }

  async function restoreSamples() {
    if (!window.confirm('あそびの フォルダを はじめの ようすに もどします。じぶんの もんだいと KESMO.CFG も きえます。よいですか？')) return;
    emptyTree(PLAY);
    copyTree(SAMPLES, PLAY);
    await saveFiles();
    window.location.reload();
  }

  // ---- Options ---------------------------------------------------------

  const MODE_OPTION = { keyboard: '', mouse: '/T', touch: '/M' };

  function defaultMode() {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'keyboard';
  }

  function rememberedChoice() {
    const mode = MODE_OPTION[store.get('mode')] !== undefined ? store.get('mode') : defaultMode();
    return { mode, O: store.get('O') === '1', F: store.get('F') === '1' };
  }

  function choiceArgs(choice) {
    return [MODE_OPTION[choice.mode], choice.O ? '/O' : '', choice.F ? '/F' : ''].filter(Boolean).join(' ');
  }

  // The command tail: ?args=... as given, otherwise the remembered choice;
  // with the remembered calibration unless the words name one.
  function commandTail() {
    const given = new URLSearchParams(window.location.search).get('args');
    let args = given !== null ? given.trim() : choiceArgs(rememberedChoice());
    const hasCalibration = /(^|[\s,])\/l/i.test(args);
    const calibration = Number(store.get('calibration'));
    if (!hasCalibration && calibration > 0) args = (args + ' /L' + calibration).trim();
    storeCalibration = !hasCalibration;
    return args;
  }

  function setUpStartPanel() {
    const form = $('start');
    const choice = rememberedChoice();
    form.elements.mode.value = choice.mode;
    form.elements.O.checked = choice.O;
    form.elements.F.checked = choice.F;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      store.set('mode', form.elements.mode.value || 'keyboard');
      store.set('O', form.elements.O.checked ? '1' : '0');
      store.set('F', form.elements.F.checked ? '1' : '0');
      const url = new URL(window.location.href);
      url.searchParams.delete('args');
      saveFiles().then(() => window.location.replace(url.href));
    });
  }

  // ---- Screen ----------------------------------------------------------

  let paintQueued = false;
  // The 16 console colours as CSS colours, from the module's palette (ANSI
  // order: black, red, green, brown, blue, magenta, cyan, light grey, then
  // their bright forms).
  let palette = [];
  let cellWidth = 8;   // device pixels
  let cellHeight = 16;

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

  function queuePaint() {
    if (paintQueued) return;
    paintQueued = true;
    window.requestAnimationFrame(paint);
  }

  function paint() {
    paintQueued = false;
    if (!mod) return;
    const cells = mod.kesimoScreenCells();
    const w = cellWidth;
    const h = cellHeight;
    drawCells(ctx, cells, w, h, 1, ROWS);
    const cursor = mod.kesimoCursor();
    if (cursor.visible) {
      const row = Math.min(Math.max(cursor.row, 1), ROWS) - 1;
      const column = Math.min(Math.max(cursor.column, 1), COLUMNS) - 1;
      const i = (row * COLUMNS + column) * 4;
      ctx.fillStyle = palette[cells[i + 2] & 15];
      ctx.fillRect(column * w, row * h + Math.round(h * 0.82), Math.max(1, cells[i + 1]) * w, Math.max(2, Math.round(h / 9)));
    }
    updateLiveRegion();
  }

  // Cells (4 numbers each, as the module gives them) of rows first..last
  // drawn with the console's font and palette, w x h device pixels a cell,
  // the first row at the top of the context.
  function drawCells(context, cells, w, h, first, last) {
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.font = Math.floor(h * 0.92) + 'px ' + FONT;
    for (let r = first - 1; r < last; r++) {
      const y = (r - first + 1) * h;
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

  // Draws rows first..last of cells on a canvas of its own, its cells as
  // large as the screen's.
  function drawScreenPart(target, cells, first, last) {
    const rows = last - first + 1;
    const ratio = window.devicePixelRatio || 1;
    const cssCell = Math.max(4, cellWidth / ratio);
    target.style.width = cssCell * COLUMNS + 'px';
    target.style.height = cssCell * 2 * rows + 'px';
    target.width = cellWidth * COLUMNS;
    target.height = cellHeight * rows;
    drawCells(target.getContext('2d', { alpha: false }), cells, cellWidth, cellHeight, first, last);
  }

  function screenText() {
    return mod ? mod.kesimoScreenText() : '';
  }

  function screenRows() {
    const rows = screenText().split('\n');
    while (rows.length < ROWS) rows.push('');
    return rows.slice(0, ROWS);
  }

  // ---- What is said: the live region and speech -----------------------

  // The screen's texts as a player needs them, in screen order: each row's
  // words without the wood's trees and the frames' lines at their ends, then
  // the highlighted texts (the chooser's name under the cursor, the pad's
  // button) where they differ from their row. All of it is the programs' own
  // text as it stands on the screen.
  const FRAME_CHARS = new Set([...'森木■｜|―─━┃│┌┐└┘├┤┬┴┼・◆◇%:=~_＝']);
  // The wood: its tiles, drawn in green (yellow where the walk went), are
  // blanks between the texts.
  const TILE_CHARS = new Set([...'森木■─│┌┐└┘┼']);
  const TILE_COLOURS = new Set([2, 3]);
  const ONLY_ARROWS = /^[←↑→↓ ]+$/u;
  const LIVE_BATCHES = 20;

  function cleanText(text) {
    const words = [];
    for (const word of text.split(/[\s\u3000]+/u)) {
      const chars = [...word];
      let a = 0;
      let b = chars.length;
      while (a < b && FRAME_CHARS.has(chars[a])) a++;
      while (b > a && FRAME_CHARS.has(chars[b - 1])) b--;
      if (b > a) words.push(chars.slice(a, b).join(''));
    }
    return words.join(' ');
  }

  function screenTexts() {
    const cells = mod.kesimoScreenCells();
    const texts = [];
    for (let r = 0; r < ROWS; r++) {
      let row = '';
      const highlights = [];
      let run = '';
      for (let c = 0; c < COLUMNS; c++) {
        const i = (r * COLUMNS + c) * 4;
        if (cells[i + 1] === 0) continue;  // the second column of a wide character
        let ch = cells[i] === 0 ? ' ' : String.fromCodePoint(cells[i]);
        if (TILE_CHARS.has(ch) && TILE_COLOURS.has(cells[i + 2] & 15)) ch = ' ';
        row += ch;
        if ((cells[i + 3] & 15) !== 0) {
          run += ch;
        } else if (run) {
          highlights.push(run);
          run = '';
        }
      }
      if (run) highlights.push(run);
      // Arrows alone are the lanes' and choices' signs, said with their row.
      const text = cleanText(row);
      if (text && !ONLY_ARROWS.test(text)) texts.push(text);
      for (const h of highlights) {
        const lit = cleanText(h);
        if (lit && lit !== text && !ONLY_ARROWS.test(lit)) texts.push(lit);
      }
    }
    return texts;
  }

  // A text is new when the screen before did not show it (as many times): a
  // text that only moved, as the course scrolls, is not said again.
  let shownTexts = new Map();
  let pendingTexts = [];
  let liveShown = 0;
  let liveTimer = 0;
  let lastSaid = [];

  function noteNewTexts() {
    const before = shownTexts;
    const now = new Map();
    for (const text of screenTexts()) {
      now.set(text, (now.get(text) || 0) + 1);
      const left = before.get(text) || 0;
      if (left > 0) before.set(text, left - 1); else pendingTexts.push(text);
    }
    shownTexts = now;
  }

  function updateLiveRegion() {
    if (!mod) return;
    noteNewTexts();
    flushLiveRegion();
  }

  // Says the new texts, at most once a second, as one addition to the live
  // region (which keeps the last few) and to speech.
  function flushLiveRegion() {
    if (liveTimer || pendingTexts.length === 0) return;
    const wait = liveShown + LIVE_INTERVAL_MS - performance.now();
    if (wait > 0) { liveTimer = window.setTimeout(() => { liveTimer = 0; flushLiveRegion(); }, wait); return; }
    liveShown = performance.now();
    const texts = pendingTexts;
    pendingTexts = [];
    const live = $('live');
    const batch = document.createElement('div');
    for (const text of texts) {
      const line = document.createElement('p');
      line.textContent = text;
      batch.appendChild(line);
    }
    live.appendChild(batch);
    while (live.childElementCount > LIVE_BATCHES) live.firstElementChild.remove();
    lastSaid = texts;
    speak(texts);
  }

  // Speech ("よみあげ"): the same texts in the browser's Japanese voice, for
  // children who cannot read yet. Off unless switched on (remembered).
  const speech = { on: false, voice: null };

  function japaneseVoice() {
    try {
      return window.speechSynthesis.getVoices().find((v) => /^ja([-_]|$)/i.test(v.lang)) || null;
    } catch (e) { return null; }
  }

  function speak(texts) {
    if (!speech.on || !speech.voice || texts.length === 0) return;
    for (const text of texts) {
      const utterance = new window.SpeechSynthesisUtterance(text);
      utterance.lang = 'ja-JP';
      utterance.voice = speech.voice;
      window.speechSynthesis.speak(utterance);
    }
  }

  function speakAgain() {
    if (!speech.on || !speech.voice) return;
    window.speechSynthesis.cancel();
    speak(lastSaid);
  }

  function setUpSpeech() {
    const box = $('speech');
    const note = $('speech-note');
    const again = document.querySelectorAll('.speak-again');
    for (const button of again) button.addEventListener('click', speakAgain);
    const show = () => {
      speech.on = box.checked && !box.disabled;
      for (const button of again) button.hidden = !speech.on;
    };
    if (!('speechSynthesis' in window) || !window.SpeechSynthesisUtterance) {
      box.disabled = true;
      note.textContent = 'この ブラウザには よみあげが ありません。';
      show();
      return;
    }
    box.checked = store.get('speech') === '1';
    const findVoice = () => {
      speech.voice = japaneseVoice();
      box.disabled = !speech.voice;
      note.textContent = speech.voice ? '' : 'この ブラウザには にほんごの こえが ありません。';
      show();
    };
    findVoice();
    // Browsers load their voices after the page.
    try { window.speechSynthesis.addEventListener('voiceschanged', findVoice); } catch (e) { /* no such event */ }
    box.addEventListener('change', () => {
      store.set('speech', box.checked ? '1' : '0');
      show();
      if (speech.on) speak(lastSaid);
    });
  }

  // ---- Keys ------------------------------------------------------------

  const keyUse = new Map();
  function keyUsed(name) {
    let used = keyUse.get(name);
    if (used === undefined) {
      used = mod.kesimoKeyUsed(name) === true;
      keyUse.set(name, used);
    }
    return used;
  }

  function sendKey(name) {
    if (!running) return;
    mod.kesimoKey(name);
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
    if (!running || event.isComposing || event.ctrlKey || event.altKey || event.metaKey) return;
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
    if (!running) return;
    mod.kesimoPointer(kind, button, cell.column, cell.row);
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
    try { return mod.kesimoLongPressMs(); } catch (e) { return 1500; }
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
    try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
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

  function setUpPointer() {
    canvas.addEventListener('pointerdown', onPointerDown);
    canvas.addEventListener('pointerup', onPointerUp);
    canvas.addEventListener('pointercancel', onPointerUp);
    canvas.addEventListener('pointermove', onPointerMove);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // ---- Printing --------------------------------------------------------

  // A character the console shows in one column: ASCII and the half-width
  // katakana; every other character came from a double-byte code.
  function isNarrow(ch) {
    const code = ch.codePointAt(0);
    return (code >= 0x20 && code <= 0x7e) || (code >= 0xff61 && code <= 0xff9f);
  }

  function printPage(text) {
    const sheet = $('print');
    sheet.textContent = '';
    const lines = String(text).split('\n');
    while (lines.length < 48) lines.push('');
    for (const lineText of lines.slice(0, 48)) {
      const line = document.createElement('div');
      line.className = 'line';
      let columns = 0;
      for (const ch of lineText) {
        const narrow = isNarrow(ch);
        if (columns + (narrow ? 1 : 2) > 74) break;
        columns += narrow ? 1 : 2;
        const span = document.createElement('span');
        if (!narrow) span.className = 'w';
        span.textContent = ch;
        line.appendChild(span);
      }
      if (!line.firstChild) line.textContent = ' ';
      sheet.appendChild(line);
    }
    // The dialog opens after this call, so the program goes on first.
    window.setTimeout(() => window.print(), 0);
  }

  // ---- Own collections and KESMO.CFG -----------------------------------

  function readUpload(input) {
    const file = input.files && input.files[0];
    input.value = '';
    if (!file) return Promise.resolve(null);
    if (file.size > MAX_UPLOAD_BYTES) return Promise.reject(new Error('too-large'));
    return file.arrayBuffer().then((buffer) => ({ name: file.name, bytes: new Uint8Array(buffer) }));
  }

  // The removal question names the file and, when it has one, its title.
  function removalQuestion(entry) {
    return (entry.title ? '「' + entry.title + '」(' + entry.name + ')' : entry.name) + ' を けしますか？';
  }

  // After an upload whose name another collection had: the page offers to
  // put the new one in its place instead.
  function offerReplacing(answer) {
    const result = $('import-result');
    const replace = document.createElement('button');
    replace.type = 'button';
    replace.id = 'import-replace';
    replace.textContent = answer.taken + ' を これで おきかえる';
    replace.addEventListener('click', () => {
      if (!window.confirm('まえの ' + answer.taken + ' は きえます。よいですか？')) return;
      const done = mod.kesimoReplaceCollection(answer.name, answer.taken);
      replace.remove();
      result.textContent = done ? answer.taken + ' を あたらしい もんだいで おきかえました。' : answer.taken + ' を おきかえられませんでした。';
      saveFiles();
      showOwnCollections();
    });
    result.append(' ', replace);
  }

  // Further buttons of an own collection's entry (the editor's).
  const ownItemDecorations = [];

  function showOwnCollections() {
    const list = $('own');
    list.textContent = '';
    let entries = [];
    try { entries = mod.kesimoListOwnCollections(); } catch (e) { entries = []; }
    if (!Array.isArray(entries)) entries = [];
    for (const entry of entries) {
      const item = document.createElement('li');
      item.textContent = (entry.title ? entry.title + ' ' : '') + '(' + entry.name + ') ';
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'けす';
      remove.addEventListener('click', () => {
        if (!window.confirm(removalQuestion(entry))) return;
        mod.kesimoRemoveCollection(entry.name);
        saveFiles();
        showOwnCollections();
      });
      item.appendChild(remove);
      for (const decorate of ownItemDecorations) decorate(item, entry);
      list.appendChild(item);
    }
  }

  // The findings of the module's check of a collection, one item each.
  function listFindings(list, findings) {
    list.textContent = '';
    for (const finding of findings || []) {
      const item = document.createElement('li');
      item.textContent = (finding.line ? finding.line + '行目: ' : '') + (finding.severity ? finding.severity + ': ' : '') + finding.text;
      list.appendChild(item);
    }
  }

  async function importCollection(input) {
    const result = $('import-result');
    const findings = $('findings');
    findings.textContent = '';
    let upload;
    try { upload = await readUpload(input); } catch (e) { result.textContent = 'ファイルが おおきすぎます (1 MB まで)。'; return; }
    if (!upload) return;
    const temp = '/tmp/kesimo-upload';
    mod.FS.writeFile(temp, upload.bytes);
    let answer;
    try {
      answer = mod.kesimoImportCollection(temp, upload.name);
    } catch (e) {
      answer = { ok: false, findings: [{ text: String(e) }] };
    }
    try { mod.FS.unlink(temp); } catch (e) { /* already gone */ }
    result.textContent = answer.ok
      ? '「' + upload.name + '」を ' + answer.name + ' として いれました。' +
        (answer.taken ? answer.taken + ' は もう あるので、べつの なまえに しました。' : '') +
        '問題を変える (Tab) の ジャンル「じぶんの もんだい」に あります。'
      : '「' + upload.name + '」は いれられません。なおして から もういちど どうぞ。';
    if (answer.ok && answer.taken) offerReplacing(answer);
    listFindings(findings, answer.findings);
    saveFiles();
    showOwnCollections();
  }

  function downloadSettings() {
    const path = PLAY + '/KESMO.CFG';
    if (!exists(path)) { $('file-result').textContent = 'KESMO.CFG は まだ ありません (ゲームが はじまると つくられます)。'; return; }
    const url = URL.createObjectURL(new Blob([mod.FS.readFile(path)], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'KESMO.CFG';
    document.body.appendChild(link);
    link.click();
    link.remove();
    window.setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // An uploaded KESMO.CFG is checked by the game's reading of the file; the
  // one in the play folder is replaced only by a sound one.
  async function uploadSettings(input) {
    const findings = $('cfg-findings');
    findings.textContent = '';
    let upload;
    try { upload = await readUpload(input); } catch (e) { $('file-result').textContent = 'ファイルが おおきすぎます。'; return; }
    if (!upload) return;
    const temp = '/tmp/kesimo-settings';
    mod.FS.writeFile(temp, upload.bytes);
    let answer;
    try { answer = mod.kesimoCheckSettings(temp); } catch (e) { answer = { ok: false, findings: [{ line: 0, text: String(e) }] }; }
    try { mod.FS.unlink(temp); } catch (e) { /* already gone */ }
    if (!answer.ok) {
      $('file-result').textContent = '「' + upload.name + '」は KESMO.CFG に できません。いまの KESMO.CFG は そのままです。';
      listFindings(findings, answer.findings);
      return;
    }
    await saveFiles();
    $('file-result').textContent = 'KESMO.CFG を いれました。はじめから よみこみます…';
    window.location.reload();
  }

  function setUpFileControls() {
    const importFile = $('import-file');
    $('import').addEventListener('click', () => importFile.click());
    importFile.addEventListener('change', () => importCollection(importFile));
    const cfgFile = $('cfg-file');
    $('cfg-download').addEventListener('click', downloadSettings);
    $('cfg-upload').addEventListener('click', () => cfgFile.click());
    cfgFile.addEventListener('change', () => uploadSettings(cfgFile));
    $('restore').addEventListener('click', restoreSamples);
    $('again').addEventListener('click', () => window.location.reload());
    // A control of the panel clicked with the pointer gives the focus back
    // once used, so the keys go to the game again; one used from the
    // keyboard keeps it (the keyboard goes on through the controls).
    $('panel').addEventListener('click', (event) => {
      if (event.detail === 0) return;
      const control = event.target.closest('button, summary, input');
      if (control && control.type !== 'file') control.blur();
    });
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') saveFiles(); });
    window.addEventListener('pagehide', () => saveFiles());
  }

  // ---- Offline ---------------------------------------------------------

  // The offline copy (sw.js). A new build's worker caches its files beside
  // the old ones and takes over once no page of the old build is open, so a
  // page is always served from one build. The page in one file has no worker
  // beside it (and needs none: it is its own offline copy).
  function registerServiceWorker() {
    if (singleFile || !('serviceWorker' in navigator) || window.location.protocol === 'file:') return Promise.resolve(false);
    // Each visit asks the server for a new build (offline the question just fails).
    return navigator.serviceWorker.register('sw.js')
      .then((registration) => { registration.update().catch(() => {}); return navigator.serviceWorker.ready; })
      .then(() => true)
      .catch((err) => { console.warn('KESIMO: no offline copy', err); return false; });
  }

  // ---- Start -----------------------------------------------------------

  const host = {
    screenDirty() {
      if (storeCalibration) {
        const n = mod ? mod.kesimoCalibration() : 0;
        if (n > 0) { store.set('calibration', String(n)); storeCalibration = false; }
      }
      queuePaint();
    },
    printPage,
    syncFiles() { saveFiles(); },
    programEnded(code) { exitCode = code; },
  };

  let offline = Promise.resolve(false);
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });

  window.kesimo = {
    screenRows,
    cursor() {
      const c = mod ? mod.kesimoCursor() : { row: 1, column: 1 };
      return { row: c.row, column: c.column };
    },
    ready: () => ready,
    saved: () => saving || Promise.resolve(),
    offlineReady: () => offline,
    exitCode: () => exitCode,
    args: '',
    get module() { return mod; },
    // For the page's other parts (editor.js, share.js).
    saveFiles,
    showOwnCollections,
    listFindings,
    decorateOwnCollections(decorate) { ownItemDecorations.push(decorate); if (mod) showOwnCollections(); },
    drawScreenPart,
  };

  async function start() {
    setUpSpeech();
    setUpStartPanel();
    setUpKeyRow();
    setUpPointer();
    setUpFileControls();
    document.addEventListener('keydown', onKeyDown);
    new ResizeObserver(fitCanvas).observe($('screen-box'));
    mod = await window.createKesimo(Object.assign({ kesimoHost: host }, singleFile ? await singleFile.moduleOptions() : {}));
    palette = mod.kesimoPalette().map((rgb) => '#' + (rgb >>> 0).toString(16).padStart(6, '0'));
    await preparePlayFolder();
    fitCanvas();
    offline = registerServiceWorker();
    showOwnCollections();
    const args = commandTail();
    window.kesimo.args = args;
    running = true;
    resolveReady(args);
    const run = mod.ccall('kesimo_run_game', 'number', ['string'], [args], { async: true });
    exitCode = await run;
    running = false;
    queuePaint();
    await saveFiles();
    $('ended').hidden = false;
  }

  start().catch((err) => {
    console.error('KESIMO:', err);
    document.title = 'KESIMO: ' + err;
  });
})();
