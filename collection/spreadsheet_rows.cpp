// Spreadsheet rows: the reader of CSV and tab-separated text (question_import.h)
// and the writer of a collection as such rows.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "collection/question_import.h"
#include "collection/question_sources.h"
#include "text/dos_names.h"
#include "text/text.h"

namespace kesimo::collection {
namespace {

using namespace sources;

// Reads separated rows into questions and writes a collection back as such rows. On the way in,
// rowsOf splits the text, the first row with content settles the layout for all that follow, and
// readRow turns each row into one question or one finding. On the way out, appendRow uses the
// plain five-column order and the quoting that rowsOf undoes, under a header that readSpreadsheet
// recognises and skips. Questions are not checked here for empty or overlong texts.
struct Row {
  int number = 0;
  std::vector<std::string> cells;
  bool unclosed = false;  // a quoted cell that never closes
};

// The rows of the text as a spreadsheet writes them: cells between
// separators, a cell in double quotes holding separators, quotes (doubled)
// and line breaks. Rows are numbered as the spreadsheet numbers them.
std::vector<Row> rowsOf(std::string_view text, char separator) {
  std::vector<Row> rows;
  Row row;
  std::string cell;
  // The scan's state: quoted is true inside a quoted cell, cellStart until a cell has anything but
  // blanks, and any once a character has been read since the last row ended.
  bool quoted = false;
  bool cellStart = true;
  bool any = false;
  auto endCell = [&] {
    row.cells.push_back(std::move(cell));
    cell.clear();
    cellStart = true;
  };
  auto endRow = [&] {
    // A row's last cell has no separator after it, so it is closed here.
    endCell();
    // Counts rows, not lines of text: a line break inside a quoted cell does not move the number
    // on.
    row.number = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(row));
    row = Row();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    any = true;
    if (quoted) {
      // Must be tested before the closing quote. The pair gives one quote and the second is
      // stepped over: "a""b" in quotes reads as a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
      continue;
    }
    // A quote opens a quoted cell only at its start, with blanks before it allowed. Later in a
    // cell it is an ordinary character, as in 5" pipe.
    if (cellStart && c == '"') {
      quoted = true;
      cellStart = false;
    } else if (c == separator) {
      endCell();
    } else if (c == '\n') {
      endRow();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // The CR is dropped and the LF after it ends the row. A CR on its own goes into the cell,
      // where oneLine turns it into a blank.
      continue;
    } else {
      cell += c;
      if (c != ' ') cellStart = false;
    }
  }
  if (quoted) row.unclosed = true;
  // Takes in a last row that has no line break after it. After a final line break any is false, so
  // no empty row is added.
  if (any || quoted) endRow();
  // Empty cells at the end are dropped after tidying, so the cell counts tested in readRow reach
  // to the last filled cell: a row "Q,a,b,c,1,," counts 5, not 7.
  for (Row& r : rows) {
    for (std::string& c : r.cells) c = oneLine(c);
    while (!r.cells.empty() && r.cells.back().empty()) r.cells.pop_back();
  }
  return rows;
}

// The words are upper case; ASCII letters are compared without regard to case.
bool containsFolded(std::string_view text, std::string_view word) {
  // Only the text is folded, so a word given in lower case would never match.
  return dos::foldCase(text).find(word) != std::string::npos;
}

constexpr std::array<std::string_view, 14> kHeaderWords{
    "問", "もんだい", "QUESTION", "選択", "せんたく", "ANSWER", "答",
    "こたえ", "正解", "せいかい", "TIME", "時間", "じかん", "CHOICE"};
// These tell the template layout from the plain one in a header row that has fewer than seven
// cells.
constexpr std::array<std::string_view, 4> kTimeWords{"TIME", "時間", "じかん", "秒"};

bool holdsAny(const Row& row, auto words) {
  for (const std::string& cell : row.cells)
    for (std::string_view word : words)
      if (containsFolded(cell, word)) return true;
  return false;
}

// The right choice as written: a number or label of 1 to 3, or the right
// choice's own text. 0: no question asked; -1: cannot be told.
struct Answer {
  int value = -1;
  bool zero = false;
  bool twoChoices = false;  // the text is that of more than one choice
};

// A label is tried before the choices' own text, so with choices 3, 1, 2 a written "1" means the
// first choice, not the second.
Answer answerOf(std::string_view written, const std::array<std::string, 3>& choices) {
  Answer answer;
  int label = labelNumber(written, true);
  if (label >= 1 && label <= 3) {
    answer.value = label;
    return answer;
  }
  if (written == "0" || written == "０") {
    answer.zero = true;
    answer.value = 0;
    return answer;
  }
  // Leaves the value at -1 for a fourth or fifth label, and for an empty cell, which would
  // otherwise match an empty choice.
  if (label != 0 || written.empty()) return answer;
  // Runs through all three choices even after a match, to notice a text that occurs twice: with
  // あか, あお, あか a written あか could mean 1 or 3.
  for (int k = 0; k < 3; ++k) {
    if (choices[static_cast<std::size_t>(k)] != written) continue;
    if (answer.value > 0) answer.twoChoices = true;
    answer.value = k + 1;
  }
  if (answer.twoChoices) answer.value = -1;
  return answer;
}

// The template of quiz sites: question, four answers, time, right answer.
constexpr std::size_t kTemplateCells = 7;
constexpr std::size_t kPlainCells = 5;

void tooManyCells(QuestionReading& reading, const Row& row, const std::string& kana, const std::string& english) {
  add(reading, row.number, Severity::Error,
      "れつが おおすぎます。" + kana + " です (the row has " + std::to_string(row.cells.size()) + " cells; " + english +
          "; the row is left out)");
}

void readRow(const Row& row, bool templateLayout, QuestionReading& reading) {
  const std::vector<std::string>& cells = row.cells;
  // Gives an empty view past the end, since rowsOf has dropped the empty cells there.
  auto cell = [&](std::size_t i) { return i < cells.size() ? std::string_view(cells[i]) : std::string_view(); };
  std::string_view written;
  if (templateLayout) {
    // In the template, cell 4 is the fourth answer and must be empty. Cell 5, the time, is not
    // read.
    if (!cell(4).empty()) return fourthAnswer(reading, row.number, 4);
    if (cells.size() > kTemplateCells)
      return tooManyCells(reading, row, "もんだい、こたえ 4つ、じかん、せいかいの ばんごう の 7れつ",
                          "this layout has 7: question, four answers, time, right answer");
    written = cell(6);
  } else {
    // Six cells with a label in the last, such as "Q,a,b,c,d,2", are a question with four choices.
    // Tested before the general count, which would only say that there are too many cells.
    if (cells.size() == kPlainCells + 1 && labelNumber(cell(5), true) != 0) return fourthAnswer(reading, row.number, 4);
    if (cells.size() > kPlainCells)
      return tooManyCells(reading, row, "もんだい、せんたくし 3つ、せいかい の 5れつ",
                          "a row has 5: question, three choices, right answer");
    // A label at the end of a short row shows that choices are missing: "Q,a,b,2" has 4 cells,
    // less the question and the answer, so 2 choices. Without it the row goes on and is reported
    // for its missing answer.
    if (cells.size() < kPlainCells && cells.size() >= 2 && labelNumber(cells.back(), true) != 0)
      return tooFewChoices(reading, row.number, static_cast<int>(cells.size()) - 2);
    written = cell(4);
  }
  std::array<std::string, 3> choices{std::string(cell(1)), std::string(cell(2)), std::string(cell(3))};
  Answer answer = answerOf(written, choices);
  // A note, not an error: a question never asked is a normal part of a collection, and
  // spreadsheetRows writes such records with 0.
  if (answer.zero) {
    add(reading, row.number, Severity::Note,
        "せいかいが 0 なので でない もんだいです。よみこみません (the right answer is 0: a question that is never "
        "asked; left out)");
    return;
  }
  if (answer.twoChoices) {
    add(reading, row.number, Severity::Error,
        "せいかいの ことばが 2つ いじょうの せんたくしに あります。ばんごうで かいて ください (the right answer's "
        "text is that of more than one choice: write its number; the row is left out)");
    return;
  }
  // Catches what is left at -1: an empty cell, label 4 or 5, or a text that is no choice.
  if (answer.value < 1) return unknownAnswer(reading, row.number, written);
  reading.questions.push_back({row.number, {std::string(cell(0)), choices[0], choices[1], choices[2]}, answer.value});
}

}  // namespace

