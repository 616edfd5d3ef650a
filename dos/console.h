// The console layer as one object: what a program of this system is given to
// talk to the machine with.
#pragma once

#include <string_view>

#include "dos/files.h"
#include "dos/input.h"
#include "dos/platform.h"
#include "dos/printer.h"
#include "dos/terminal.h"

namespace kesimo {

struct Console {
  Console(Platform& platform, std::string_view commandLine, std::string hostDirectory = ".")
      : terminal(platform, commandLine),
        input(terminal),
        files(terminal, std::move(hostDirectory)),
        printer(terminal) {}
  Terminal terminal;
  Input input;
  Files files;
  Printer printer;
};

// Runs a program's main sequence; it ends through exitProgram (also when the
// sequence simply returns). Returns the exit code.
template <typename MainSequence>
int runMainSequence(Terminal& terminal, MainSequence&& mainSequence) {
  try {
    mainSequence();
    terminal.exitProgram();
  } catch (const ProgramExit& e) {
    terminal.flush();
    return e.code;
  }
}

}  // namespace kesimo
