// One step of the walk: the header and the direction prompt, the lane the
// player picks, the scroll, the question, the points, the marks of the three
// lanes and the message, the move down the lane, and the dead end.
#include <cstdint>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr int kRowsPerMove = 5;

// Right edges (pixels) of the mouse bands that pick the left, middle and
// right lane; a click further right picks nothing.
constexpr int kLeftBandEnd = 80;
constexpr int kMiddleBandEnd = 128;
constexpr int kRightBandEnd = 176;

Colour markColour(std::int32_t value) {
  if (value == 0) return Colour::BrightWhite;
  if (value == kBonus) return Colour::BrightCyan;
  return Colour::BrightYellow;
}

Colour messageColour(std::int32_t value) {
  if (value == kBonus) return Colour::BrightCyanBack;
  if (value == 0) return Colour::BrightCyan;
  return Colour::BrightYellow;
}

}  // namespace

// Each band includes its right edge: 80 gives lane 1, 81 and 128 give 2, 129 and 176 give 3, and
// 177 gives 0, which laneInput takes as no choice.
int Game::laneAtMouseX(int x) {
  if (x <= kLeftBandEnd) return 1;
  if (x <= kMiddleBandEnd) return 2;
  if (x <= kRightBandEnd) return 3;
  return 0;
}

// The mark goes through the same slotFor as the message in playStep, so the chosen lane's mark and
// message come from the same slot.
std::string_view Game::markFor(int lane) const { return settings_.mark(Settings::slotFor(course_.laneValue(lane))); }

void Game::drawStepHeader() {
  course_.clearLaneValues();
  term.writeColoured(tiles_.tileRow(junctionRow), Colour::Green);
  term.writeColoured("  Ｎｏ．"_sj, Colour::Magenta);
  term.writeNumber(course_.stepNumber(), Digits::FullWidth);
  term.writeColoured("  （のこり"_sj, Colour::Magenta);
  // The current step is not counted as remaining, so the last step of the course shows 0.
  term.writeNumber(kStepsPerCourse - course_.stepNumber(), Digits::FullWidth);
  term.writeColoured("）"_sj, Colour::Magenta);
  term.writeColoured("    ◆ポイント:"_sj, Colour::Cyan);
  term.writeNumber(course_.points(), Digits::FullWidth);
  term.newLine();
  for (int i = 0; i < 2; ++i) {
    term.writeColoured(tiles_.tileRow(threeLanesRow), Colour::Green);
    term.newLine();
  }
  term.writeText("　"_sj);
  term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
  term.writeReverse("←"_sj);
  term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
  term.writeReverse("↓"_sj);
  term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
  term.writeReverse("→"_sj);
  term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
  // No new line follows: playStep returns to the start of this row and overwrites it. Its 30
  // blanks must cover these 26 columns (6 blanks, 8 double-width characters, 4 blanks).
  term.writeColoured("      どのみちにする？    "_sj, Colour::BrightWhite);
}

int Game::laneInput() {
  // The release is awaited before the keys are drained, so keys typed during that wait are dropped
  // too. The loop below tests whether the button is down, so one still held from before could pick
  // a lane.
  if (mouseMode_ != MouseMode::Off) waitLeftRelease();
  drainKeys();
  while (true) {
    if (in.keyAvailable()) {
      in.translateKey();
      int lane = 0;
      switch (in.lastKey()) {
        case keys::Esc: farewell();
        case keys::Left: case keys::AltLeft: lane = 1; break;
        case keys::Down: case keys::AltDown: lane = 2; break;
        case keys::Right: case keys::AltRight: lane = 3; break;
        default: break;
      }
      if (lane == 0) continue;
      // Keys typed ahead are dropped here, so they cannot answer the question that may follow.
      drainKeys();
      return lane;
    }
    if (mouseMode_ == MouseMode::Off) continue;
    if (in.mouseLeftDown()) {
      int lane = laneAtMouseX(in.mouseX());
      if (lane != 0) return lane;
    } else if (in.mouseRightDown() && pauses_.longRightPress()) {
      farewell();
    }
  }
}

