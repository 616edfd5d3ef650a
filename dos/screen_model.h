// The 80 x 25 console as the player sees it: the programs' screen bytes
// (Shift-JIS text with the ANSI escape sequences a DOS console took) go in,
// cells with a character and colours and the cursor come out. The web
// edition paints these cells; the terminal host repaints a terminal from
// them (after the program was stopped and continued, or the window resized);
// kesimo-screen prints them for tests.
//
// What it does with the bytes, as a Shift-JIS ANSI console:
//   - a double-byte character takes two cells, a single-byte one (also a
//     half-width katakana) one cell; the characters shown are the terminal
//     host's (output_converter.h: the same stand-ins and "〓", "?" for a byte
//     that is no character, the decorations for ESC and a byte);
//   - a character written past column 80 goes on at the next row, a
//     double-byte character that does not fit at column 80 as well (the
//     cell left over is blank); after column 80 the cursor stays there until
//     the next character, as on a terminal;
//   - LF goes down a row and scrolls the screen up at row 25, CR goes to
//     column 1, BS one column left, TAB to the next multiple of 8;
//   - ESC [ A B C D H f J K m s u with decimal parameters; other sequences
//     are dropped; ESC [2J also homes the cursor;
//   - ESC [ m: 0 light grey on black, 1 bright foreground, 7 reverse video,
//     30-37 foreground, 40-47 background; cleared and scrolled-in cells take
//     the current colours.
// Colours are indexes into the 16-colour console palette in ANSI order:
// 0 black, 1 red, 2 green, 3 brown, 4 blue, 5 magenta, 6 cyan, 7 light grey,
// and 8-15 their bright forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/console_stream.h"

namespace kesimo {

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr std::uint8_t kDefaultForeground = 7;
  static constexpr std::uint8_t kDefaultBackground = 0;

  struct Cell {
    char32_t character = U' ';  // 0 on the right half of a two-cell character
    std::uint8_t width = 1;     // 2 on the left half of a two-cell character, 0 on its right half
    std::uint8_t foreground = kDefaultForeground;
    std::uint8_t background = kDefaultBackground;
    // The console bytes that drew it: a single byte, lead byte × 256 + trail
    // byte, or 0x1B00 + the byte of an ESC decoration; 0x20 for a blank.
    std::uint16_t code = 0x20;
    bool operator==(const Cell&) const = default;
  };

  ScreenModel();

  // Takes screen bytes; a character or sequence split between two calls is
  // taken as if written at once.
  void write(std::string_view bytes);

  // row 1..25, column 1..80.
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // How many times BEL was written.
  int beeps() const { return beeps_; }

  // One row's characters in order as the player sees them (a two-cell
  // character once), cells covered by nothing as blanks; UTF-8.
  std::string rowText(int row) const;
  // The 25 rows joined by "\n".
  std::string text() const;

  // Console bytes that draw the whole screen as it stands on a cleared
  // console: every row with its characters and colours, then the cursor
  // and the current colours as they are.
  std::string repaint() const;

  // The palette as 0xRRGGBB.
  static const std::array<std::uint32_t, 16>& palette();

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }
  void put(std::string_view utf8, int width, std::uint16_t code);
  void placeCell(int row, int column, Cell cell);
  void clearCell(int row, int column);
  void eraseRange(int row, int fromColumn, int toColumn);
  void lineFeed();
  void control(unsigned char b);
  void endSequence(std::string_view sequence, unsigned char final);
  void setGraphics(std::string_view sequence);
  Cell blank() const;

  struct Painter;
  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int savedRow_ = 1;
  int savedColumn_ = 1;
  std::uint8_t foreground_ = kDefaultForeground;
  std::uint8_t background_ = kDefaultBackground;
  bool bright_ = false;
  bool reverse_ = false;
  int beeps_ = 0;
  ConsoleStreamReader reader_;
};

// The text of one printed page (Shift-JIS lines ending in CR LF or LF, a
// form feed at the end) for a print layout: the lines as UTF-8 joined by
// "\n", at least 48 of them, each character once and shown as on the
// screen (the same stand-ins); control bytes are dropped.
std::string printedPageText(std::string_view pageBytes);

// One character of a printed sheet as the page draws it: its UTF-8 text and
// whether it takes two columns (it came from a double-byte code).
struct SheetCharacter {
  std::string text;
  bool wide = false;
};

// A printed page laid out for one sheet: exactly kSheetLines lines, each cut
// after the last whole character within kSheetColumns columns.
constexpr int kSheetColumns = 74;
constexpr int kSheetLines = 48;
std::vector<std::vector<SheetCharacter>> printedSheet(std::string_view pageBytes);

}  // namespace kesimo
