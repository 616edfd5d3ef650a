// The course prompt and the start picture. The number typed seeds the
// course's random generator (game/course.h).
#include <cstdint>
#include <string>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr int kEntryColumns = 6;
constexpr int kPictureBlanks = 52;

}  // namespace

void Game::askCourseNumber() {
  term.moveCursor(10, 1);
  term.writeColoured("    ★ なんばんのケシモでゲームする？ ★"_sj, Colour::BrightCyan);
  term.moveCursor(12, 1);
  term.writeColoured("       ？ "_sj, Colour::BrightWhite);

  if (mouseMode_ == MouseMode::Full) {
    waitLeftRelease();
    course_.startCourse(numberPadInput());
  } else {
    KeyCode key = in.readKey();
    if (key == keys::Tab && questionsEnabled_) launchChooser();
    in.pushBackKey(key);
    std::string text = in.readLine(kEntryColumns);
    // Anything that is no number counts as 0 and ends the game.
    course_.startCourse(stringToNumber(text).value);
  }

  if (course_.courseNumber() == 0) {
    term.lastScreen();
    term.clearScreen();
    farewell();
  }
  if (course_.courseNumber() < 0) printCourse();
  drawStartPicture();
}

void Game::drawStartPicture() {
  term.moveCursor(3, 5);
  term.writeSpaces(72);
  term.moveCursor(4, 5);
  term.writeSpaces(72);
  term.moveCursor(5, 1);
  term.writeColoured("  ★  ゲームスタート  ★"_sj, Colour::BrightYellow);
  term.writeSpaces(kPictureBlanks);
  for (int row = 6; row <= 8; ++row) {
    term.moveCursor(row, 1);
    term.writeColoured(tiles_.tileRow(junctionRow), Colour::Yellow);
    term.writeSpaces(kPictureBlanks);
  }
  term.newLine();

  // Rows 9 to 20, each followed by a line break; the blanks behind some of
  // them clear what the title screen left there.
  struct PictureRow {
    int tile;
    Colour colour;
    bool blanks;
  };
  const PictureRow rows[] = {
      {middleLaneRow, Colour::Green, true}, {middleLaneRow, Colour::Yellow, true},
      {leftJoinRow, Colour::Green, false},  {leftLaneRow, Colour::Yellow, true},
      {leftLaneRow, Colour::Green, false},  {junctionRow, Colour::Yellow, false},
      {rightLaneRow, Colour::Green, false}, {rightLaneRow, Colour::Green, false},
      {rightJoinRow, Colour::Yellow, false}, {middleLaneRow, Colour::Green, false},
      {middleLaneRow, Colour::Green, false}, {middleLaneRow, Colour::Green, false},
  };
  for (const PictureRow& r : rows) {
    term.writeColoured(tiles_.tileRow(r.tile), r.colour);
    if (r.blanks) term.writeSpaces(kPictureBlanks);
    term.newLine();
  }
}

}  // namespace kesimo
