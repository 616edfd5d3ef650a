// The game KESIMO: it owns the state of the whole run, in small types that
// keep their own rules, and coordinates them. The state survives restarts.
//   dos/options.h           the options of the command line
//   dos/pauses.h            the delay calibration and the pauses
//   game/course.h           course number, random generator, points, step, lanes
//   game/question_store.h   the questions, title and author of VEX.DAT
//   game/tiles.h            tile rows and print pieces
//   game/settings.h         the marks and messages of KESMO.CFG
// Each group of the game's operations is in a source file of its own:
//   game/main_loop.cpp      start-up, options, title, goal, end prompt, farewell
//   game/course_number.cpp  course prompt, start picture
//   game/walk.cpp           step header, lane input, moves, dead end
//   game/loader.cpp         the collection file VEX.DAT
//   game/ask.cpp            the question screen and its judge
//   game/number_pad.cpp     the mouse number pad
//   game/launch.cpp         starting the chooser
//   game/print.cpp          a printed page of courses
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/options.h"
#include "dos/pauses.h"
#include "game/course.h"
#include "game/question_store.h"
#include "game/settings.h"
#include "game/tiles.h"

namespace kesimo {

// Thrown by restartGame, caught by gameMain: every nested call is abandoned
// and the game begins again at its start.
struct RestartGame {};

class Game {
 public:
  explicit Game(Console& console);

  // ---- start-up and main loop (game/main_loop.cpp)
  [[noreturn]] void gameMain();
  // Reads the options of the command tail (once: the tail is used up).
  void parseOptions();
  void applyOptions(const ProgramOptions& options);
  [[noreturn]] void farewell();
  std::string titleLine() const;
  void drawTitleScreen();

  // ---- the walk (game/walk.cpp)
  static int laneAtMouseX(int x);  // lane 1..3 a left click picks; 0: none
  [[noreturn]] void deadEnd();

  // ---- questions (loader, ask, number_pad, launch)
  void loadQuestions();
  void showLoadError(collection::LoadMessage message);
  void askQuestion();
  void showQuestion();
  std::int32_t numberPadInput();
  [[noreturn]] void launchChooser();
  std::string chooserCommandLine() const;

  // ---- settings and printing (settings, print)
  void loadSettings() { settings_.loadSettings(files); }
  [[noreturn]] void printCourse();

  // ---- state of the whole run
  Pauses& pauses() { return pauses_; }
  MouseMode mouseMode() const { return mouseMode_; }
  std::int32_t rowHeight() const { return rowHeight_; }
  bool questionsEnabled() const { return questionsEnabled_; }
  void setQuestionsEnabled(bool on) { questionsEnabled_ = on; }

  Course& course() { return course_; }
  const Course& course() const { return course_; }

  QuestionStore& questions() { return questions_; }
  const QuestionStore& questions() const { return questions_; }

  Tiles& tiles() { return tiles_; }
  const Tiles& tiles() const { return tiles_; }
  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }

 private:
  // Helpers called only from the game's own sources.
  // game/main_loop.cpp
  [[noreturn]] void restartGame();
  void drainKeys();
  void waitLeftRelease();  // until the left mouse button is let go
  void waitEscOrEnter();
  void drawGoalScreen();
  // For the host's record of the games (Platform::questionJudged and
  // gameEnded): the collection in use, and a game's end told.
  PlayedCollection playedCollection() const;
  void tellGameEnd(bool goal);
  // game/course_number.cpp
  void askCourseNumber();
  void drawStartPicture();
  // game/walk.cpp
  void drawStepHeader();
  void playStep();
  int laneInput();
  std::string_view markFor(int lane) const;
  // game/loader.cpp, game/ask.cpp, game/number_pad.cpp
  // reason: why, on the row below the text (Files::fileErrorReason).
  void errorBox(std::string_view text, std::string_view reason = {});
  void drawQuestionFrame();
  bool pointerOnPad();

  Console& console;
  Terminal& term;
  Input& in;
  Files& files;
  Printer& printer;
  Pauses pauses_;
  Course course_;
  QuestionStore questions_;
  Tiles tiles_;
  Settings settings_;
  MouseMode mouseMode_ = MouseMode::Off;
  std::int32_t rowHeight_ = 16;
  bool questionsEnabled_ = false;
  TextFile questionFile;
};

}  // namespace kesimo
