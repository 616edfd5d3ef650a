// The module's operations for the page, by what the page wants: keys and
// pointer, the screen's cells, the play folder kept in the browser's
// storage, own collections stored, taken and named, the editor's measures
// and limits, the printed sheet. The page knows no path of the module's
// file system: where the play folder, the samples and the own genre live is
// this file's and the C++ side's business.
//
// These calls are safe at any time, also while a program waits.
// (Emscripten's ccall and cwrap take any call made while an Asyncify program
// is suspended for part of that program's asynchronous call: they must not
// be used for these.) Strings and bytes go in through the heap.
(function () {
  var PLAY = '/play';
  var SAMPLES = '/samples';

  function withString(text, call) {
    var size = lengthBytesUTF8(text) + 1;
    var pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    try {
      return call(pointer);
    } finally {
      _free(pointer);
    }
  }
  function withStrings(a, b, call) {
    return withString(a, function (pa) {
      return withString(b, function (pb) { return call(pa, pb); });
    });
  }
  // bytes: a Uint8Array, or a string taken as its UTF-8 text.
  function withBytes(bytes, call) {
    var data = typeof bytes === 'string' ? new TextEncoder().encode(bytes) : bytes;
    var pointer = _malloc(Math.max(1, data.length));
    HEAPU8.set(data, pointer);
    try {
      return call(pointer, data.length);
    } finally {
      _free(pointer);
    }
  }
  function json(pointer) { return JSON.parse(UTF8ToString(pointer)); }
  // The bytes the module kept for the page last (kesimo_last_bytes).
  function keptBytes() {
    var start = _kesimo_last_bytes();
    return HEAPU8.slice(start, start + _kesimo_last_bytes_length());
  }
  function exists(path) {
    try { FS.stat(path); return true; } catch (e) { return false; }
  }
  function copyTree(from, to) {
    FS.readdir(from).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var a = from + '/' + name;
      var b = to + '/' + name;
      if (FS.isDir(FS.stat(a).mode)) {
        if (!exists(b)) FS.mkdir(b);
        copyTree(a, b);
      } else {
        FS.writeFile(b, FS.readFile(a));
      }
    });
  }
  function emptyTree(dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) { emptyTree(path); FS.rmdir(path); } else { FS.unlink(path); }
    });
  }
  var api = {};

  // ---- the programs and their screen
  api.runGame = function (commandTail) {
    return ccall('kesimo_run_game', 'number', ['string'], [String(commandTail)], { async: true });
  };
  api.key = function (keyName) {
    withString(String(keyName), function (p) { _kesimo_key(p); });
  };
  api.keyUsed = function (keyName) {
    return withString(String(keyName), function (p) { return _kesimo_key_used(p) === 1; });
  };
  api.pointer = function (kind, button, column, row) {
    _kesimo_pointer(kind | 0, button | 0, column | 0, row | 0);
  };
  // 80 * 25 cells of 4 numbers: code point, width, foreground, background.
  api.screenCells = function () {
    var start = _kesimo_screen_cells() >> 2;
    return HEAPU32.subarray(start, start + 80 * 25 * 4);
  };
  api.screenText = function () { return UTF8ToString(_kesimo_screen_text()); };
  api.cursor = function () {
    return { row: _kesimo_cursor_row(), column: _kesimo_cursor_column(), visible: _kesimo_cursor_visible() === 1 };
  };
  api.palette = function () {
    var start = _kesimo_palette() >> 2;
    return Array.prototype.slice.call(HEAPU32.subarray(start, start + 16));
  };
  api.calibration = function () { return _kesimo_calibration(); };
  api.longPressMs = function () { return _kesimo_long_press_ms(); };
  // A name with its ASCII letters in capitals, as DOS names are compared
  // ("kuku.vex" and "KUKU.VEX" name one file).
  api.foldCase = function (text) {
    return withString(String(text), function (p) { return UTF8ToString(_kesimo_fold_case(p)); });
  };
  // Whether the program now waits for input alone, with no timer.
  api.waitsQuietly = function () { return Module['kesimoWaitsQuietly'] === true; };
  // The sheet printed last: {columns, lines: [[{text, wide}]]}.
  api.printedSheet = function () { return json(_kesimo_printed_sheet()); };

  // ---- the play folder in the browser's storage (play-storage.js)
  var playStorage = kesimoPlayStorage(FS);
  var folderReady = false;
  // The folder in memory from then on: the samples when nothing of it came
  // from the storage (a first visit, or a storage that failed).
  function settleFolder() {
    if (folderReady) return false;
    folderReady = true;
    FS.chdir(PLAY);
    if (exists(PLAY + '/VEX.DAT') || !exists(SAMPLES)) return false;
    copyTree(SAMPLES, PLAY);
    return true;
  }
  // Reads it; a first visit gets the samples (stored by the next save: the
  // game asks for one at its first wait). Resolves with the failure (null
  // when it was read).
  api.openPlayFolder = function () {
    FS.mkdir(PLAY);
    return playStorage.sync().then(function () { return null; }, function (err) { return err; }).then(function (failure) {
      if (folderReady) return failure || new Error('the play folder is no longer kept');
      settleFolder();
      return failure;
    });
  };
  // Brings it and the storage together (what other pages stored comes in,
  // this page's changes go out); resolves with {pulled}, the number of
  // files other pages had changed; rejects when the storage refuses.
  api.savePlayFolder = function () { return playStorage.sync(); };
  // Writes this page's changes at once, for a page being left (nothing
  // changed: nothing is written); returns whether a write was asked for.
  api.savePlayFolderNow = function () { return playStorage.writeChanges(); };
  // Whether the play folder changed since its last save (then a page being
  // left has something to write), and `listener` called as it becomes so.
  api.playFolderChanged = function () { return playStorage.changed(); };
  api.onPlayFolderChange = function (listener) { playStorage.onChange(listener); };
  // Plays on without the storage: nothing more is read or kept; the folder
  // is set up from the samples if the reading never finished.
  api.stopKeeping = function () {
    playStorage.stop();
    settleFolder();
  };
  // The play folder as a first visit has it: the samples only.
  api.restoreSamples = function () {
    emptyTree(PLAY);
    copyTree(SAMPLES, PLAY);
    return api.savePlayFolder();
  };

  // ---- own collections (JSON answers: {ok, ..., findings: [{line, severity, text}]})
  // Stores a collection (bytes or text) as a new one named after `name` (a
  // file's name or a title), or, with `over`, in the place of that own one.
  api.storeCollection = function (bytes, name, over) {
    return withBytes(bytes, function (p, n) {
      return withStrings(String(name || ''), String(over || ''), function (a, b) { return json(_kesimo_store_collection(p, n, a, b)); });
    });
  };
  // The name `name` gives a collection in the own genre: {name, taken, same}.
  api.ownName = function (bytes, name) {
    return withBytes(bytes, function (p, n) {
      return withString(String(name || ''), function (a) { return json(_kesimo_own_name(p, n, a)); });
    });
  };
  api.listOwnCollections = function () { return json(_kesimo_list_own_collections()); };
  api.removeCollection = function (name) {
    return withString(String(name), function (p) { return _kesimo_remove_collection(p) === 1; });
  };
  api.replaceCollection = function (from, to) {
    return withStrings(String(from), String(to), function (a, b) { return _kesimo_replace_collection(a, b) === 1; });
  };
  // The bytes of an own collection, or null.
  api.ownCollectionBytes = function (name) {
    return withString(String(name), function (p) { return _kesimo_own_collection_bytes(p) === 1 ? keptBytes() : null; });
  };
  // Makes an own collection, or a collection's bytes, the one in use (VEX.DAT).
  api.takeOwnCollection = function (name) {
    return withString(String(name), function (p) { return json(_kesimo_take_own_collection(p)); });
  };
  api.takeCollection = function (bytes) {
    return withBytes(bytes, function (p, n) { return json(_kesimo_take_collection(p, n)); });
  };

  // ---- KESMO.CFG
  api.checkSettings = function (bytes) {
    return withBytes(bytes, function (p, n) { return json(_kesimo_check_settings(p, n)); });
  };
  // Its bytes, or null when the play folder has none yet.
  api.settingsBytes = function () { return _kesimo_settings_bytes() === 1 ? keptBytes() : null; };

  // ---- the collection editor and shared links (editor.cpp)
  api.fieldLimits = function () { return json(_kesimo_field_limits()); };
  // A field's measure: {bytes, refused: [{text, name, control}], separator, headerMark}.
  api.measureText = function (text) {
    return withBytes(String(text), function (p, n) { return json(_kesimo_measure_text(p, n)); });
  };
  // A collection's text converted and checked: {ok, findings, bytes} (bytes
  // the collection file when ok).
  api.convertCollection = function (text) {
    return withBytes(text, function (p, n) {
      var answer = json(_kesimo_convert_collection(p, n));
      answer.bytes = answer.ok ? keptBytes() : null;
      return answer;
    });
  };
  api.readCollection = function (bytes) {
    return withBytes(bytes, function (p, n) { return json(_kesimo_read_collection(p, n)); });
  };
  // The sample collections: [{id, genre, name, title}]; readSample(id).
  api.listSamples = function () {
    return withString(SAMPLES, function (p) { return json(_kesimo_list_samples(p)); }).map(function (s) {
      return { id: s.path, genre: s.genre, name: s.name, title: s.title };
    });
  };
  api.readSample = function (id) {
    return withString(String(id), function (p) { return json(_kesimo_read_sample(p)); });
  };
  // The question screen of a record (question and three choices) as the
  // game draws it with these options: cells as screenCells gives them.
  api.previewQuestion = function (lines, commandTail) {
    return withBytes(lines.map(String).join('\n'), function (p, n) {
      return withString(String(commandTail), function (b) {
        var start = _kesimo_preview_question(p, n, b) >> 2;
        return HEAPU32.slice(start, start + 80 * 25 * 4);
      });
    });
  };

  // ---- teachers' files (question_files.cpp): questions from a file (its
  // bytes) or from a pasted text into collections of 25 for the editor, a
  // collection (a sample's id) as spreadsheet rows, the template, a
  // collection's worksheet.
  function withThree(a, b, c, call) {
    return withStrings(a, b, function (pa, pb) {
      return withString(c, function (pc) { return call(pa, pb, pc); });
    });
  }
  api.importQuestions = function (bytes, name, title, most) {
    var path = '/tmp/kesimo-questions';
    FS.writeFile(path, bytes);
    try {
      return json(withThree(path, String(name || ''), String(title || ''), function (a, b, c) {
        return _kesimo_import_questions(a, b, c, most | 0);
      }));
    } finally {
      FS.unlink(path);
    }
  };
  api.importText = function (text, name, title, most) {
    return json(withThree(String(text), String(name || ''), String(title || ''), function (a, b, c) {
      return _kesimo_import_text(a, b, c, most | 0);
    }));
  };
  api.exportRows = function (id, tabs) {
    return withString(String(id), function (p) { return json(_kesimo_export_rows(p, tabs ? 1 : 0)); });
  };
  // A collection file (its bytes, as the editor converted it) as spreadsheet rows.
  api.collectionRows = function (bytes, tabs) {
    var path = '/tmp/kesimo-rows';
    FS.writeFile(path, bytes);
    try {
      return api.exportRows(path, tabs);
    } finally {
      FS.unlink(path);
    }
  };
  api.spreadsheetTemplate = function (tabs) { return json(_kesimo_spreadsheet_template(tabs ? 1 : 0)); };
  api.worksheet = function (id) {
    return withString(String(id), function (p) { return json(_kesimo_worksheet(p)); });
  };

  // ---- the player's record (record.cpp)
  // The questions got wrong ([{step, texts: [question, 3 choices], answer}])
  // stored as the own collection "まちがい": {ok, name, findings}.
  api.storeQuestionsGotWrong = function (questions) {
    var lines = [];
    questions.forEach(function (q) {
      lines.push(String(q.step));
      q.texts.forEach(function (t) { lines.push(String(t).replace(/[\r\n]/g, ' ')); });
      lines.push(String(q.answer));
    });
    return withString(lines.join('\n'), function (p) { return json(_kesimo_store_questions_got_wrong(p)); });
  };
  // A result card's code: {ok, code} or {ok: false, problem}. date: {year, month, day}.
  api.cardCode = function (name, title, right, asked, goal, date) {
    return withStrings(String(name), String(title), function (a, b) {
      return json(_kesimo_card_code(a, b, right | 0, asked | 0, goal ? 1 : 0, date.year | 0, date.month | 0, date.day | 0));
    });
  };
  // What a card's code says ({ok, code, name, title, right, asked, goal,
  // date: "YYYY-MM-DD"}), or {ok: false} for no card's code.
  api.readCardCode = function (code) {
    return withString(String(code), function (p) { return json(_kesimo_read_card_code(p)); });
  };

  Module['kesimo'] = api;
})();
