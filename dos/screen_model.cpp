/*
 * Keeps a grid of character cells in step with a console byte stream. write feeds the stream
 * reader, which calls back into Painter; from there characters go to put, control bytes to control
 * and escape sequences to endSequence, and these change the cells, the cursor and the current
 * colours. The wrapPending_ flag is shared by all three: it marks a cursor held at column 80 until
 * the next character. rowText, text and repaint read the grid back without changing it. The
 * printed page functions at the end use the same glyph lookups but no model state.
 */
#include "dos/screen_model.h"

#include <algorithm>

#include "text/shown_glyphs.h"
#include "text/text.h"

namespace kesimo {
namespace {

// The character a shown UTF-8 text (one character) stands for.
char32_t decodeUtf8(std::string_view s) {
  // The sequence must cover the whole text, so a text longer than one character comes out as the
  // question mark.
  char32_t c = U'?';
  return utf8::sequenceAt(s, 0, c) == s.size() ? c : U'?';
}

void appendUtf8(char32_t c, std::string& out) { out += utf8::encode(c); }

}  // namespace

ScreenModel::ScreenModel() { cells_.fill(Cell{}); }

const std::array<std::uint32_t, 16>& ScreenModel::palette() {
  static const std::array<std::uint32_t, 16> colours = {
      0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
      0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
  };
  return colours;
}

// Reverse video is resolved here, when a cell is made, so cells hold the colours as seen. Bright
// green on blue gives foreground 10 and background 4; with reverse on, the two change places.
ScreenModel::Cell ScreenModel::blank() const {
  Cell c;
  c.foreground = reverse_ ? background_ : static_cast<std::uint8_t>(foreground_ + (bright_ ? 8 : 0));
  c.background = reverse_ ? static_cast<std::uint8_t>(foreground_ + (bright_ ? 8 : 0)) : background_;
  return c;
}

// Clears one cell; a two-cell character that it is half of loses its other
// half too.
void ScreenModel::clearCell(int row, int column) {
  Cell& c = cells_[index(row, column)];
  if (c.width == 2 && column < kColumns) {
    Cell& right = cells_[index(row, column + 1)];
    right.character = U' ';
    right.width = 1;
  } else if (c.width == 0 && column > 1) {
    Cell& left = cells_[index(row, column - 1)];
    left.character = U' ';
    left.width = 1;
  }
  c.character = U' ';
  c.width = 1;
}

void ScreenModel::placeCell(int row, int column, Cell cell) {
  clearCell(row, column);
  cells_[index(row, column)] = cell;
}

// Both end columns are included, and the blanks take the colours in force now, reverse included.
void ScreenModel::eraseRange(int row, int fromColumn, int toColumn) {
  Cell b = blank();
  for (int column = fromColumn; column <= toColumn; ++column) placeCell(row, column, b);
}

void ScreenModel::lineFeed() {
  // The line feed uses up a pending wrap. After a character at column 80, LF goes down one row
  // only, and as the column is kept, the next character lands at column 80 there.
  wrapPending_ = false;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // Going from the top down, each row is copied before it is itself overwritten. The cursor stays
  // on the last row.
  for (int row = 1; row < kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) cells_[index(row, column)] = cells_[index(row + 1, column)];
  }
  Cell b = blank();
  for (int column = 1; column <= kColumns; ++column) cells_[index(kRows, column)] = b;
}

