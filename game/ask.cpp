// The question screen: a framed box over the walk with the step's question
// and its three choices, answered by key or by a click on a choice row, then
// judged: a right answer makes the chosen lane worth 5 points, a wrong one
// costs a random penalty.
#include "game/game.h"

namespace kesimo {
namespace {

// The frame, 70 columns wide.
std::string_view frameTop() { return "・―――――――――――――――――――――――――――――――――・"_sj; }
std::string_view frameSide() { return "｜"_sj; }
std::string_view frameBottom() { return "・――――――――――なぞをといて、さきにすすもう―――――――――・"_sj; }
constexpr std::int32_t kFrameInsideColumns = 66;

// The choice a key picks: the arrow shown beside a choice, its digit or the
// function key of that number. Left and right both pick the middle choice.
int choiceForKey(KeyCode key) {
  switch (key) {
    case '1': case keys::Up: case keys::AltUp: return 1;
    case '2': case keys::Right: case keys::AltRight: case keys::Left: case keys::AltLeft: return 2;
    case '3': case keys::Down: case keys::AltDown: return 3;
    default: return 0;
  }
}

// The choice a click at vertical pixel y picks, h pixels to a text row: the
// bands run from just above each choice row to just above the next one.
int choiceForPointer(std::int32_t y, std::int32_t h) {
  if (y <= 5 * h) return 0;
  if (y <= 7 * h + 4) return 1;
  if (y <= 9 * h + 4) return 2;
  if (y < 12 * h) return 3;
  return 0;
}

}  // namespace

void Game::drawQuestionFrame() {
  term.beep();
  pauses_.pauseTenth();
  // Without background colours the box stands out less; a second beep
  // draws the player's eye to it.
  if (!term.backgroundColours()) term.beep();
  term.moveCursor(3, 5);
  term.writeText(" ");
  term.writeColoured(frameTop(), Colour::BrightRedBack);
  for (int row = 4; row <= 12; ++row) {
    term.moveCursor(row, 5);
    term.writeText(" ");
    term.writeColoured(frameSide(), Colour::BrightRedBack);
    term.writeSpaces(kFrameInsideColumns);
    term.writeColoured(frameSide(), Colour::BrightRedBack);
  }
  term.moveCursor(13, 5);
  term.writeText(" ");
  term.writeColoured(frameBottom(), Colour::BrightRedBack);
}

void Game::showQuestion() {
  // A step number out of range shows empty texts.
  const std::int32_t q = course_.stepNumber();
  auto texts = [&](int k) -> std::string_view { return questions_.questionText(q, k); };
  drawQuestionFrame();
  term.moveCursor(5, 10);
  term.writeColoured(texts(1), Colour::BrightWhite);
  term.moveCursor(7, 10);
  term.writeReverse("↑"_sj);
  term.moveCursor(7, 14);
  term.writeColoured(texts(2), Colour::BrightCyan);
  term.moveCursor(9, 11);
  term.writeReverse("→"_sj);
  term.moveCursor(9, 14);
  term.writeColoured(texts(3), Colour::BrightCyan);
  term.moveCursor(11, 10);
  term.writeReverse("↓"_sj);
  term.moveCursor(11, 14);
  term.writeColoured(texts(4), Colour::BrightCyan);
  term.moveCursor(13, 78);
}

void Game::askQuestion() {
  const std::int32_t stepNumber = course_.stepNumber();
  const int chosenLane = course_.chosenLane();
  if (stepNumber < 1 || stepNumber > kStepsPerCourse || !Course::isLane(chosenLane)) return;
  showQuestion();
  drainKeys();
  int choice = 0;
  while (choice == 0) {
    if (in.keyAvailable()) {
      in.translateKey();
      choice = choiceForKey(in.lastKey());
    } else if (mouseMode_ != MouseMode::Off && in.mouseLeftDown()) {
      choice = choiceForPointer(in.mouseY(), rowHeight_);
    }
  }
  const bool right = choice == questions_.questionAnswer(stepNumber);
  term.moveCursor(5 + 2 * choice, 14);
  if (right) {
    term.writeColoured(questions_.questionText(stepNumber, choice + 1), Colour::BrightCyanBack);
    course_.setLaneValue(chosenLane, kBonus);
  } else {
    term.writeColoured(questions_.questionText(stepNumber, choice + 1), Colour::MagentaBack);
    course_.setLaneValue(chosenLane, course_.randomPenalty());
  }
  JudgedQuestion judged;
  judged.collection = playedCollection();
  judged.step = stepNumber;
  for (int k = 1; k <= 4; ++k) judged.texts[static_cast<std::size_t>(k - 1)] = questions_.questionText(stepNumber, k);
  judged.answer = questions_.questionAnswer(stepNumber);
  judged.choice = choice;
  judged.right = right;
  term.platform().questionJudged(judged);
  term.moveCursor(13, 26);
  if (right) {
    term.writeColoured("◆◆◆◆　あ　た　り　◆◆◆◆"_sj, Colour::BrightCyan);
  } else {
    term.writeColoured("◇◇◇◇　は　ず　れ　◇◇◇◇"_sj, Colour::BrightMagenta);
  }
  term.newLine();
}

}  // namespace kesimo
