// The spine of the game: start-up and options, the delay calibration and the
// pauses built on it, the title screen, the loop of steps of one course, the
// goal screen, the end prompt and the farewell.
#include <string>
#include <string_view>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr std::int32_t kStartPoints = 10;
constexpr std::int32_t kStartSeed = 900429;
constexpr int kLongPressChecks = 15;
// At the end prompts a click left of this pixel quits, from it on plays again.
constexpr int kEndPromptSplit = 190;
constexpr int kRowHeight = 16;
constexpr int kTallRowHeight = 19;

// The option letter of a word: the second character when the first is "/";
// 0 when the word is no option. value is the rest of the word.
char optionLetter(std::string_view word, std::string_view& value) {
  if (word.size() < 2 || word[0] != '/' || sjis::isLeadByte(word[1])) return 0;
  value = word.substr(2);
  char c = word[1];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void Game::restartGame() { throw RestartGame{}; }

void Game::gameMain() {
  while (true) {
    try {
      if (marks[1].empty()) {
        setDefaultTiles();
        parseOptions();
        loadSettings();
        if (delayCalibration == 0) calibrateDelay();
        if (questionsEnabled == 1) loadQuestions();
      }
      points = kStartPoints;
      while (true) {
        drawTitleScreen();
        randomSeed = kStartSeed;
        askCourseNumber();
        if (mouseMode != 0) in.mouseMoveTo(264, 104);
        for (stepNumber = 1; stepNumber <= kStepsPerCourse; ++stepNumber) {
          drawStepHeader();
          playStep();
        }
        drawGoalScreen();
        if (mouseMode != 0) waitLeftRelease();
        waitEscOrEnter();
      }
    } catch (const RestartGame&) {
      // Everything in progress is abandoned; the game begins again.
    }
  }
}

void Game::parseOptions() {
  term.backgroundColours = true;
  questionsEnabled = 1;
  rowHeight = kRowHeight;
  while (true) {
    std::string word = term.nextToken();
    if (word.empty()) break;
    std::string_view value;
    switch (optionLetter(word, value)) {
      case 'L': {
        // A count of 0 or less is no pause length: the pause is measured.
        NumberResult n = stringToNumber(value);
        if (n.ok && n.value > 0) delayCalibration = n.value;
        break;
      }
      case 'O': alternativeTiles(); break;
      case 'M':
        in.mouseInit();
        mouseMode = 1;
        break;
      case 'G': questionsEnabled = 0; break;
      case 'F': term.backgroundColours = false; break;
      case 'T':
        rowHeight = kTallRowHeight;
        in.mouseInit();
        mouseMode = 2;
        break;
      default: break;  // a word that is no option of this game
    }
  }
  // Terminal mouse reports come in cells; they are scaled to the row
  // height the question screen counts with.
  in.setPixelsPerRow(rowHeight);
}

void Game::calibrateDelay() {
  delayCalibration = 0;
  int second = term.getTime().second;
  int now = second;
  while (now == second) now = term.getTime().second;
  second = now;
  while (term.getTime().second == second) {
    term.delayTicks(5);
    ++delayCalibration;
  }
}

void Game::pauseSecond() {
  for (std::int32_t i = 0; i < delayCalibration; ++i) term.delayTicks(5);
}

void Game::pauseTenth() {
  std::int32_t count = delayCalibration / 10;
  for (std::int32_t i = 0; i < count; ++i) term.delayTicks(5);
}

void Game::drainKeys() {
  while (true) {
    while (in.keyAvailable()) {
    }
    pauseTenth();
    if (!in.keyAvailable()) return;
  }
}

void Game::waitLeftRelease() {
  while (in.mouseLeftDown()) {
    // Keys typed meanwhile stay for later; looking for them also notices
    // when the input has ended, so this wait cannot last for ever.
    if (in.keyAvailable()) in.pushBackKey(in.lastKey);
  }
}

void Game::waitEscOrEnter() {
  drainKeys();
  while (true) {
    if (in.keyAvailable()) {
      in.translateKey();
      if (in.lastKey == keys::Esc) farewell();
      if (in.lastKey == keys::Enter) break;
      continue;
    }
    if (mouseMode != 0 && in.mouseLeftDown()) {
      if (in.mouseX >= kEndPromptSplit) break;
      farewell();
    }
  }
  if (mouseMode != 0) in.mouseCursor(1);
}

bool Game::longRightPress() {
  for (int check = 0; check < kLongPressChecks; ++check) {
    pauseTenth();
    if (!in.mouseRightDown()) return false;
  }
  return true;
}

void Game::farewell() {
  term.beep();
  if (mouseMode != 0) in.mouseEnd();
  for (int i = 0; i < 4; ++i) term.newLine();
  term.writeText(titleLine());
  term.newLine();
  term.newLine();
  term.writeColoured("　　　　　　　　　　　　　　　　★ ま た ね ★"_sj, Colour::Cyan);
  term.newLine();
  term.exitProgram();
}

std::string Game::titleLine() const {
  std::string line(" 　　　Ｋｅｓｉｍｏ　Ｇａｍｅ　　v1.20"_sj);
  line += "    ";
  line += "　"_sj;
  line += "こどものクイズ"_sj;
  std::size_t used = sjis::columns(line);
  if (used < 80) line.append(80 - used, ' ');
  return line;
}

void Game::drawTitleScreen() {
  term.clearScreen();
  term.writeColoured(titleLine(), Colour::BlueBack);

  // titleFrame
  const std::string_view edge = "◆◇◇◇◇◇◇◇◇◇◇◇◇◇◇◇◇◆"_sj;
  const std::string side = std::string("◇"_sj) + std::string(32, ' ') + std::string("◇"_sj);
  const std::string name = std::string("◇"_sj) + std::string(9, ' ') + std::string("ケシモ・ゲーム"_sj) +
                           std::string(9, ' ') + std::string("◇"_sj);
  const std::string_view rows[] = {edge, side, name, side, edge};
  for (int i = 0; i < 5; ++i) {
    term.moveCursor(3 + i, 9);
    term.writeColoured(rows[i], Colour::BrightGreenBack);
  }

  // pointsFrame
  const std::string_view bar = "◆―――――――――◆"_sj;
  const std::string box = std::string("｜"_sj) + std::string(18, ' ') + std::string("｜"_sj);
  term.moveCursor(3, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(4, 55);
  term.writeColoured(box, Colour::Green);
  term.moveCursor(5, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(4, 57);
  term.writeColoured("ポイント:"_sj, Colour::Cyan);
  term.writeNumber(points, Digits::FullWidth);

  // collectionFrame
  if (questionsEnabled != 1) return;
  term.moveCursor(7, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(8, 55);
  term.writeColoured(box, Colour::Green);
  term.moveCursor(9, 55);
  term.writeColoured(box, Colour::Green);
  term.moveCursor(10, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(12, 56);
  term.writeColoured(mouseMode == 1 ? "右ﾛﾝｸﾞｸﾘｯｸ..問題変更"_sj : "[TAB]...問題を変える"_sj, Colour::Magenta);
  term.moveCursor(8, 57);
  term.writeColoured("問題:"_sj, Colour::Cyan);
  term.writeText(collectionTitle);
  term.moveCursor(9, 57);
  term.writeColoured("作者:"_sj, Colour::Cyan);
  term.writeText(collectionAuthor);
}

void Game::drawGoalScreen() {
  term.writeColoured(tileRows[junctionRow], Colour::Cyan);
  term.newLine();
  term.writeColoured(tileRows[junctionRow], Colour::Blue);
  term.newLine();
  term.newLine();
  term.writeColoured("  ＊＊  ゴール！！  ＊＊    "_sj, Colour::BrightCyan);
  term.writeColoured("◆ポイント:"_sj, Colour::Cyan);
  term.writeNumber(points, Digits::FullWidth);
  for (int i = 0; i < 3; ++i) term.newLine();
  term.writeText("  ［ESC］... おわり      ［ENTER］... もういちど      "_sj);
}

}  // namespace kesimo
