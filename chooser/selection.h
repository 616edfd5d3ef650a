// Where the chooser's highlight stands: the listed name (its row and column
// on the page of names, or none), the genre menu's cursor, and the point
// where the pointer was last placed, from which the mouse's pushes are
// measured.
#pragma once

#include <cstdint>

#include "chooser/name_page.h"

namespace kesimo {

class Selection {
 public:
  // Row 1..10 and column 1..5 of the highlighted name; column 0 while no
  // name is highlighted.
  int row() const { return row_; }
  int column() const { return column_; }
  bool onName() const { return column_ != 0; }
  // The highlighted name's place on the page, row after row (1 = the first).
  int entry() const { return (row_ - 1) * kGridColumns + column_; }
  // Highlights entry n of the page; false (and nothing changes) when the
  // page has no place n.
  bool selectEntry(int n) {
    if (n < 1 || n > kEntriesPerPage) return false;
    row_ = (n - 1) / kGridColumns + 1;
    column_ = n - (row_ - 1) * kGridColumns;
    return true;
  }
  // No name highlighted (the page is not shown yet).
  void clearName() { column_ = 0; }

  // The genre menu's cursor: the genre 1..count it stands on.
  int genre() const { return genre_; }
  void setGenre(int g) { genre_ = g; }
  // Moves the cursor by delta; a move past the first or the last of count
  // genres does nothing.
  void moveGenre(int delta, int count) {
    if (genre_ + delta >= 1 && genre_ + delta <= count) genre_ += delta;
  }

  // Where the pointer was last placed, in pixels.
  std::int32_t referenceY() const { return referenceY_; }
  std::int32_t referenceX() const { return referenceX_; }
  void placeReference(std::int32_t y, std::int32_t x) {
    referenceY_ = y;
    referenceX_ = x;
  }

 private:
  int row_ = 1;
  int column_ = 0;
  int genre_ = 1;
  std::int32_t referenceY_ = 0;
  std::int32_t referenceX_ = 0;
};

}  // namespace kesimo
