// The KESIMO page: starts the module (kesimo.js, createKesimo), keeps the
// play folder in the browser's storage, paints the module's 80 x 25 cells on
// a canvas, and hands keys, pointer and touch events to the programs.
//
// Nothing here runs on a timer while the program waits for input: painting
// is one animation frame per screen change, the live region is brought up
// to date at most once a second after a change, and the only other timer is
// the timers of a touch: its long press while it is held, and the click of
// a tap.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const FONT = '"Noto Sans Mono CJK JP", "IPAGothic", "MS Gothic", "Osaka-Mono", monospace';
  const LONG_PRESS_MS = 1500;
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
  // (web/single-file/embedded-files.js); the hosted page has none of this.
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

  // The live region: 25 lines; only the lines that changed are replaced, at
  // most once a second, so a screen reader reads what is new.
  const liveLines = [];
  let liveShown = 0;
  let liveTimer = 0;
  function setUpLiveRegion() {
    const live = $('live');
    for (let r = 0; r < ROWS; r++) {
      const line = document.createElement('div');
      live.appendChild(line);
      liveLines.push(line);
    }
  }
  function updateLiveRegion() {
    if (liveTimer) return;
    const wait = liveShown + LIVE_INTERVAL_MS - performance.now();
    if (wait > 0) { liveTimer = window.setTimeout(() => { liveTimer = 0; updateLiveRegion(); }, wait); return; }
    liveShown = performance.now();
    const rows = screenRows();
    for (let r = 0; r < ROWS; r++) {
      const text = rows[r].replace(/[\s\u3000]+$/u, '');
      if (liveLines[r].textContent !== text) liveLines[r].textContent = text;
    }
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

  function onKeyDown(event) {
    if (!running || event.isComposing || event.ctrlKey || event.altKey || event.metaKey) return;
    if (isTextField(event.target)) return;
    if (!keyUsed(event.key)) return;
    event.preventDefault();
    sendKey(event.key);
  }

  function setUpKeyRow() {
    for (const button of document.querySelectorAll('#keys button')) {
      // The on-screen keys never take the focus (the keyboard stays with the game).
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => sendKey(button.dataset.key));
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

  // A touch: a tap is a left click at the touched cell; held for
  // LONG_PRESS_MS it becomes a right press, released when the touch ends.
  const touches = new Map();
  let lastMove = null;

  function onPointerDown(event) {
    event.preventDefault();
    const cell = cellOf(event);
    if (event.pointerType === 'touch') {
      // The finger's cell is where the pointer is (as a mouse would hover
      // there first); the click comes when the touch ends.
      sendPointer(2, 0, cell);
      const touch = { cell, long: false, timer: 0, movedAt: performance.now() };
      touch.timer = window.setTimeout(() => {
        touch.timer = 0;
        touch.long = true;
        sendPointer(0, 2, touch.cell);
      }, LONG_PRESS_MS);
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
        sendPointer(2, touch.long ? 2 : 0, cell);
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
        if (!window.confirm('「' + (entry.title || entry.name) + '」を けしますか？')) return;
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
      ? '「' + upload.name + '」を ' + answer.name + ' として いれました。問題を変える (Tab) の ジャンル「じぶんの もんだい」に あります。'
      : '「' + upload.name + '」は いれられません。なおして から もういちど どうぞ。';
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

  async function uploadSettings(input) {
    let upload;
    try { upload = await readUpload(input); } catch (e) { $('file-result').textContent = 'ファイルが おおきすぎます。'; return; }
    if (!upload) return;
    mod.FS.writeFile(PLAY + '/KESMO.CFG', upload.bytes);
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
    // A control of the panel gives the focus back once used, so the keys go
    // to the game again.
    $('panel').addEventListener('click', (event) => {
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
    setUpLiveRegion();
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
