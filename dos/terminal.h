// The program frame shared by both programs: the screen (dos/screen_output.h),
// the command tail (dos/command_tail.h), the clock and the tick wait
// (dos/tick_clock.h), what must be closed at the end
// (dos/open_resources.h), the poll watch and the two ways a program ends.
// The operations of its parts are also callable on it under the names the
// programs use. (The printer is dos/printer.h, the words and numbers of a
// line text/words.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dos/command_tail.h"
#include "dos/open_resources.h"
#include "dos/platform.h"
#include "dos/poll_watch.h"
#include "dos/screen_output.h"
#include "dos/tick_clock.h"
#include "text/text.h"
#include "text/words.h"

namespace kesimo {

class Terminal {
 public:
  // commandLine: the text after the program name.
  Terminal(Platform& platform, std::string_view commandLine);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  ScreenOutput& screen() { return screen_; }
  CommandTail& commandTail() { return commandTail_; }
  TickClock& clock() { return clock_; }
  OpenResources& openResources() { return open_; }
  Platform& platform() { return platform_; }
  // Told of everything the program does besides polling for input.
  PollWatch& pollWatch() { return pollWatch_; }
  // How many writes to the screen the program has made so far.
  std::uint64_t writeCount() const { return screen_.writeCount(); }

  // Ends the program with the exit code (0 normally, 1 after a failure),
  // closing what is still open (and saying so).
  [[noreturn]] void exitProgram(int exitCode = 0);
  [[noreturn]] void fatalError(std::string_view message);

  // Screen.
  void clearScreen() { screen_.clearScreen(); }
  void moveCursor(std::int32_t row, std::int32_t column) { screen_.moveCursor(row, column); }
  void writeText(std::string_view text) { screen_.writeText(text); }
  void writeChar(std::uint16_t code) { screen_.writeChar(code); }
  void newLine() { screen_.newLine(); }
  void writeSpaces(std::int32_t n) { screen_.writeSpaces(n); }
  void beep() { screen_.beep(); }
  void writeReverse(std::string_view text) { screen_.writeReverse(text); }
  void writeColoured(std::string_view text, Colour colour) { screen_.writeColoured(text, colour); }
  void writeNumber(std::int32_t n, Digits digits = Digits::Plain) { screen_.writeNumber(n, digits); }
  static std::string colourSequence(Colour colour, bool backgroundColours) {
    return ScreenOutput::colourSequence(colour, backgroundColours);
  }
  // Sends what has been written so far to the screen. Called before every
  // input poll, wait, child program and program end, so nothing is held back.
  void flush() { screen_.flush(); }
  // What is written from here on is the program's last screen: the host
  // draws it in the terminal's own colours (Platform::lastScreen).
  void lastScreen() { screen_.lastScreen(); }
  // Background colours, or reverse video in their place ("/F").
  bool backgroundColours() const { return screen_.backgroundColours(); }
  void setBackgroundColours(bool on) { screen_.setBackgroundColours(on); }

  // Command tail: the next word (text/words.h), or all of it.
  std::string nextToken() { return commandTail_.nextToken(); }
  std::string takeCommandTail() { return commandTail_.takeAll(); }

  // Clock.
  TimeOfDay getTime() { return clock_.getTime(); }
  void waitForNextSecond() { clock_.waitForNextSecond(); }
  void delayTicks(std::int32_t n) { clock_.delayTicks(n); }
  static std::optional<std::int32_t> delayTickSetting(std::string_view value) {
    return TickClock::delayTickSetting(value);
  }
  static constexpr std::int32_t kDefaultDelayLoopCount = TickClock::kDefaultDelayLoopCount;
  static constexpr std::int32_t kMaxDelayLoopCount = TickClock::kMaxDelayLoopCount;
  std::int32_t delayLoopCount() const { return clock_.delayLoopCount(); }

  // Open files.
  void registerOpen(OpenResource* resource) { open_.add(resource); }
  void unregisterOpen(OpenResource* resource) { open_.remove(resource); }
  std::size_t openCount() const { return open_.count(); }

 private:
  Platform& platform_;
  PollWatch pollWatch_;
  ScreenOutput screen_;
  CommandTail commandTail_;
  TickClock clock_;
  OpenResources open_;
};

}  // namespace kesimo
