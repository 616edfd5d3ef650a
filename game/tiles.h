// The texts every course picture is built from: the nine tile rows of the
// screen and the nine print pieces of the paper course, in the standard or
// the alternative character set.
#pragma once

#include <array>
#include <string_view>

#include "text/text.h"

namespace kesimo {

// Indices into the tile rows.
enum TileRow : int {
  junctionRow = 1,
  threeLanesRow = 2,
  leftJoinRow = 3,
  leftLaneRow = 4,
  middleLaneRow = 5,
  rightLaneRow = 6,
  rightJoinRow = 7,
  wallRow = 8,
  treeBlock = 9,
};

class Tiles {
 public:
  static constexpr int kPieces = 9;

  void setDefaultTiles();
  // Trees and box-drawing lines of the alternative character set ("/O").
  void alternativeTiles();

  // Rows and pieces 1..9; anything else is an empty text.
  const FixedText<24>& tileRow(int index) const { return tileRows_[valid(index) ? index : 0]; }
  const FixedText<14>& printPiece(int index) const { return printPieces_[valid(index) ? index : 0]; }

 private:
  static bool valid(int index) { return index >= 1 && index <= kPieces; }

  std::array<FixedText<24>, kPieces + 1> tileRows_{};     // 1..9
  std::array<FixedText<14>, kPieces + 1> printPieces_{};  // 1..9
};

}  // namespace kesimo
