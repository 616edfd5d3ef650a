// Host helpers for the people who write question collections in an ordinary
// text editor: `vexc --check FILE...` reads collection files by the game's
// loading rules and reports every problem with its line number, and
// `vexc --convert IN OUT` turns a UTF-8 (or Shift-JIS) text into a
// collection file in Shift-JIS with CR LF.
//
// The logic here is pure: bytes in, problems, summaries and bytes out. The
// file handling and the command line are in collection_tool_cli.cpp. The game
// and the chooser themselves read and copy collections as before; nothing
// here changes what they accept.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_reading.h"

namespace kesimo {

// Draws a page of Shift-JIS lines (CR LF) as a PDF at path, on a grid of
// columns and lines to a sheet; false, with the reason, when it cannot. The
// program hands the printing layer's drawing in (`vexc --worksheet`).
using PdfDrawing = bool (*)(std::string_view page, int columns, int lines, const std::string& path,
                            std::string& reason);

// Handles `vexc --check FILE...`, `vexc --convert IN OUT`, `vexc --export
// COLLECTION OUT` and `vexc --worksheet COLLECTION OUT`. Sets handled to
// false (and does nothing) unless argv[1] is one of these options; otherwise
// sets it to true and returns the exit status (0 or 1), writing the report
// to out and failures of the tool itself to err (UTF-8 text).
int runCollectionTool(int argc, char** argv, bool& handled, std::ostream& out, std::ostream& err,
                      PdfDrawing drawPdf = nullptr);

namespace collection {

// Larger files are not taken for collections at all (one is a few kilobytes).
constexpr std::size_t kFileLimit = 1024 * 1024;

// An error makes the game show a message while loading, or makes it show or
// keep something other than what the file's author wrote. A note points at
// something that loads silently and may be meant.
enum class Severity { Error, Note };

enum class Issue {
  Utf8File,              // the file is UTF-8 text, not Shift-JIS
  Utf16File,             // the file is UTF-16 text
  EucJpFile,             // the file is EUC-JP text
  InvalidShiftJis,       // a byte that is no Shift-JIS character, or a lead byte without its trail
  UnassignedCode,        // a well-formed double-byte code that CP932 leaves unassigned (note)
  LineOver1024,          // a line longer than the game reads of a line
  TitleTooLong,          // header field 2 longer than 8 bytes
  AuthorTooLong,         // header field 4 longer than 12 bytes
  HeaderMarkInRecord,    // a line beginning with the header mark inside the records (note)
  LineTooLong,           // a question over 62 bytes or a choice over 57
  MissingRecords,        // the file ends before a record's answer line
  AnswerMissing,         // the file ends right after a record's last choice
  AnswerNotNumber,       // an answer line that is not a whole number
  AnswerOutOfRange,      // a number below 0 or above 3
  LoadingStops,          // the game stops loading at this record (note)
  NeverAsked,            // the question ends in the closing bracket (note)
  LinesAfterLastRecord,  // text after record 25 (note)
  BlankLine,             // an empty line where a question or a choice is read
  ControlCharacter,      // a control character (NUL, BEL, ESC, Ctrl-Z, a tab, a lone CR, DEL) inside a line
  BlankChoices,          // a question asked blank, or its right choice or all three choices (another blank choice: a note)
  NoQuestions,           // 25 records, none of which asks a question
  SameChoices,           // two choices of a record read the same (note)
};

struct Problem {
  Issue issue;
  Severity severity;
  int line;          // 1-based line number; 0 for the file as a whole
  std::string text;  // UTF-8, in Japanese and in English
};

// A record as the game holds it after loading the file.
struct LoadedRecord {
  std::array<std::string, 4> lines;  // Shift-JIS: the question and the three choices
  int answer = 0;                    // 0: no question at this step
};

struct CheckResult {
  // The problems in the order of the file (at most kListedProblems are kept).
  std::vector<Problem> problems;
  int errors = 0;
  int notes = 0;
  // False when the file is no Shift-JIS text at all (UTF-8, UTF-16): only
  // that is reported, and the store below stays empty.
  bool checked = true;
  // What the game holds after loading the file.
  std::string title;   // Shift-JIS
  std::string author;  // Shift-JIS
  std::array<LoadedRecord, kRecords> records{};
  int completeRecords = 0;  // records found with all five lines
  // The codes of the messages the game's loader shows for the file, in order
  // (see LoadMessage).
  std::vector<int> loadMessages;

  static constexpr std::size_t kListedProblems = 200;

