// What a player sees of the bytes a program wrote, for tests: the bytes are
// played onto the product's own console screen model (dos/screen_model.h,
// the one the web edition draws), and read back as the text of a row, the
// colours of a cell, and what was drawn where.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "dos/screen_model.h"
#include "text/console_stream.h"
#include "text/text.h"

namespace kesimo::testing {

// The colours a cell is drawn in (the console's 16 colours).
struct Look {
  int foreground = ScreenModel::kDefaultForeground;
  int background = ScreenModel::kDefaultBackground;
  bool operator==(const Look&) const = default;
};

// The colours a text gets after ESC [ params m from the console's default
// ("" or "0": the default itself; "1;46" bright on cyan; "7" reverse).
inline Look lookOf(std::string_view params) {
  ScreenModel model;
  model.write("\x1b[" + std::string(params) + "mX");
  const ScreenModel::Cell& cell = model.cell(1, 1);
  return {cell.foreground, cell.background};
}
// A cell's colours compared with the colours of those parameters.
inline bool operator==(const Look& look, std::string_view params) { return look == lookOf(params); }

inline std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "{fg " << look.foreground << ", bg " << look.background << "}";
}

class ConsoleScreen {
 public:
  static constexpr int kRows = ScreenModel::kRows;
  static constexpr int kColumns = ScreenModel::kColumns;

  explicit ConsoleScreen(std::string_view bytes) {
    model_.write(bytes);
    countStray(bytes);
  }

  // The text of a row from a column on (UTF-8), trailing blanks (half- and
  // full-width) removed.
  std::string row(int r, int fromColumn = 1, int width = kColumns) const {
    std::string text;
    for (int c = fromColumn; c < fromColumn + width && c <= kColumns; ++c) {
      const ScreenModel::Cell& cell = model_.cell(r, c);
      if (cell.width != 0) text += utf8::encode(cell.character);
    }
    while (true) {
      if (!text.empty() && text.back() == ' ') {
        text.pop_back();
      } else if (text.size() >= 3 && text.compare(text.size() - 3, 3, "\u3000") == 0) {
        text.resize(text.size() - 3);
      } else {
        return text;
      }
    }
  }

  // The colours of a cell, comparable with the parameters of the ESC [ m
  // that gives them: attribute(4, 10) == "1;46".
  Look attribute(int r, int c) const {
    const ScreenModel::Cell& cell = model_.cell(r, c);
    return {cell.foreground, cell.background};
  }

  // Whether something shows in a cell: a character, or a colour other than
  // the default.
  bool drawn(int r, int c) const {
    const ScreenModel::Cell& cell = model_.cell(r, c);
    return cell.character != U' ' || attribute(r, c) != Look{};
  }
  // True when every cell that shows something lies within rows top..bottom,
  // columns left..right.
  bool drawnOnlyWithin(int top, int left, int bottom, int right) const {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (drawn(r, c) && (r < top || r > bottom || c < left || c > right)) return false;
    return true;
  }

  int cursorRow() const { return model_.cursorRow(); }
  int cursorColumn() const { return model_.cursorColumn(); }
  int bells() const { return model_.beeps(); }
  // Bytes that are no text and none of the console commands a screen is drawn
  // with (cursor position, clear, colours, BEL, CR, LF): other control bytes,
  // other sequences, ESC with another byte.
  int strayBytes() const { return stray_; }

 private:
  void countStray(std::string_view bytes) {
    struct Counter {
      int& stray;
      void doubleByte(unsigned char, unsigned char) {}
      void loneLeadByte() {}
      void decoration(unsigned char) { ++stray; }
      void sequence(std::string_view text, unsigned char final) {
        if (!ConsoleStreamReader::plainParameters(text) || (final != 'H' && final != 'J' && final != 'm')) ++stray;
      }
      void singleByte(unsigned char b) {
        if ((b < 0x20 && b != 7 && b != '\r' && b != '\n') || b == 0x7F) ++stray;
      }
    } counter{stray_};
    ConsoleStreamReader reader;
    reader.read(bytes, counter);
    reader.finish(counter);
  }

  ScreenModel model_;
  int stray_ = 0;
};

}  // namespace kesimo::testing
