// Questions a teacher already keeps, taken into collections: spreadsheet
// rows (a CSV file in Shift-JIS or UTF-8, or tab-separated text pasted from
// a spreadsheet), the Aiken format and the multiple-choice questions of the
// GIFT format, beside the collection text of `vexc --convert`. One reader per
// format turns the source's text into questions with the row or line each
// came from; importQuestions then holds every question to what the game
// keeps (the one conversion to Shift-JIS, the lines' limits) and writes the
// questions that pass into collections of 25, as the page's editor writes a
// collection. What the game would cut or refuse is never written: it is a
// finding, with its row or line, and the question is left out.
//
// It is pure: bytes in, collections and findings out. `vexc --convert` and
// the page's module both call it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_tool.h"

namespace kesimo::collection {

enum class QuestionFormat : std::uint8_t {
  Collection,   // this project's own text: a header line, then records of five lines
  Spreadsheet,  // comma-separated rows (.csv)
  Tabs,         // tab-separated rows (.tsv, a paste from a spreadsheet)
  Aiken,        // A) ... B) ... C) ... ANSWER: B
  Gift,         // 問題{=せいかい ~ちがう ~ちがう}
};

enum class TextCoding : std::uint8_t { Utf8, Utf8WithBom, ShiftJis };

// Something found in the source. line is the spreadsheet's row (as the
// spreadsheet numbers its rows, the header row included) or the text's line;
// 0 for the source as a whole. The text is UTF-8, in the editor's words,
// then in English.
struct Finding {
  int line = 0;
  Severity severity = Severity::Error;
  std::string text;
};

// One question as a reader found it (UTF-8): the question, the three
// choices and the right one (1 to 3; 0 for a record of a collection that
// asks nothing).
struct SourceQuestion {
  int line = 0;
  std::array<std::string, 4> texts;
  int answer = 0;
};

// What a reader makes of a source's text.
struct QuestionReading {
  std::vector<SourceQuestion> questions;
  std::vector<Finding> findings;
};

// The readers, one per format; each takes UTF-8 text.
QuestionReading readSpreadsheet(std::string_view utf8, char separator);
QuestionReading readAiken(std::string_view utf8);
QuestionReading readGift(std::string_view utf8);

// The format of a source: by the file name's extension (.csv, .tsv, .gift,
// .aiken; .txt and no name look at the text), else by what the text holds (a
// text the game loads cleanly is a collection's text).
QuestionFormat formatOf(std::string_view fileName, std::string_view utf8);
// "CSV", "TSV", "Aiken", "GIFT" or the collection text, with the coding:
// "CSV (Shift-JIS)".
std::string describeSource(QuestionFormat format, TextCoding coding);

constexpr int kQuestionsPerCollection = kRecords;

struct ImportedCollection {
  std::string title;                  // UTF-8, as the header holds it
  std::string author;                 // UTF-8
  std::vector<SourceQuestion> records;  // 25: the questions, then records that ask nothing
  std::string bytes;                  // the collection file: Shift-JIS, CR LF; passes `vexc --check`
  int questions = 0;                  // records that ask a question
  int firstLine = 0;                  // the source rows or lines it holds
  int lastLine = 0;
};

struct Import {
  bool read = false;  // false: the source is no text these readers take (the findings say why)
  QuestionFormat format = QuestionFormat::Collection;
  TextCoding coding = TextCoding::Utf8;
  std::vector<ImportedCollection> collections;  // the first 25 questions, the next 25, ...
  std::vector<Finding> findings;                // in the order of the source
  int errors = 0;                               // findings that left something out
  int questions() const;
};

// Reads a source (a file's bytes, or a paste) into collections. fileName
// gives the format by its extension (it may be empty); title is the first
// collection's title (UTF-8; what a header cannot hold is left out and it is
// cut to 8 bytes), the next ones get it with 2, 3, ... at its end.
Import importQuestions(std::string_view bytes, std::string_view fileName, std::string_view title);

// A name or title with the number n at its end, cut so that both fit in
// limit bytes of Shift-JIS without splitting a character; n = 1 gives the
// name itself (cut to the limit).
std::string numberedName(std::string_view sjisName, int n, std::size_t limit);

// The UTF-8 text of a collection as the page's editor writes it: the header
// line with the title and the author, then the records' five lines.
std::string collectionText(std::string_view title, std::string_view author,
                           const std::vector<SourceQuestion>& records);

// A collection as spreadsheet rows (UTF-8): a header row, then one row per
// record that holds anything, the right choice as its number. Comma-separated
// with a byte order mark and CR LF (as a spreadsheet opens it right), or
// tab-separated without. The template to fill in is the same with one example.
std::string spreadsheetRows(const CheckResult& collection, char separator);
std::string spreadsheetTemplate(char separator);

}  // namespace kesimo::collection
