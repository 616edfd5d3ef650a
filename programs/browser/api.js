// Calls into the module for the page that are safe at any time, also while a
// program waits. (Emscripten's ccall and cwrap take any call made while an
// Asyncify program is suspended for part of that program's asynchronous
// call: they must not be used for these.) Strings go in through the heap.
(function () {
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
  Module['kesimoKey'] = function (keyName) {
    withString(String(keyName), function (p) { _kesimo_key(p); });
  };
  Module['kesimoKeyUsed'] = function (keyName) {
    return withString(String(keyName), function (p) { return _kesimo_key_used(p) === 1; });
  };
  Module['kesimoPointer'] = function (kind, button, column, row) {
    _kesimo_pointer(kind | 0, button | 0, column | 0, row | 0);
  };
  // 80 * 25 cells of 4 numbers: code point, width, foreground, background.
  Module['kesimoScreenCells'] = function () {
    var start = _kesimo_screen_cells() >> 2;
    return HEAPU32.subarray(start, start + 80 * 25 * 4);
  };
  Module['kesimoScreenText'] = function () { return UTF8ToString(_kesimo_screen_text()); };
  Module['kesimoCursor'] = function () {
    return { row: _kesimo_cursor_row(), column: _kesimo_cursor_column(), visible: _kesimo_cursor_visible() === 1 };
  };
  Module['kesimoPalette'] = function () {
    var start = _kesimo_palette() >> 2;
    return Array.prototype.slice.call(HEAPU32.subarray(start, start + 16));
  };
  Module['kesimoCalibration'] = function () { return _kesimo_calibration(); };
  Module['kesimoImportCollection'] = function (uploadedPath, originalName) {
    return JSON.parse(withStrings(String(uploadedPath), String(originalName), function (a, b) {
      return UTF8ToString(_kesimo_import_collection(a, b));
    }));
  };
  Module['kesimoListOwnCollections'] = function () {
    return JSON.parse(UTF8ToString(_kesimo_list_own_collections()));
  };
  Module['kesimoRemoveCollection'] = function (name) {
    return withString(String(name), function (p) { return _kesimo_remove_collection(p) === 1; });
  };
  Module['kesimoReplaceCollection'] = function (from, to) {
    return withStrings(String(from), String(to), function (a, b) { return _kesimo_replace_collection(a, b) === 1; });
  };
  Module['kesimoCheckSettings'] = function (uploadedPath) {
    return JSON.parse(withString(String(uploadedPath), function (p) { return UTF8ToString(_kesimo_check_settings(p)); }));
  };
  Module['kesimoLongPressMs'] = function () { return _kesimo_long_press_ms(); };
  // The collection editor and shared links (editor.cpp).
  Module['kesimoMeasureText'] = function (text) {
    return JSON.parse(withString(String(text), function (p) { return UTF8ToString(_kesimo_measure_text(p)); }));
  };
  Module['kesimoConvertCollection'] = function (inPath, outPath) {
    return JSON.parse(withStrings(String(inPath), String(outPath), function (a, b) {
      return UTF8ToString(_kesimo_convert_collection(a, b));
    }));
  };
  Module['kesimoReadCollection'] = function (path) {
    return JSON.parse(withString(String(path), function (p) { return UTF8ToString(_kesimo_read_collection(p)); }));
  };
  Module['kesimoListSamples'] = function (folder) {
    return JSON.parse(withString(String(folder), function (p) { return UTF8ToString(_kesimo_list_samples(p)); }));
  };
  // Teachers' files (question_files.cpp): questions from a file at path or
  // from a pasted text into collections of 25 for the editor, a collection
  // as spreadsheet rows, the template, a collection's worksheet.
  function withThree(a, b, c, call) {
    return withStrings(a, b, function (pa, pb) {
      return withString(c, function (pc) { return call(pa, pb, pc); });
    });
  }
  Module['kesimoImportQuestions'] = function (path, name, title, most) {
    return JSON.parse(withThree(String(path), String(name || ''), String(title || ''), function (a, b, c) {
      return UTF8ToString(_kesimo_import_questions(a, b, c, most | 0));
    }));
  };
  Module['kesimoImportText'] = function (text, name, title, most) {
    return JSON.parse(withThree(String(text), String(name || ''), String(title || ''), function (a, b, c) {
      return UTF8ToString(_kesimo_import_text(a, b, c, most | 0));
    }));
  };
  Module['kesimoExportRows'] = function (path, tabs) {
    return JSON.parse(withString(String(path), function (p) { return UTF8ToString(_kesimo_export_rows(p, tabs ? 1 : 0)); }));
  };
  Module['kesimoSpreadsheetTemplate'] = function (tabs) {
    return JSON.parse(UTF8ToString(_kesimo_spreadsheet_template(tabs ? 1 : 0)));
  };
  Module['kesimoWorksheet'] = function (path) {
    return JSON.parse(withString(String(path), function (p) { return UTF8ToString(_kesimo_worksheet(p)); }));
  };
  // The question screen of a record (question and three choices) as the
  // game draws it with these options: cells as kesimoScreenCells gives them.
  Module['kesimoPreviewQuestion'] = function (lines, commandTail) {
    return withStrings(lines.map(String).join('\n'), String(commandTail), function (a, b) {
      var start = _kesimo_preview_question(a, b) >> 2;
      return HEAPU32.slice(start, start + 80 * 25 * 4);
    });
  };
})();
