// The Linux host of both programs: the process's terminal (or pipes), its
// clock, the printer destination and child programs. A HostSession owns the
// terminal for the whole run: it sets it up when constructed and restores it
// when destroyed, and on every signal that ends the program.
#pragma once

#include <memory>
#include <string>

#include "dos/platform.h"

namespace kesimo {

class HostSession {
 public:
  HostSession(int argc, char** argv);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  Platform& platform();
  // The program's arguments joined by single blanks, in Shift-JIS.
  const std::string& commandLine() const;
  // True when the window was too small at start and the player chose to
  // quit (window_size.h): the program ends at once, with exitCodeBeforeStart
  // (0 after Esc, 130 after Ctrl-C).
  bool quitBeforeStart() const;
  int exitCodeBeforeStart() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kesimo