void Game::playStep() {
  // The lane values are settled before the input is read, so the player's choice has no influence
  // on them.
  course_.drawLaneValues();
  course_.chooseLane(laneInput());
  const int chosenLane = course_.chosenLane();
  const std::int32_t stepNumber = course_.stepNumber();

  // The chosen lane scrolls up; the blanks cover the prompt text.
  term.writeChar(13);
  term.writeColoured(tiles_.tileRow(threeLanesRow), Colour::Green);
  term.writeSpaces(30);
  // The new line comes before each row, leaving the cursor at the end of the last one. With two
  // tenths per row, the five rows take about a second.
  for (int i = 0; i < kRowsPerMove; ++i) {
    term.newLine();
    term.writeColoured(tiles_.tileRow(threeLanesRow), Colour::Green);
    pauses_.pauseTenth();
    pauses_.pauseTenth();
  }

  if (questionsEnabled_ && course_.laneValue(chosenLane) == 0 && questions_.hasQuestion(stepNumber)) {
    askQuestion();
    term.moveCursor(24, 1);
    pauses_.pauseSecond();
    pauses_.pauseSecond();
  }

  // Read only now, so that a value askQuestion gives the lane counts for the points, the mark and
  // the message alike.
  std::int32_t value = course_.laneValue(chosenLane);
  course_.addPoints(value);

  // The marks of all three lanes, then the message of the chosen one.
  term.newLine();
  term.writeText("　"_sj);
  for (int lane = 1; lane <= 3; ++lane) {
    term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
    term.writeColoured(markFor(lane), markColour(course_.laneValue(lane)));
  }
  term.writeColoured(tiles_.tileRow(treeBlock), Colour::Green);
  term.writeSpaces(6);
  term.writeColoured(settings_.message(Settings::slotFor(value)), messageColour(value));
  term.newLine();
  pauses_.pauseSecond();

  // Tested after the marks and the message are drawn, so the player sees what ended the walk.
  // Exactly zero ends it too: 3 points and a value of -3 lead here.
  if (course_.points() <= 0) deadEnd();

  // Lane 3, for example, draws five rows of tile 6 and then join row 7 in yellow. The middle lane
  // needs no join and repeats its own row, because every step goes on in the middle.
  int laneRow = chosenLane == 1 ? leftLaneRow : chosenLane == 2 ? middleLaneRow : rightLaneRow;
  int lastRow = chosenLane == 1 ? leftJoinRow : chosenLane == 2 ? middleLaneRow : rightJoinRow;
  Colour lastColour = chosenLane == 2 ? Colour::Cyan : Colour::Yellow;
  for (int i = 0; i < kRowsPerMove; ++i) {
    term.writeColoured(tiles_.tileRow(laneRow), Colour::Green);
    term.newLine();
    pauses_.pauseTenth();
  }
  term.writeColoured(tiles_.tileRow(lastRow), lastColour);
  term.newLine();
  pauses_.pauseTenth();

  // On the last step the closing stretch is cyan instead of green.
  Colour walkColour = stepNumber == kStepsPerCourse ? Colour::Cyan : Colour::Green;
  for (int i = 0; i < kRowsPerMove; ++i) {
    term.writeColoured(tiles_.tileRow(middleLaneRow), walkColour);
    term.newLine();
  }
}

void Game::deadEnd() {
  tellGameEnd(false);
  for (int i = 0; i < kRowsPerMove; ++i) {
    // Relies on the TileRow order: lanes 1, 2 and 3 give rows 4, 5 and 6, the left, middle and
    // right lane. Renumbering either side would draw the wrong lane.
    term.writeColoured(tiles_.tileRow(course_.chosenLane() + 3), Colour::Magenta);
    term.newLine();
  }
  term.writeColoured(tiles_.tileRow(wallRow), Colour::Magenta);
  term.newLine();
  term.writeColoured(tiles_.tileRow(wallRow), Colour::Red);
  term.newLine();
  term.newLine();
  term.writeColoured("　＊＊　ざんねん。もう、あるけない。＊＊　　"_sj, Colour::BrightYellow);
  term.writeColoured("◆ポイント:"_sj, Colour::Cyan);
  // A fixed zero, not course_.points(), so a total that fell below zero is still shown as 0.
  term.writeText("０"_sj);
  for (int i = 0; i < 3; ++i) term.newLine();
  term.writeText("  ［ESC］... おわり      ［ENTER］... もういちど     "_sj);
  waitEscOrEnter();
  restartGame();
}

}  // namespace kesimo
