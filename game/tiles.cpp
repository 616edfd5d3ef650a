#include <cstdint>
#include <string>
#include <string_view>

#include "game/tiles.h"

#include "text/text.h"

namespace kesimo {
namespace {

// Standard tile rows 1..9: margin, side walls and lanes in full-width cells.
std::string_view standardTileRow(int index) {
  switch (index) {
    case junctionRow: return "　森森　　　　　　　森森"_sj;
    case threeLanesRow: return "　森森　森森　森森　森森"_sj;
    case leftJoinRow: return "　森森　　　　森森森森森"_sj;
    case leftLaneRow: return "　森森　森森森森森森森森"_sj;
    case middleLaneRow: return "　森森森森森　森森森森森"_sj;
    case rightLaneRow: return "　森森森森森森森森　森森"_sj;
    case rightJoinRow: return "　森森森森森　　　　森森"_sj;
    case wallRow: return "　森森森森森森森森森森森"_sj;
    case treeBlock: return "森森"_sj;
  }
  return {};
}

// Standard print pieces 1..9 for the paper course.
std::string_view standardPrintPiece(int index) {
  switch (index) {
    case 1: return "　　　┃　　　"_sj;
    case 2: return "┏━━╋━━┓"_sj;
    case 3: return "┃　　┃　　┃"_sj;
    case 4: return "┃　　"_sj;
    case 5: return "┃　　　　　　"_sj;
    case 6: return "┗━━┓　　　"_sj;
    case 7: return "　　┃"_sj;
    case 8: return "　　　　　　┃"_sj;
    case 9: return "　　　┏━━┛"_sj;
  }
  return {};
}

// One character of the alternative set: the standard double-byte code and
// the code that replaces it.
struct CodeSwap {
  std::uint16_t standard;
  std::uint16_t alternative;
};

constexpr CodeSwap kTreeSwap{0x9058, 0x87E9};      // 森, trees of the lanes
constexpr CodeSwap kWallTreeSwap{0x9058, 0x87EA};  // 森, trees of the dead end
constexpr CodeSwap kBoxSwaps[] = {
    {0x84AC, 0x86BF},  // ┏
    {0x84AD, 0x86C0},  // ┓
    {0x84AF, 0x86C1},  // ┗
    {0x84AE, 0x86C2},  // ┛
    {0x84AA, 0x86C3},  // ━
    {0x84AB, 0x86C4},  // ┃
    {0x84B4, 0x86C9},  // ╋
};

// The text with every listed double-byte code replaced; the layout (and so
// the length) stays the same because every code is two bytes either way.
template <std::size_t N>
std::string swapCodes(std::string_view text, const CodeSwap (&swaps)[N]) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size(); pos += sjis::charLength(text, pos)) {
    std::uint16_t code = sjis::charCode(text, pos);
    for (const CodeSwap& s : swaps) {
      if (code == s.standard) {
        code = s.alternative;
        break;
      }
    }
    out += sjis::codeBytes(code);
  }
  return out;
}

}  // namespace

void Tiles::setDefaultTiles() {
  for (int i = 1; i <= kPieces; ++i) tileRows_[i].store(standardTileRow(i));
  for (int i = 1; i <= kPieces; ++i) printPieces_[i].store(standardPrintPiece(i));
}

void Tiles::alternativeTiles() {
  for (int i = 1; i <= kPieces; ++i) {
    const CodeSwap tree[] = {i == wallRow ? kWallTreeSwap : kTreeSwap};
    tileRows_[i].store(swapCodes(standardTileRow(i), tree));
  }
  for (int i = 1; i <= kPieces; ++i) printPieces_[i].store(swapCodes(standardPrintPiece(i), kBoxSwaps));
}

}  // namespace kesimo
