// A small model of the console for the chooser's tests: it plays the bytes a
// program wrote (cursor moves, clears, colours, Shift-JIS text) onto an
// 80 x 25 grid, so a test can read what a player would see on a row and how
// a cell is drawn.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "text/text.h"

namespace kesimo::testing {

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit ScreenModel(std::string_view bytes) { play(bytes); }

  // The text of a row from a column on (UTF-8), trailing blanks removed.
  std::string row(int r, int fromColumn = 1, int width = kColumns) const {
    std::string sj;
    for (int c = fromColumn; c < fromColumn + width && c <= kColumns; ++c) sj += cells_[r][c].bytes;
    while (!sj.empty() && sj.back() == ' ') sj.pop_back();
    return sjis::toUtf8(sj);
  }
  // The graphic rendition parameters the cell was written with ("" plain,
  // "1;46" bright cyan back, "7" reverse and so on).
  std::string attribute(int r, int c) const { return cells_[r][c].attribute; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int bells() const { return bells_; }

 private:
  struct Cell {
    std::string bytes = " ";
    std::string attribute;
  };

  void put(std::string bytes, int width) {
    if (row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns) {
      cells_[row_][column_] = {std::move(bytes), attribute_};
      if (width == 2 && column_ + 1 <= kColumns) cells_[row_][column_ + 1] = {"", attribute_};
    }
    column_ += width;
  }

  void play(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned char b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
        if (j >= s.size()) break;
        std::string params(s.substr(i + 2, j - i - 2));
        command(s[j], params);
        i = j + 1;
      } else if (b == 0x1b && i + 1 < s.size()) {
        put(std::string(s.substr(i, 2)), 1);  // a decoration character of the console
        i += 2;
      } else if (b == 7) {
        ++bells_;
        ++i;
      } else if (b == '\r') {
        column_ = 1;
        ++i;
      } else if (b == '\n') {
        ++row_;
        ++i;
      } else {
        std::size_t n = sjis::charLength(s, i);
        put(std::string(s.substr(i, n)), static_cast<int>(n));
        i += n;
      }
    }
  }

  void command(char final, const std::string& params) {
    if (final == 'H') {
      std::size_t semi = params.find(';');
      row_ = semi == std::string::npos ? 1 : std::stoi(params.substr(0, semi));
      column_ = semi == std::string::npos ? 1 : std::stoi(params.substr(semi + 1));
    } else if (final == 'J') {
      for (auto& r : cells_) r.fill(Cell{});
      row_ = column_ = 1;
    } else if (final == 'm') {
      attribute_ = params == "0" ? "" : params;
    }
  }

  std::array<std::array<Cell, kColumns + 2>, kRows + 2> cells_{};
  int row_ = 1;
  int column_ = 1;
  int bells_ = 0;
  std::string attribute_;
};

}  // namespace kesimo::testing