void ScreenModel::put(std::string_view utf8, int width, std::uint16_t code) {
  // The wrap put off by the previous character happens now. lineFeed keeps the column, so column 1
  // has to be set here.
  if (wrapPending_) {
    column_ = 1;
    lineFeed();
  }
  if (width == 2 && column_ == kColumns) {
    // A two-cell character does not fit at the last column: it goes on at
    // the next row, and the last cell is left blank.
    placeCell(row_, column_, blank());
    column_ = 1;
    lineFeed();
  }
  Cell c = blank();
  c.character = decodeUtf8(utf8);
  c.width = static_cast<std::uint8_t>(width);
  c.code = code;
  placeCell(row_, column_, c);
  if (width == 2) {
    // The cell on the right may be the left half of an older wide character, whose other half must
    // not stay behind with width 0, since readers skip such cells. It cannot be a right half any
    // more, because placing the new left half has already split that pair; clearing it therefore
    // leaves the new character alone.
    clearCell(row_, column_ + 1);
    Cell right = c;
    right.character = 0;
    right.width = 0;
    right.code = 0;
    cells_[index(row_, column_ + 1)] = right;
  }
  column_ += width;
  // A wide character at column 79 or a narrow one at column 80 both reach 81. The cursor is held
  // at 80 instead, so filling the last row does not scroll until another character comes.
  if (column_ > kColumns) {
    column_ = kColumns;
    wrapPending_ = true;
  }
}

void ScreenModel::control(unsigned char b) {
  switch (b) {
    case 7: ++beeps_; break;
    case 8:
      wrapPending_ = false;
      // Backspace only moves the cursor; the cell keeps its character.
      if (column_ > 1) --column_;
      break;
    case 9: {
      // Tab stops are columns 9, 17, 25 and so on: columns 1 to 8 go to 9, and 9 goes to 17. From
      // column 73 on the result is 81, which is held at 80. No cell is written on the way.
      int next = ((column_ - 1) / 8 + 1) * 8 + 1;
      column_ = next > kColumns ? kColumns : next;
      wrapPending_ = false;
      break;
    }
    case 10: lineFeed(); break;
    case 13:
      column_ = 1;
      wrapPending_ = false;
      break;
    default: break;  // other control bytes show nothing
  }
}

void ScreenModel::setGraphics(std::string_view sequence) {
  ConsoleStreamReader::Parameters p = ConsoleStreamReader::parametersOf(sequence);
  // ESC [m without parameters still has to run the loop once, over the first slot.
  if (p.count == 0) p.count = 1;
  // Parameters act from left to right, so "0;1;33" resets first and then sets bright and colour 3,
  // while "1;0" ends at the defaults. Bright and reverse are switched off by 0 alone, and values
  // not listed here are ignored.
  for (int i = 0; i < p.count; ++i) {
    int v = p.values[i];
    if (v == 0) {
      foreground_ = kDefaultForeground;
      background_ = kDefaultBackground;
      bright_ = false;
      reverse_ = false;
    } else if (v == 1) {
      bright_ = true;
    } else if (v == 7) {
      reverse_ = true;
    } else if (v >= 30 && v <= 37) {
      foreground_ = static_cast<std::uint8_t>(v - 30);
    } else if (v >= 40 && v <= 47) {
      background_ = static_cast<std::uint8_t>(v - 40);
    }
  }
}