  bool passes() const { return errors == 0; }
  int questionsAsked() const;
  int stepsWithoutQuestion() const { return kRecords - questionsAsked(); }
};

// Reads a collection file's bytes with the rules of the game's loader and
// reports every problem, not only the first one the game would stop at.
CheckResult checkCollection(std::string_view bytes);

// The title a collection file's header lines give (Shift-JIS), read as the
// check and the game's loader read it, without reading its records.
std::string collectionTitle(std::string_view bytes);

// The report of one file: one line per problem ("NAME:LINE: text"), then a
// summary line; UTF-8, each line ending in LF.
std::string formatCheck(std::string_view fileName, const CheckResult& result);

enum class SourceEncoding { Utf8, ShiftJis, EucJp };

// The name of an encoding as the tool says it ("UTF-8", "Shift-JIS", "EUC-JP").
std::string_view encodingName(SourceEncoding encoding);

// A reason why a text cannot be converted.
struct Refusal {
  int line;          // 1-based; 0 for the text as a whole
  std::string text;  // UTF-8, in Japanese and in English
};

struct ConvertResult {
  bool ok = false;
  SourceEncoding from = SourceEncoding::Utf8;
  std::string bytes;  // the collection file: Shift-JIS, every line ending in CR LF
  int lines = 0;
  std::vector<Refusal> refusals;  // at most kListedRefusals; refusalCount counts all
  int refusalCount = 0;

  static constexpr std::size_t kListedRefusals = 200;
};

// Converts a UTF-8 text (with or without a byte order mark), an EUC-JP text
// or a Shift-JIS text with LF or CR LF line ends into a collection file. Characters that
// Shift-JIS cannot hold exactly are refused, each with its line number.
ConvertResult convertCollection(std::string_view bytes);

// One line of UTF-8 text in Shift-JIS, as the conversion writes it (the
// same near twins). The characters Shift-JIS cannot hold exactly, and the
// control characters (which no collection holds, see isControlCharacter),
// are listed in their order, each with its byte offset in the UTF-8 line,
// and stand in the bytes as standIn (left out by default); a line that is
// not UTF-8 from some offset on lists U+FFFD there and stops. The editor of
// the web edition counts and checks a field with it.
struct LineConversion {
  struct Refused {
    char32_t character;
    std::size_t offset;
    std::string turnsInto;  // UTF-8: what Shift-JIS would make of it, when anything
  };
  std::string bytes;
  std::vector<Refused> refused;

  bool ok() const { return refused.empty(); }
};

LineConversion convertLine(std::string_view utf8Line, std::string_view standIn = {});

// An uploaded KESMO.CFG (the game's marks and messages): converted as a
// collection's text is, then read line by line as the game's text files give
// lines, through the game's own reading of the file (collection/settings_reading.h).
// Sound when nothing was refused, all 18 lines are there and every mark and
// message fits its slot; each finding names its line.
struct SettingsCheck {
  bool ok = false;
  std::string bytes;              // the file to keep: Shift-JIS, every line ending in CR LF
  std::vector<Refusal> findings;  // in the order of the file
};
SettingsCheck checkSettingsFile(std::string_view bytes);

// How the input looks: UTF-8 is taken when the text has a UTF-8 byte order
// mark, or is valid UTF-8 with multi-byte characters that reads as plausible
// text; Shift-JIS text is almost never valid UTF-8.
bool looksLikeUtf8(std::string_view bytes);
bool looksLikeUtf16(std::string_view bytes);
// EUC-JP is taken when every byte from 0x80 up stands in a well-formed
// EUC-JP character, at least one is a double-byte one, and no byte is one
// that only Shift-JIS uses for a first byte (0x81-0x9F but EUC-JP's 0x8E
// and 0x8F, or 0xA0): Shift-JIS text with hiragana or punctuation always
// has such bytes.
bool looksLikeEucJp(std::string_view bytes);

// What a collection never holds inside a line, since the game cannot show
// it: the C0 controls (NUL, BEL, ESC and the sequences it begins, a tab, a
// CR that ends no line, Ctrl-Z), DEL and the C1 controls.
bool isControlCharacter(char32_t cp);
// Texts for the terminal (UTF-8) that never carry raw control or invalid
// bytes, nor the controls that turn the direction of text (U+202E and its
// kin): those are written as \xNN.
std::string showShiftJis(std::string_view sjisBytes);
std::string showHostText(std::string_view bytes);

}  // namespace collection
}  // namespace kesimo
