// The console model: screen bytes in, the cells an 80 x 25 Shift-JIS ANSI
// console shows and its cursor out.
#include "dos/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/text.h"

namespace kesimo {
namespace {

const std::string esc = "\x1b";

// Strips ASCII blanks from the end only, so leading blanks still count and a row of 80 blanks
// becomes the empty string.
std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

struct RowCase {
  const char* what;
  std::string bytes;
  std::vector<std::pair<int, std::string>> rows;  // row number, its text without trailing blanks
  int cursorRow;
  int cursorColumn;
};

TEST(ScreenModel, PlacesTextAsTheConsoleShowsIt) {
  // Fills columns 1 to 79, so the next character starts in column 80. A double-byte one needs two
  // cells and finds one, so it moves to row 2 and leaves the cursor in column 3.
  const std::string full79(79, 'x');
  // The relative moves, traced: from 5;5 up 2 to row 3, right 3 to column 8 and down 1 to row 4,
  // where X lands; the cursor is then in column 9, goes back 4 to column 5, and Y leaves it at 6.
  // Literals are split where a hex escape would swallow the next letter, as in \x7f followed by B.
  const RowCase cases[] = {
      {"plain text from the top left", "AB 1", {{1, "AB 1"}, {2, ""}}, 1, 5},
      {"double-byte characters take two cells each", std::string("森の★"_sj) + "X",
       {{1, "森の★X"}}, 1, 8},
      {"half-width katakana take one cell", std::string("ｱｲ"_sj) + "|", {{1, "ｱｲ|"}}, 1, 4},
      {"CR LF and BS", "ABC\r\nD\bE", {{1, "ABC"}, {2, "E"}}, 2, 2},
      {"TAB goes to the next multiple of eight", "A\tB", {{1, "A       B"}}, 1, 10},
      {"cursor placement, 1-based, clamped", esc + "[3;5HX" + esc + "[99;99HY" + esc + "[HZ",
       {{1, "Z"}, {3, "    X"}, {25, std::string(79, ' ') + "Y"}}, 1, 2},
      {"relative moves", esc + "[5;5H" + esc + "[2A" + esc + "[3C" + esc + "[BX" + esc + "[4DY",
       {{4, "    Y  X"}}, 4, 6},
      {"save and restore the cursor", esc + "[2;3H" + esc + "[sAB" + esc + "[5;1H" + esc + "[uC",
       {{2, "  CB"}}, 2, 4},
      {"clear screen also homes the cursor", "junk\r\nmore" + esc + "[2JN", {{1, "N"}, {2, ""}}, 1, 2},
      {"erase to the end of the line", "ABCDEF" + esc + "[1;3H" + esc + "[K", {{1, "AB"}}, 1, 3},
      {"erase to the end of the screen", "AB\r\nCD" + esc + "[1;2H" + esc + "[J", {{1, "A"}, {2, ""}}, 1, 2},
      {"past column 80 text goes on at the next row", std::string(80, 'a') + "b",
       {{1, std::string(80, 'a')}, {2, "b"}}, 2, 2},
      {"after column 80 the cursor waits there", std::string(80, 'a'), {{2, ""}}, 1, 80},
      {"a double-byte character does not fit at column 80", full79 + std::string("森"_sj),
       {{1, full79}, {2, "森"}}, 2, 3},
      {"a double-byte character fits at columns 79 and 80", std::string(78, 'x') + std::string("森"_sj),
       {{1, std::string(78, 'x') + "森"}, {2, ""}}, 1, 80},
      {"LF at row 25 scrolls up", esc + "[1;1Htop" + esc + "[25;1Hlast\nnew",
       {{1, ""}, {24, "last"}, {25, "    new"}}, 25, 8},
      {"writing over half of a double-byte character blanks its other half",
       std::string("森林"_sj) + esc + "[1;2HX" + esc + "[1;3HY", {{1, " XY"}}, 1, 4},
      {"a lead byte without its trail shows ? and the next byte counts", "\x82\r\nA", {{1, "?"}, {2, "A"}}, 2, 2},
      {"bytes that are no character show ?", "\x80\xa0\xfd", {{1, "???"}}, 1, 4},
      {"codes without a character: the terminal's stand-ins and 〓", "\x87\xe9\x86\xc3\xf0\x40",
       {{1, "木─〓"}}, 1, 7},
      {"other sequences are dropped whole", esc + "[?25l" + esc + "[>1u" + esc + "[1;25rA", {{1, "A"}}, 1, 2},
      {"ESC and another byte show a decoration", esc + "\x88" + esc + "x", {{1, "▘▚"}}, 1, 3},
      {"other control bytes show nothing", std::string("A\x01\x7f" "B\x07", 5), {{1, "AB"}}, 1, 3},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel screen;
    screen.write(c.bytes);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(trimmed(screen.rowText(row)), text) << "row " << row;
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);

    // Written byte by byte, everything comes out the same.
    ScreenModel split;
    // One byte per write cuts double-byte characters and escape sequences in the middle, so the
    // model has to carry a lead byte or an unfinished sequence over from one write() to the next.
    for (char b : c.bytes) split.write(std::string_view(&b, 1));
    EXPECT_EQ(split.text(), screen.text());
  }
}

struct CellCase {
  const char* what;
  std::string bytes;
  int row;
  int column;
  // Width is 2 for the left half of a double-byte character, 0 for its right half, which holds
  // character 0, and 1 for the other cells in the table.
  ScreenModel::Cell cell;
};

TEST(ScreenModel, CellsHoldCharacterWidthAndColours) {
  using Cell = ScreenModel::Cell;
  // Untouched screen is colour 7 on 0. Parameter 1 adds 8 to the foreground, so 1;32 gives 2 + 8 =
  // 10. Parameter 7 swaps the two colours: 1;36;7 makes 6 + 8 = 14 and ends as 0 on 14.
  const CellCase cases[] = {
      {"light grey on black", "A", 1, 1, Cell{U'A', 1, 7, 0}},
      {"a blank cell", "", 10, 10, Cell{U' ', 1, 7, 0}},
      {"left half of a double-byte character", "\x90\x58", 1, 1, Cell{U'森', 2, 7, 0}},
      {"right half of a double-byte character", "\x90\x58", 1, 2, Cell{0, 0, 7, 0}},
      {"foreground colour", esc + "[33mA", 1, 1, Cell{U'A', 1, 3, 0}},
      {"bright foreground", esc + "[1;32mA", 1, 1, Cell{U'A', 1, 10, 0}},
      {"background colour", esc + "[44mA", 1, 1, Cell{U'A', 1, 7, 4}},
      {"reverse video swaps the colours", esc + "[7mA", 1, 1, Cell{U'A', 1, 0, 7}},
      {"a colour in reverse", esc + "[1;36;7mA", 1, 1, Cell{U'A', 1, 0, 14}},
      {"reset", esc + "[1;33;44;7m" + esc + "[0mA", 1, 1, Cell{U'A', 1, 7, 0}},
      {"an empty parameter resets", esc + "[31m" + esc + "[mA", 1, 1, Cell{U'A', 1, 7, 0}},
      {"erasing takes the current colours", esc + "[44m" + esc + "[2J", 5, 5, Cell{U' ', 1, 7, 4}},
      {"scrolled-in rows take the current colours", esc + "[25;1H" + esc + "[41m\n", 25, 1, Cell{U' ', 1, 7, 1}},
      {"colours stay on a double-byte character's both halves", esc + "[35m\x90\x58", 1, 2, Cell{0, 0, 5, 0}},
      {"half-width katakana", "\xb1", 1, 1, Cell{U'ｱ', 1, 7, 0}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel screen;
    screen.write(c.bytes);
    const Cell& got = screen.cell(c.row, c.column);
    EXPECT_EQ(static_cast<std::uint32_t>(got.character), static_cast<std::uint32_t>(c.cell.character));
    EXPECT_EQ(got.width, c.cell.width);
    EXPECT_EQ(got.foreground, c.cell.foreground);
    EXPECT_EQ(got.background, c.cell.background);
  }
}

TEST(ScreenModel, TextJoinsTwentyFiveRowsOfEightyCells) {
  ScreenModel screen;
  screen.write("\x90\x58" "A");
  std::string text = screen.text();
  // Starts at 1 because line feeds stand only between rows: 24 of them make 25 rows.
  std::size_t rows = 1;
  for (char c : text) rows += c == '\n';
  EXPECT_EQ(rows, 25u);
  // The double-byte character fills 2 columns and A fills 1, which leaves 80 - 3 = 77 blanks.
  EXPECT_EQ(screen.rowText(1), "森A" + std::string(77, ' '));
  EXPECT_EQ(screen.rowText(2), std::string(80, ' '));
  screen.write("\a\a");
  EXPECT_EQ(screen.beeps(), 2);
}

TEST(PrintedPageText, LinesOfThePageWithStandIns) {
  std::string page = "AB\r\n\x87\xe9\x90\x58\r\n\f";
  std::string text = printedPageText(page);
  // Searching from index 3 skips the line feed at index 2 that ends AB, so the slice runs to the
  // end of the second line.
  EXPECT_EQ(text.substr(0, text.find('\n', 3) + 1), "AB\n木森\n");
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  // A page of two lines is filled out to 48, while the 50 lines below are all kept; the last CR LF
  // there does not open a 51st.
  EXPECT_EQ(lines, 48u);
  std::size_t longLines = 1;
  std::string longPage;
  for (int i = 0; i < 50; ++i) longPage += "x\r\n";
  for (char c : printedPageText(longPage)) longLines += c == '\n';
  EXPECT_EQ(longLines, 50u);
}

TEST(PrintedSheet, ExactlyTheSheetsLinesEachCutToItsColumns) {
  std::string page;
  for (int i = 0; i < 40; ++i) page += "\x90\x58";  // 40 wide characters: 80 columns
  page += "\r\nA\xb1\r\n";
  for (int i = 0; i < 60; ++i) page += "x\r\n";
  page += "\f";
  const auto sheet = printedSheet(page);
  // Asserted, not just expected: the checks below index into these vectors and must not run on
  // shorter ones.
  ASSERT_EQ(sheet.size(), static_cast<std::size_t>(kSheetLines));
  // A wide character is one entry but takes two columns, so a full line has half as many entries
  // as columns.
  ASSERT_EQ(sheet[0].size(), static_cast<std::size_t>(kSheetColumns / 2));
  EXPECT_EQ(sheet[0][0].text, "森");
  EXPECT_TRUE(sheet[0][0].wide);
  ASSERT_EQ(sheet[1].size(), 2u);
  EXPECT_EQ(sheet[1][0].text, "A");
  EXPECT_FALSE(sheet[1][0].wide);
  EXPECT_EQ(sheet[1][1].text, "ｱ");
  EXPECT_FALSE(sheet[1][1].wide);
  // Lines the page never reaches are present but empty, so index 1 is valid for a page of one
  // line.
  EXPECT_TRUE(printedSheet("AB\r\n\f")[1].empty());
}

}  // namespace
}  // namespace kesimo
