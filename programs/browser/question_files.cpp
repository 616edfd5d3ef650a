// The module's functions for teachers' files: questions kept elsewhere
// (spreadsheet rows, Aiken, GIFT, or a collection's text) read into
// collections for the editor, a collection as spreadsheet rows, the template
// to fill in, and a collection's worksheet as lines for the print dialog.
// The reading and the layout are the collection layer's (question_import.h,
// worksheet.h), the same that `vexc --convert`, `--export` and `--worksheet`
// use.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "collection/collection_tool.h"
#include "collection/question_import.h"
#include "collection/worksheet.h"
#include "programs/browser/json_writer.h"
#include "programs/browser/module_files.h"
#include "text/text.h"

namespace kesimo {
namespace {

using web::answer;

const char* formatWord(collection::QuestionFormat format) {
  switch (format) {
    case collection::QuestionFormat::Collection: return "collection";
    case collection::QuestionFormat::Spreadsheet: return "csv";
    case collection::QuestionFormat::Tabs: return "tsv";
    case collection::QuestionFormat::Aiken: return "aiken";
    case collection::QuestionFormat::Gift: return "gift";
  }
  return "collection";
}

const char* codingWord(collection::TextCoding coding) {
  switch (coding) {
    case collection::TextCoding::Utf8: return "UTF-8";
    case collection::TextCoding::Utf8WithBom: return "UTF-8 BOM";
    case collection::TextCoding::ShiftJis: return "Shift-JIS";
  }
  return "UTF-8";
}

// The answer of an import: at most `most` collections (0: all of them).
const char* importAnswer(std::string_view bytes, const char* name, const char* title, int most) {
  collection::Import imported =
      collection::importQuestions(bytes, name == nullptr ? "" : name, title == nullptr ? "" : title);
  JsonWriter json;
  json.beginObject().key("ok").value(!imported.collections.empty()).key("read").value(imported.read);
  json.key("format").value(formatWord(imported.format)).key("coding").value(codingWord(imported.coding));
  json.key("source").value(collection::describeSource(imported.format, imported.coding));
  json.key("questions").value(imported.questions()).key("errors").value(imported.errors);
  std::size_t listed = imported.collections.size();
  if (most > 0 && listed > static_cast<std::size_t>(most)) listed = static_cast<std::size_t>(most);
  json.key("more").value(static_cast<long long>(imported.collections.size() - listed));
  json.key("collections").beginArray();
  for (std::size_t i = 0; i < listed; ++i) {
    const collection::ImportedCollection& c = imported.collections[i];
    json.beginObject().key("title").value(c.title).key("author").value(c.author).key("questions").value(c.questions);
    json.key("first").value(c.firstLine).key("last").value(c.lastLine).key("records").beginArray();
    for (const collection::SourceQuestion& record : c.records) {
      json.beginObject().key("lines").beginArray();
      for (const std::string& line : record.texts) json.value(line);
      json.endArray().key("answer").value(record.answer).key("line").value(record.line).endObject();
    }
    json.endArray().endObject();
  }
  json.endArray().key("findings");
  web::writeFindings(json, imported.findings);
  return answer(json.endObject());
}

// A file that cannot be read: {ok: false, findings}.
const char* unreadable(std::string_view text) {
  JsonWriter json;
  json.beginObject().key("ok").value(false).key("findings");
  web::writeFindings(json, {{0, collection::Severity::Error, std::string(text)}});
  return answer(json.endObject());
}

constexpr std::string_view kUnreadable = "ファイルを よめないか、おおきすぎます (the file cannot be read or is too large)";

// The collection in path as the game reads it; false when it is no
// Shift-JIS collection.
bool readCollection(const char* path, collection::CheckResult& checked) {
  std::string bytes;
  if (path == nullptr || !web::readFile(path, bytes, collection::kFileLimit)) return false;
  checked = collection::checkCollection(bytes);
  return checked.checked;
}

void writeCheckFindings(JsonWriter& json, const collection::CheckResult& checked) {
  std::vector<collection::Finding> findings;
  for (const collection::Problem& p : checked.problems) findings.push_back({p.line, p.severity, p.text});
  web::writeFindings(json, findings);
}

}  // namespace
}  // namespace kesimo

