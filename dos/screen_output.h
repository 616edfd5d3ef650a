// The screen half of the terminal: screen writes, held back until a flush
// and then given to the platform in one piece.
//
// Every escape sequence the programs send is built here:
//   ESC [2J            clear the screen
//   ESC [row;colH      place the cursor
//   ESC [7m ... ESC [0m  reverse video
//   ESC [3dm, [1;3dm, [4dm, [1;4dm, [3d;7m, [1;3d;7m, then ESC [0m  colours
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

class ScreenOutput {
 public:
  ScreenOutput(Platform& platform, PollWatch& pollWatch) : platform_(platform), pollWatch_(pollWatch) {}
  ScreenOutput(const ScreenOutput&) = delete;
  ScreenOutput& operator=(const ScreenOutput&) = delete;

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

  // Sends what has been written so far to the screen.
  void flush();
  // What is written from here on is the program's last screen (Platform::lastScreen).
  void lastScreen();

  // How many writes to the screen the program has made so far (input that
  // leaves it unchanged was not answered).
  std::uint64_t writeCount() const { return writeCount_; }

  // Background colours, or reverse video in their place ("/F").
  bool backgroundColours() const { return backgroundColours_; }
  void setBackgroundColours(bool on) { backgroundColours_ = on; }

 private:
  void out(std::string_view bytes);

  Platform& platform_;
  PollWatch& pollWatch_;
  std::string pending_;
  std::uint64_t writeCount_ = 0;
  bool backgroundColours_ = false;
};

}  // namespace kesimo
