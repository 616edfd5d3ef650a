// A console for tests: captures every screen and printer byte, plays a
// script of input (console bytes and SGR mouse reports, as a pipe delivers
// them) and keeps a fake clock that only moves when the program waits, so no
// test waits real time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/platform.h"

namespace kesimo::testing {

class ScriptedPlatform : public Platform {
 public:
  ScriptedPlatform();

  // Queues input. It is delivered once `expect` (Shift-JIS bytes; empty: no
  // condition) has appeared in the screen output written since the previous
  // delivery, and the program has then polled idlePolls times without
  // finding input or waits without a timeout, that is, once it waits at its
  // prompt.
  ScriptedPlatform& when(std::string expect, std::string input);
  ScriptedPlatform& send(std::string input) { return when("", std::move(input)); }
  // SGR mouse reports for a cell.
  static std::string press(int column, int row, int button = 0);
  static std::string release(int column, int row, int button = 0);
  static std::string motion(int column, int row);
  static std::string click(int column, int row, int button = 0) {
    return press(column, row, button) + release(column, row, button);
  }

  // Everything written to the screen / the printer.
  std::string screen;
  std::string printer;
  // The number of screen bytes written when each script step was delivered.
  std::vector<std::size_t> deliveredAt;
  // For each script step: whether it was delivered at a wait without a
  // timeout, and how many waits with a timeout that found nothing came
  // between the previous step and this one.
  std::vector<bool> deliveredWithoutTimeout;
  std::vector<int> timedWaitsBefore;
  // Every wait without a timeout the program asked for.
  int waitsWithoutTimeout = 0;
  // With recordWaits on, the wait of every poll, in order.
  bool recordWaits = false;
  std::vector<int> waits;
  bool mouseReporting = false;
  // Whether the reports stand for a real pointer (as on a terminal).
  bool pointerReal = false;
  int idlePolls = 3;
  // When the script is used up: report the end of input (as a closed pipe
  // does), or keep answering that nothing is there.
  bool endWhenDone = true;
  // Virtual time in microseconds since the start of the test.
  std::int64_t now = 0;
  // Time of day at now == 0.
  TimeOfDay start{10, 0, 0};
  // How often the program has read the clock.
  long clockReads = 0;
  // The script ends (End is reported) once this much virtual time has gone
  // by or this many polls were made: a program stuck in a loop ends too.
  std::int64_t timeLimit = 6LL * 3600 * 1000000;
  std::int64_t pollLimit = 20000000;
  std::map<std::string, std::string> env;
  // The lines given to note, in order.
  std::vector<std::string> notes;
  std::function<int(const std::vector<std::string>&)> onRunProgram;
  std::vector<std::vector<std::string>> programsRun;

  bool scriptDone() const { return steps_.empty() && pending_.empty(); }
  // Screen output written after the last script step was delivered.
  std::string screenSinceLastInput() const;

  void writeScreen(std::string_view bytes) override { screen.append(bytes); }
  void writePrinter(std::string_view bytes) override { printer.append(bytes); }
  InputEvent nextInput(int waitMilliseconds) override;
  void setMouseReporting(bool on) override { mouseReporting = on; }
  bool pointerPositionIsReal() const override { return pointerReal; }
  TimeOfDay timeOfDay() override;
  void sleepMicroseconds(std::int64_t microseconds) override;
  std::optional<std::string> environment(const char* name) override;
  void note(std::string_view line) override { notes.emplace_back(line); }
  int runProgram(const std::vector<std::string>& words) override;

 private:
  struct Step {
    std::string expect;
    std::string input;
  };
  std::deque<Step> steps_;
  std::string pending_;  // delivered, not yet taken by the program
  std::size_t searchFrom_ = 0;
  int idleCount_ = 0;
  int timedWaits_ = 0;
  std::int64_t polls_ = 0;
};

}  // namespace kesimo::testing
