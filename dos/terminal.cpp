/*
 * Assembles the terminal's parts and ends the program by throwing ProgramExit, once what is open
 * has been closed and the screen flushed.
 */
#include "dos/terminal.h"

namespace kesimo {

Terminal::Terminal(Platform& platform, std::string_view commandLine)
    : platform_(platform),
      screen_(platform, pollWatch_),
      commandTail_(commandLine),
      clock_(platform, pollWatch_, screen_) {}

void Terminal::exitProgram(int exitCode) {
  if (open_.count() > 0) {
    writeText("オープン中のファイルをクローズします。"_sj);
    newLine();
    open_.closeAll();
  }
  // Without this, the text above could stay held back.
  flush();
  throw ProgramExit{exitCode};
}

void Terminal::fatalError(std::string_view message) {
  writeText(message);
  newLine();
  beep();
  exitProgram(1);
}

}  // namespace kesimo