QuestionReading readSpreadsheet(std::string_view utf8, char separator) {
  QuestionReading reading;
  std::vector<Row> rows = rowsOf(utf8, separator);
  bool first = true;
  bool templateLayout = false;
  for (const Row& row : rows) {
    // Blank rows are passed over before first is looked at, so they do not use up the chance to
    // find a header.
    if (row.cells.empty() && !row.unclosed) continue;
    if (row.unclosed) {
      add(reading, row.number, Severity::Error,
          "「\"」で はじまる セルが とじて いません。この ぎょうから あとは よみこみません (a quoted cell that "
          "begins in this row is never closed: nothing from here on is read)");
      // The open quote has swallowed the rest of the text into this row, so nothing can follow it.
      break;
    }
    if (first) {
      first = false;
      templateLayout = row.cells.size() >= kTemplateCells;
      // A real question may contain a header word, such as 正解. A label in the answer column shows
      // that the row is data, and it is then read like the others.
      bool answerCell = labelNumber(templateLayout ? (row.cells.size() > 6 ? row.cells[6] : "")
                                                   : (row.cells.size() > 4 ? row.cells[4] : ""),
                                    true) != 0;
      if (holdsAny(row, kHeaderWords) && !answerCell) {
        // The layout chosen here holds for every later row. A time word is enough, even when the
        // header has fewer than seven cells.
        templateLayout = row.cells.size() >= kTemplateCells || holdsAny(row, kTimeWords);
        add(reading, row.number, Severity::Note,
            std::to_string(row.number) + " ぎょうめは みだしなので よみとばしました (row " +
                std::to_string(row.number) + " is a header row: skipped)");
        continue;
      }
    }
    readRow(row, templateLayout, reading);
  }
  return reading;
}

