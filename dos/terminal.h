// Terminal output and the program frame shared by both programs: screen
// writes, the command line, the clock, the tick wait and the two ways a
// program ends. (The printer is dos/printer.h, the words and numbers of a
// line text/words.h.)
//
// Every escape sequence the programs send is built here:
//   ESC [2J            clear the screen
//   ESC [row;colH      place the cursor
//   ESC [7m ... ESC [0m  reverse video
//   ESC [3dm, [1;3dm, [4dm, [1;4dm, [3d;7m, [1;3d;7m, then ESC [0m  colours
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/platform.h"
#include "dos/poll_watch.h"
#include "text/text.h"
#include "text/words.h"

namespace kesimo {

enum class Colour {
  Red,
  Green,
  Yellow,
  Blue,
  Magenta,
  Cyan,
  BlueBack,
  MagentaBack,
  YellowBack,
  BrightWhite,
  BrightGreen,
  BrightYellow,
  BrightMagenta,
  BrightCyan,
  BrightRedBack,
  BrightGreenBack,
  BrightYellowBack,
  BrightCyanBack,
};

// Something that must be closed when the program ends (an open TextFile).
class OpenResource {
 public:
  virtual void closeAtExit() = 0;

 protected:
  ~OpenResource() = default;
};

class Terminal {
 public:
  // commandLine: the text after the program name.
  Terminal(Platform& platform, std::string_view commandLine);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Screen.
  void clearScreen();
  void moveCursor(std::int32_t row, std::int32_t column);
  void writeText(std::string_view text);
  void writeChar(std::uint16_t code);
  void newLine();
  void writeSpaces(std::int32_t n);
  void beep();
  void writeReverse(std::string_view text);
  void writeColoured(std::string_view text, Colour colour);
  void writeNumber(std::int32_t n, Digits digits = Digits::Plain);
  static std::string colourSequence(Colour colour, bool backgroundColours);

  // Program frame.
  // Removes and returns the next word of the command tail (text/words.h).
  std::string nextToken();
  // Removes and returns the whole command tail.
  std::string takeCommandTail();

  TimeOfDay getTime();
  // Sleeps until the clock's second changes, without using the processor.
  void waitForNextSecond();
  void delayTicks(std::int32_t n);
  // The tick length an MDELAY value gives, from 1 to kMaxDelayLoopCount
  // microseconds; nothing when the value is no such number (the tick then
  // stays kDefaultDelayLoopCount).
  static std::optional<std::int32_t> delayTickSetting(std::string_view value);
  static constexpr std::int32_t kDefaultDelayLoopCount = 532;
  static constexpr std::int32_t kMaxDelayLoopCount = 100000;
  // Ends the program with the exit code (0 normally, 1 after a failure).
  [[noreturn]] void exitProgram(int exitCode = 0);
  [[noreturn]] void fatalError(std::string_view message);

  // What is written from here on is the program's last screen: the host
  // draws it in the terminal's own colours (Platform::lastScreen).
  void lastScreen();

  // Sends what has been written so far to the screen. Called before every
  // input poll, wait, child program and program end, so nothing is held back.
  void flush();

  void registerOpen(OpenResource* resource);
  void unregisterOpen(OpenResource* resource);
  std::size_t openCount() const { return open_.size(); }

  Platform& platform() { return platform_; }
  // Told of everything the program does besides polling for input.
  PollWatch& pollWatch() { return pollWatch_; }
  // How many writes to the screen the program has made so far (input that
  // leaves it unchanged was not answered).
  std::uint64_t writeCount() const { return writeCount_; }

  // Background colours, or reverse video in their place ("/F").
  bool backgroundColours() const { return backgroundColours_; }
  void setBackgroundColours(bool on) { backgroundColours_ = on; }
  // Microseconds of one tick (MDELAY).
  std::int32_t delayLoopCount() const { return delayLoopCount_; }

 private:
  bool backgroundColours_ = false;
  FixedText<128> commandTail_;
  std::int32_t delayLoopCount_ = kDefaultDelayLoopCount;

  void out(std::string_view bytes);

  Platform& platform_;
  PollWatch pollWatch_;
  std::uint64_t writeCount_ = 0;
  std::string pending_;
  std::vector<OpenResource*> open_;
};

}  // namespace kesimo