void ScreenModel::endSequence(std::string_view sequence, unsigned char final) {
  if (!ConsoleStreamReader::plainParameters(sequence)) return;
  ConsoleStreamReader::Parameters p = ConsoleStreamReader::parametersOf(sequence);
  switch (final) {
    // The relative moves stop at the edges and never scroll: ESC [5A from row 3 ends at row 1.
    case 'A': row_ = std::clamp(row_ - p.at(0, 1), 1, kRows); break;
    case 'B': row_ = std::clamp(row_ + p.at(0, 1), 1, kRows); break;
    case 'C': column_ = std::clamp(column_ + p.at(0, 1), 1, kColumns); break;
    case 'D': column_ = std::clamp(column_ - p.at(0, 1), 1, kColumns); break;
    case 'H':
    case 'f':
      // A missing row or column counts as 1, and positions outside the screen are pulled in: ESC
      // [30;90H goes to row 25, column 80.
      row_ = std::clamp(p.at(0, 1), 1, kRows);
      column_ = std::clamp(p.at(1, 1), 1, kColumns);
      break;
    case 'J': {
      // No parameter means mode 0, from the cursor's own cell to the end of the screen.
      int mode = p.count > 0 ? p.values[0] : 0;
      if (mode == 0) {
        eraseRange(row_, column_, kColumns);
        for (int row = row_ + 1; row <= kRows; ++row) eraseRange(row, 1, kColumns);
      } else if (mode == 1) {
        for (int row = 1; row < row_; ++row) eraseRange(row, 1, kColumns);
        eraseRange(row_, 1, column_);
      } else if (mode == 2) {
        for (int row = 1; row <= kRows; ++row) eraseRange(row, 1, kColumns);
        // A DOS console homes the cursor on a clear.
        row_ = 1;
        column_ = 1;
      }
      break;
    }
    case 'K': {
      int mode = p.count > 0 ? p.values[0] : 0;
      if (mode == 0) eraseRange(row_, column_, kColumns);
      if (mode == 1) eraseRange(row_, 1, column_);
      if (mode == 2) eraseRange(row_, 1, kColumns);
      break;
    }
    case 'm': setGraphics(sequence); return;  // colours leave the cursor as it is
    case 's':
      // Only the position is saved, not the colours or a pending wrap. Without an earlier save,
      // ESC [u goes to row 1, column 1, where the saved fields start.
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case 'u':
      row_ = savedRow_;
      column_ = savedColumn_;
      break;
    default: return;  // no console command: dropped
  }
  // Colour changes and dropped sequences return before this, so a wrap pending at column 80
  // survives them and the next character still starts the next row.
  wrapPending_ = false;
}

// What the model does with each piece of the programs' byte stream.
struct ScreenModel::Painter {
  ScreenModel& model;
  void doubleByte(unsigned char lead, unsigned char trail) {
    model.put(shownDoubleByte(lead, trail), 2, static_cast<std::uint16_t>(lead << 8 | trail));
  }
  // The stored code is a question mark rather than the lead byte, which in a repaint would join
  // with the byte after it.
  void loneLeadByte() { model.put("?", 1, '?'); }
  // 0x1B is no Shift-JIS lead byte, so these codes cannot be mistaken for a double-byte character.
  void decoration(unsigned char b) { model.put(shownDecoration(b), 1, static_cast<std::uint16_t>(0x1B00 | b)); }
  void sequence(std::string_view text, unsigned char final) { model.endSequence(text, final); }
  void singleByte(unsigned char b) {
    std::string_view shown = shownSingleByte(b);
    if (shown.empty()) {
      model.control(b);  // control bytes and DEL
    } else {
      model.put(shown, 1, b);
    }
  }
};

void ScreenModel::write(std::string_view bytes) {
  Painter painter{*this};
  reader_.read(bytes, painter);
}

std::string ScreenModel::rowText(int row) const {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& c = cell(row, column);
    if (c.width == 0) continue;
    appendUtf8(c.character == 0 ? U' ' : c.character, out);
  }
  return out;
}

namespace {

// ESC [ 0 ... m for a foreground and a background of the palette (8-15: the
// bright forms), optionally reversed; what the console takes for its
// defaults is left out, so a terminal's own colours stay its own.
std::string graphics(int foreground, int background, bool bright, bool reverse) {
  // The leading 0 makes each sequence complete in itself, whatever was in force before. Colours
  // must be 0 to 7, with brightness passed apart: 3 on 4 with bright gives ESC [0;1;33;44m.
  std::string sgr = "\x1b[0";
  if (bright) sgr += ";1";
  if (reverse) sgr += ";7";
  if (foreground != ScreenModel::kDefaultForeground) sgr += ";3" + std::to_string(foreground);
  if (background != ScreenModel::kDefaultBackground) sgr += ";4" + std::to_string(background);
  return sgr + "m";
}

std::string cursorTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

}  // namespace