using namespace kesimo;

extern "C" {

// Questions from the file at path (its bytes as uploaded: CSV in Shift-JIS
// or UTF-8, TSV, Aiken, GIFT or a collection's text), the format by name's
// extension or else by the text. title (UTF-8) is the first collection's
// title, the next ones get 2, 3, ... at its end; at most `most` collections
// are listed (0: all). JSON:
// {ok, read, format: "csv"|"tsv"|"aiken"|"gift"|"collection", coding:
//  "Shift-JIS"|"UTF-8"|"UTF-8 BOM", source, questions, errors, more,
//  collections: [{title, author, questions, first, last,
//                 records: [25 × {lines: [4 texts], answer, line}]}],
//  findings: [{line, severity, text}]}
// ok: at least one collection; more: collections beyond `most`; a record's
// line: its row or line in the source (0 for the records that ask nothing).
EMSCRIPTEN_KEEPALIVE const char* kesimo_import_questions(const char* path, const char* name, const char* title,
                                                         int most) {
  std::string bytes;
  if (path == nullptr || !web::readFile(path, bytes, collection::kFileLimit)) return unreadable(kUnreadable);
  return importAnswer(bytes, name, title, most);
}

// The same for a text (UTF-8) pasted into the page; name may be empty (the
// text then tells its format: a paste from a spreadsheet is tab-separated).
EMSCRIPTEN_KEEPALIVE const char* kesimo_import_text(const char* utf8, const char* name, const char* title, int most) {
  std::string_view text = utf8 == nullptr ? std::string_view() : std::string_view(utf8);
  if (text.size() > collection::kFileLimit) return unreadable(kUnreadable);
  return importAnswer(text, name, title, most);
}

// The collection at path as spreadsheet rows, the template's columns: CSV
// with a byte order mark and CR LF, or with tabs = 1 tab-separated without.
// JSON {ok, text, rows, findings}; the findings are the check's.
EMSCRIPTEN_KEEPALIVE const char* kesimo_export_rows(const char* path, int tabs) {
  collection::CheckResult checked;
  if (!readCollection(path, checked)) return unreadable(kUnreadable);
  std::string text = collection::spreadsheetRows(checked, tabs ? '\t' : ',');
  long long rows = 0;
  for (char c : text) rows += c == '\n';
  JsonWriter json;
  json.beginObject().key("ok").value(true).key("text").value(text).key("rows").value(rows - 1).key("findings");
  writeCheckFindings(json, checked);
  return answer(json.endObject());
}

// The template to fill in: the header row and one example. JSON {text}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_spreadsheet_template(int tabs) {
  JsonWriter json;
  json.beginObject().key("text").value(collection::spreadsheetTemplate(tabs ? '\t' : ',')).endObject();
  return answer(json);
}

// The worksheet of the collection at path: JSON {ok, columns, sheetLines,
// questions, keySheet, sheets: [[lines (UTF-8)], ...], findings}. Every line
// holds at most `columns` half-width columns (a full-width character takes
// two), every sheet at most `sheetLines` lines; the answer key begins on
// sheet keySheet (0-based) and no question is split between sheets.
EMSCRIPTEN_KEEPALIVE const char* kesimo_worksheet(const char* path) {
  collection::CheckResult checked;
  if (!readCollection(path, checked)) return unreadable(kUnreadable);
  collection::Worksheet sheet(checked);
  JsonWriter json;
  json.beginObject().key("ok").value(sheet.questions() > 0).key("columns").value(collection::Worksheet::kColumns);
  json.key("sheetLines").value(collection::Worksheet::kSheetLines).key("questions").value(sheet.questions());
  json.key("keySheet").value(static_cast<long long>(sheet.keySheet())).key("sheets").beginArray();
  for (const std::vector<std::string>& lines : sheet.sheets()) {
    json.beginArray();
    for (const std::string& line : lines) json.value(sjis::toUtf8(line));
    json.endArray();
  }
  json.endArray().key("findings");
  writeCheckFindings(json, checked);
  return answer(json.endObject());
}

}  // extern "C"
