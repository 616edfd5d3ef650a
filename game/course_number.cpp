// The course prompt, the start picture and the game's random generator. A
// course number seeds the generator, and every random decision of a course
// is drawn from it in a fixed order, so the same number gives the same
// course.
#include <cstdint>
#include <string>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr std::int32_t kBonus = 5;
constexpr int kEntryColumns = 6;
constexpr int kPictureBlanks = 52;

}  // namespace

std::int32_t Game::nextRandom() {
  // 64-bit arithmetic: for every seed the prompt can give the result is the
  // same as in 32 bits, and no other seed can overflow.
  std::int64_t seed = (static_cast<std::int64_t>(randomSeed) * 97 + 3) % 1000000;
  randomSeed = static_cast<std::int32_t>(seed);
  std::int32_t range = randomRange < 1 ? 1 : randomRange;
  return static_cast<std::int32_t>((seed / 1000) % range) + 1;
}

std::int32_t Game::randomPenalty() {
  randomRange = 5;
  return nextRandom() - 8;
}

void Game::drawLaneValues() {
  randomRange = 3;
  std::int32_t bonusLane = nextRandom();
  laneValues[bonusLane] = kBonus;
  randomRange = 3;
  std::int32_t penaltyLane = nextRandom();
  laneValues[penaltyLane] = randomPenalty();
}

void Game::askCourseNumber() {
  term.moveCursor(10, 1);
  term.writeColoured("    ★ なんばんのケシモでゲームする？ ★"_sj, Colour::BrightCyan);
  term.moveCursor(12, 1);
  term.writeColoured("       ？ "_sj, Colour::BrightWhite);

  if (mouseMode_ == MouseMode::Full) {
    waitLeftRelease();
    courseNumber = numberPadInput();
  } else {
    KeyCode key = in.readKey();
    if (key == keys::Tab && questionsEnabled_) launchChooser();
    in.pushBackKey(key);
    std::string text = in.readLine(kEntryColumns);
    // Anything that is no number counts as 0 and ends the game.
    courseNumber = stringToNumber(text).value;
  }

  if (courseNumber == 0) {
    term.clearScreen();
    farewell();
  }
  randomSeed += courseNumber;
  if (courseNumber < 0) printCourse();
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
    term.writeColoured(tileRows[junctionRow], Colour::Yellow);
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
    term.writeColoured(tileRows[r.tile], r.colour);
    if (r.blanks) term.writeSpaces(kPictureBlanks);
    term.newLine();
  }
}

}  // namespace kesimo
