// The spine of the game: start-up and options, the delay calibration and the
// pauses built on it, the title screen, the loop of steps of one course, the
// goal screen, the end prompt and the farewell.
#include <string>
#include <string_view>

#include "dos/delay_memory.h"
#include "game/game.h"
#include "versions.h"

namespace kesimo {
namespace {

// At the end prompts a click left of this pixel quits, from it on plays again.
constexpr int kEndPromptSplit = 190;
constexpr int kRowHeight = 16;
constexpr int kTallRowHeight = 19;

}  // namespace

void Game::restartGame() { throw RestartGame{}; }

void Game::gameMain() {
  while (true) {
    try {
      if (settings_.mark(1).empty()) {
        tiles_.setDefaultTiles();
        parseOptions();
        loadSettings();
        if (pauses_.delayCalibration() == 0) {
          pauses_.setDelayCalibration(rememberedCalibration(term, [this] {
            pauses_.calibrateDelay();
            return pauses_.delayCalibration();
          }));
        }
        if (questionsEnabled_) loadQuestions();
      }
      course_.resetPoints();
      while (true) {
        drawTitleScreen();
        course_.resetSeed();
        askCourseNumber();
        if (mouseMode_ != MouseMode::Off) in.mouseMoveTo(264, 104);
        for (int step = 1; step <= kStepsPerCourse; ++step) {
          course_.setStepNumber(step);
          drawStepHeader();
          playStep();
        }
        tellGameEnd(true);
        drawGoalScreen();
        if (mouseMode_ != MouseMode::Off) waitLeftRelease();
        waitEscOrEnter();
      }
    } catch (const RestartGame&) {
      // Everything in progress is abandoned; the game begins again.
    }
  }
}

PlayedCollection Game::playedCollection() const {
  return {questions_.collectionTitle(), questions_.collectionAuthor()};
}

// A game without questions (/G, or no VEX.DAT) played no collection.
void Game::tellGameEnd(bool goal) {
  if (!questionsEnabled_) return;
  GameEnd end;
  end.collection = playedCollection();
  end.goal = goal;
  end.points = course_.points();
  term.platform().gameEnded(end);
}

void Game::parseOptions() { applyOptions(ProgramOptions::parse(term.takeCommandTail(), kGameOptionLetters)); }

// The mouse mode and the pause length stay as they were unless an option
// gives them: a restart reads the (by then empty) command tail again.
void Game::applyOptions(const ProgramOptions& options) {
  term.setBackgroundColours(options.backgroundColours());
  questionsEnabled_ = options.questionsEnabled();
  rowHeight_ = options.tallRows() ? kTallRowHeight : kRowHeight;
  if (options.delayCalibration() > 0) pauses_.setDelayCalibration(options.delayCalibration());
  if (options.alternativeTiles()) tiles_.alternativeTiles();
  if (options.mouseMode() != MouseMode::Off) {
    in.mouseInit();
    mouseMode_ = options.mouseMode();
  }
  // Terminal mouse reports come in cells; they are scaled to the row
  // height the question screen counts with.
  in.setPixelsPerRow(rowHeight_);
}

void Game::drainKeys() {
  // Each takeKey takes the key it finds, so these loops discard the keys
  // typed ahead; a key found after the pause is dropped as well.
  while (true) {
    while (in.takeKey()) {
    }
    pauses_.pauseTenth();
    if (!in.takeKey()) return;
  }
}

void Game::waitLeftRelease() {
  while (in.mouseLeftDown()) {
    // Keys typed meanwhile stay for later: takeKey takes one out of the
    // input, so it is pushed back. Looking for them also notices when the
    // input has ended, so this wait cannot last for ever.
    if (in.takeKey()) in.pushBackKey(in.lastKey());
  }
}

void Game::waitEscOrEnter() {
  drainKeys();
  while (true) {
    if (in.keyAvailable()) {
      in.translateKey();
      if (in.lastKey() == keys::Esc) farewell();
      if (in.lastKey() == keys::Enter) break;
      continue;
    }
    if (mouseMode_ != MouseMode::Off && in.mouseLeftDown()) {
      if (in.mouseX() >= kEndPromptSplit) break;
      farewell();
    }
  }
  if (mouseMode_ != MouseMode::Off) in.mouseCursor(1);
}

void Game::farewell() {
  term.lastScreen();
  term.beep();
  if (mouseMode_ != MouseMode::Off) in.mouseEnd();
  for (int i = 0; i < 4; ++i) term.newLine();
  term.writeText(titleLine());
  term.newLine();
  term.newLine();
  term.writeColoured("　　　　　　　　　　　　　　　　★ ま た ね ★"_sj, Colour::Cyan);
  term.newLine();
  term.exitProgram();
}

std::string Game::titleLine() const {
  std::string line(" 　　　Ｋｅｓｉｍｏ　Ｇａｍｅ　　v"_sj);
  line += kGameVersion;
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
  term.writeNumber(course_.points(), Digits::FullWidth);

  // collectionFrame
  if (!questionsEnabled_) return;
  term.moveCursor(7, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(8, 55);
  term.writeColoured(box, Colour::Green);
  term.moveCursor(9, 55);
  term.writeColoured(box, Colour::Green);
  term.moveCursor(10, 55);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(12, 56);
  term.writeColoured(mouseMode_ == MouseMode::Full ? "右ﾛﾝｸﾞｸﾘｯｸ..問題変更"_sj : "[TAB]...問題を変える"_sj, Colour::Magenta);
  term.moveCursor(8, 57);
  term.writeColoured("問題:"_sj, Colour::Cyan);
  term.writeText(questions_.collectionTitle());
  term.moveCursor(9, 57);
  term.writeColoured("作者:"_sj, Colour::Cyan);
  term.writeText(questions_.collectionAuthor());
}

void Game::drawGoalScreen() {
  term.writeColoured(tiles_.tileRow(junctionRow), Colour::Cyan);
  term.newLine();
  term.writeColoured(tiles_.tileRow(junctionRow), Colour::Blue);
  term.newLine();
  term.newLine();
  term.writeColoured("  ＊＊  ゴール！！  ＊＊    "_sj, Colour::BrightCyan);
  term.writeColoured("◆ポイント:"_sj, Colour::Cyan);
  term.writeNumber(course_.points(), Digits::FullWidth);
  for (int i = 0; i < 3; ++i) term.newLine();
  term.writeText("  ［ESC］... おわり      ［ENTER］... もういちど      "_sj);
}

}  // namespace kesimo