namespace {

// A cell in quotes where it holds the separator, a quote or a line break or
// begins or ends with a blank, as the reader takes it back.
void appendCell(std::string& out, std::string_view text, char separator) {
  // The zero byte ends the list, since find_first_of reads it as a C string. A comma calls for
  // quotes only when it is the separator.
  const char special[] = {separator, '"', '\r', '\n', '\0'};
  bool quote = text.find_first_of(special) != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // Doubles a quote inside the cell: 5" is written as "5""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendRow(std::string& out, const std::array<std::string, 5>& cells, char separator) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += separator;
    appendCell(out, cells[i], separator);
  }
  out += separator == '\t' ? "\n" : "\r\n";
}

std::string headerRows(char separator) {
  // The mark goes only before comma-separated text. decodeSource takes it off again when such a
  // file is imported.
  std::string out = separator == '\t' ? "" : "\xEF\xBB\xBF";
  appendRow(out, {"もんだい", "せんたくし1", "せんたくし2", "せんたくし3", "せいかい"}, separator);
  return out;
}

}  // namespace

std::string spreadsheetRows(const CheckResult& collection, char separator) {
  std::string out = headerRows(separator);
  for (const LoadedRecord& record : collection.records) {
    // A record with an answer or any text is written; wholly empty ones, such as the padding of a
    // collection, are skipped.
    bool any = record.answer != 0;
    for (const std::string& line : record.lines) any = any || !line.empty();
    if (!any) continue;
    std::array<std::string, 5> cells;
    // Where the line does not convert, the displayable form from showShiftJis takes its place, so
    // the row still comes out with all its cells.
    for (std::size_t k = 0; k < 4; ++k)
      if (!sjis::toUtf8(record.lines[k], cells[k])) cells[k] = showShiftJis(record.lines[k]);
    cells[4] = std::to_string(record.answer);
    appendRow(out, cells, separator);
  }
  return out;
}

std::string spreadsheetTemplate(char separator) {
  std::string out = headerRows(separator);
  // Five cells with a label in the last, so the example itself reads back as a valid question
  // after the header.
  appendRow(out, {"りんごの いろは？", "あか", "あお", "くろ", "1"}, separator);
  return out;
}

}  // namespace kesimo::collection
