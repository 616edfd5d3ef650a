// A printed page of courses: four columns side by side, each a course of
// four forks drawn with the print pieces, for playing with pencil and paper.
// The page is 4 blocks of 12 lines and ends with a form feed; nothing else is
// sent to the printer, so any printer that takes plain Shift-JIS text prints
// it as it is.
#include <array>
#include <string_view>

#include "game/game.h"

namespace kesimo {

namespace {

constexpr int kBlocks = 4;
constexpr int kColumns = 4;
constexpr int kThreeLaneLines = 5;  // lines 3 to 7 of a block
constexpr std::uint16_t kFormFeed = 12;

enum Direction : std::int32_t { goLeft = 1, goMiddle = 2, goRight = 3 };

// Sends one line in which every column holds the same piece.
void printSameCells(Printer& printer, std::string_view piece) {
  for (int column = 1; column <= kColumns; ++column) {
    printer.printerWrite(piece);
    if (column < kColumns) printer.printerWrite("　　　"_sj);
  }
  printer.printerNewLine();
}

}  // namespace

[[noreturn]] void Game::printCourse() {
  term.newLine();
  term.writeText("      Ｂ５縦用紙をセットして［ENTER］を押してちょ。"_sj);
  // Esc (or a click on the left) ends the game here, before anything is printed.
  waitEscOrEnter();

  const std::string_view gap = "　　"_sj;
  for (int block = 1; block <= kBlocks; ++block) {
    printSameCells(printer, tiles_.printPiece(1));
    printSameCells(printer, tiles_.printPiece(2));
    for (int line = 1; line <= kThreeLaneLines; ++line) printSameCells(printer, tiles_.printPiece(3));

    // Which lane each column's path takes at this fork.
    std::array<std::int32_t, kColumns + 1> columnLanes{};  // 1..4
    for (int column = 1; column <= kColumns; ++column) columnLanes[column] = course_.nextRandom(kLanes);

    // Lines 8 to 11: two lanes end at their marks, the path goes on and turns
    // back into the middle.
    for (int printRow = 1; printRow <= 4; ++printRow) {
      for (int column = 1; column <= kColumns; ++column) {
        FixedText<14> printCell;
        switch (columnLanes[column]) {
          case goLeft:
            if (printRow == 1) {
              printCell.store(tiles_.printPiece(4));
              printCell.append(settings_.mark(6));
              printCell.append(gap);
              printCell.append(settings_.mark(7));
            } else {
              printCell.store(tiles_.printPiece(printRow == 4 ? 6 : 5));
            }
            break;
          case goMiddle:
            if (printRow == 1) {
              printCell.store(settings_.mark(4));
              printCell.append(tiles_.printPiece(7));
              printCell.append(gap);
              printCell.append(settings_.mark(5));
            } else {
              printCell.store(tiles_.printPiece(1));
            }
            break;
          default:  // goRight
            if (printRow == 1) {
              printCell.store(settings_.mark(3));
              printCell.append(gap);
              printCell.append(settings_.mark(2));
              printCell.append(tiles_.printPiece(7));
            } else {
              printCell.store(tiles_.printPiece(printRow == 4 ? 9 : 8));
            }
            break;
        }
        printer.printerWrite(printCell);
        if (column < kColumns) printer.printerWrite("　　　"_sj);
      }
      printer.printerNewLine();
    }

    printSameCells(printer, tiles_.printPiece(1));
  }
  printer.printerChar(kFormFeed);
  restartGame();
}

}  // namespace kesimo
