// Changing the question collection: the chooser VEXC runs as a child program
// with the game's mouse, colour and delay settings, writes the chosen
// collection to VEX.DAT, and the game reads it and starts afresh.
#include "game/game.h"

namespace kesimo {

std::string Game::chooserCommandLine() const {
  std::string command = "VEXC.COM ";
  // Only the full mouse mode is handed on: with the tall mouse rows the
  // chooser runs without the mouse.
  if (mouseMode_ == MouseMode::Full) command += "/M ";
  if (!term.backgroundColours()) command += "/F ";
  if (pauses_.delayCalibration() != 0) command += "/L" + numberToText(pauses_.delayCalibration());
  return command;
}

void Game::launchChooser() {
  term.beep();
  term.clearScreen();
  FixedText<80> command;
  command.store(chooserCommandLine());
  if (mouseMode_ == MouseMode::Full) {
    // The right button that may have asked for the chooser is let go first,
    // so the chooser does not take it for its own. Keys typed meanwhile are
    // dropped (the game starts afresh anyway); looking for them also notices
    // when the input has ended, so the wait cannot last for ever.
    while (in.mouseRightDown()) in.keyAvailable();
  }
  files.runProgram(command);
  loadQuestions();
  restartGame();
}

}  // namespace kesimo