std::string ScreenModel::repaint() const {
  // The colours are reset before the erase, because cleared cells take the current colours.
  std::string out = graphics(kDefaultForeground, kDefaultBackground, false, false) + "\x1b[2J";
  for (int row = 1; row <= kRows; ++row) {
    // Each row is addressed by itself, since a full row leaves the cursor waiting at column 80.
    out += cursorTo(row, 1);
    std::string shown;  // the graphics in force
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& c = cell(row, column);
      // The two bytes sent for the left half already cover this cell.
      if (c.width == 0) continue;
      std::string wanted = graphics(c.foreground & 7, c.background & 7, c.foreground >= 8, false);
      if (wanted != shown) {
        out += wanted;
        shown = wanted;
      }
      if (c.code >> 8 == 0x1B) {
        out += '\x1b';
        out += static_cast<char>(c.code & 0xFF);
      } else if (c.code > 0xFF) {
        out += static_cast<char>(c.code >> 8);
        out += static_cast<char>(c.code & 0xFF);
      } else {
        out += static_cast<char>(c.code);
      }
    }
  }
  // Drawing the cells has changed both colours and cursor, so the program's own are set again
  // last. Here reverse is passed as a flag, because the current colours are stored unswapped.
  return out + graphics(foreground_, background_, bright_, reverse_) + cursorTo(row_, column_);
}

std::string ScreenModel::text() const {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    if (row > 1) out += '\n';
    out += rowText(row);
  }
  return out;
}

}  // namespace kesimo

namespace kesimo {

namespace {

// The characters of a printed page line by line (the line after the last
// line end left out when empty), each shown as on the screen.
std::vector<std::vector<SheetCharacter>> pageCharacters(std::string_view pageBytes) {
  // Starting with one line keeps lines.back() valid, even for an empty page.
  std::vector<std::vector<SheetCharacter>> lines(1);
  for (std::size_t i = 0; i < pageBytes.size(); ++i) {
    auto b = static_cast<unsigned char>(pageBytes[i]);
    // A lead byte at the end of the page, or one without a trail byte after it, falls through and
    // is handled as a single byte; the byte after it is then read on its own.
    if (sjis::isLeadByte(b) && i + 1 < pageBytes.size()) {
      auto trail = static_cast<unsigned char>(pageBytes[i + 1]);
      if (sjis::isTrailByte(trail)) {
        lines.back().push_back(SheetCharacter{std::string(shownDoubleByte(b, trail)), true});
        ++i;
        continue;
      }
    }
    SheetCharacter c;
    if (b == '\n') {
      lines.emplace_back();
      continue;
    }
    c.text = std::string(shownSingleByte(b));
    if (c.text.empty()) continue;  // control bytes and DEL
    lines.back().push_back(std::move(c));
  }
  // Just one empty line is taken off: "a", LF gives one line, and "a", LF, LF gives two. A closing
  // form feed adds no character, so the line holding it counts as empty.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

// Short pages are padded, but extra lines and long lines are kept whole, unlike in printedSheet.
std::string printedPageText(std::string_view pageBytes) {
  std::vector<std::vector<SheetCharacter>> lines = pageCharacters(pageBytes);
  while (lines.size() < static_cast<std::size_t>(kSheetLines)) lines.emplace_back();
  std::string out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) out += '\n';
    for (const SheetCharacter& c : lines[l]) out += c.text;
  }
  return out;
}

std::vector<std::vector<SheetCharacter>> printedSheet(std::string_view pageBytes) {
  std::vector<std::vector<SheetCharacter>> lines = pageCharacters(pageBytes);
  // This both pads a short page and drops the lines beyond the sheet.
  lines.resize(static_cast<std::size_t>(kSheetLines));
  for (std::vector<SheetCharacter>& line : lines) {
    int columns = 0;
    std::size_t kept = 0;
    for (; kept < line.size(); ++kept) {
      const int width = line[kept].wide ? 2 : 1;
      // With 73 columns used, a wide character would need 75 of the 74, so the line ends there.
      // Narrow characters after it are dropped too, although one would still fit.
      if (columns + width > kSheetColumns) break;
      columns += width;
    }
    line.resize(kept);
  }
  return lines;
}

}  // namespace kesimo
