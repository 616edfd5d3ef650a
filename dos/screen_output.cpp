/*
 * Turns text, cursor moves and colours into console bytes and gathers them in pending_, which
 * flush hands to the platform. The writing methods all go through out, which keeps their order,
 * tells the poll watch that something happened and counts the write. Bytes may stay in the buffer,
 * so a caller that needs the screen up to date has to flush.
 */
#include "dos/screen_output.h"

#include <algorithm>

namespace kesimo {
namespace {

constexpr char kEsc = 0x1B;

// Bright and background forms share the digit of their base colour; colourKind tells them apart.
int colourDigit(Colour c) {
  switch (c) {
    case Colour::Red: return 1;
    case Colour::Green: case Colour::BrightGreen: case Colour::BrightGreenBack: return 2;
    case Colour::Yellow: case Colour::YellowBack: case Colour::BrightYellow: case Colour::BrightYellowBack: return 3;
    case Colour::Blue: case Colour::BlueBack: return 4;
    case Colour::Magenta: case Colour::MagentaBack: case Colour::BrightMagenta: return 5;
    case Colour::Cyan: case Colour::BrightCyan: case Colour::BrightCyanBack: return 6;
    case Colour::BrightWhite: return 7;
    case Colour::BrightRedBack: return 1;
  }
  return 7;
}

enum class Kind { Plain, Bright, Back, BrightBack };

Kind colourKind(Colour c) {
  switch (c) {
    case Colour::Red: case Colour::Green: case Colour::Yellow: case Colour::Blue: case Colour::Magenta:
    case Colour::Cyan:
      return Kind::Plain;
    case Colour::BlueBack: case Colour::MagentaBack: case Colour::YellowBack:
      return Kind::Back;
    case Colour::BrightWhite: case Colour::BrightGreen: case Colour::BrightYellow: case Colour::BrightMagenta:
    case Colour::BrightCyan:
      return Kind::Bright;
    case Colour::BrightRedBack: case Colour::BrightGreenBack: case Colour::BrightYellowBack:
    case Colour::BrightCyanBack:
      return Kind::BrightBack;
  }
  return Kind::Plain;
}

}  // namespace

void ScreenOutput::out(std::string_view bytes) {
  pollWatch_.activity();
  ++writeCount_;
  pending_.append(bytes);
  // The check follows the append, so one call's bytes are never split between two platform writes.
  if (pending_.size() >= 4096) flush();
}

void ScreenOutput::flush() {
  if (pending_.empty()) return;
  platform_.writeScreen(pending_);
  pending_.clear();
}

void ScreenOutput::lastScreen() {
  // Earlier output has to be written first, while the host still draws in the console's colours.
  flush();
  platform_.lastScreen();
}

void ScreenOutput::clearScreen() {
  out("\x1b[2J");
}

void ScreenOutput::moveCursor(std::int32_t row, std::int32_t column) {
  std::string seq = "\x1b[";
  seq += numberToText(row);
  seq += ';';
  seq += numberToText(column);
  seq += 'H';
  out(seq);
}

void ScreenOutput::writeText(std::string_view text) { out(text); }

void ScreenOutput::writeChar(std::uint16_t code) { out(sjis::codeBytes(code)); }

void ScreenOutput::newLine() { out("\r\n"); }

void ScreenOutput::writeSpaces(std::int32_t n) {
  // The test also keeps a negative count from turning into a huge unsigned size.
  if (n > 0) out(std::string(static_cast<std::size_t>(n), ' '));
}

void ScreenOutput::beep() { out("\a"); }

void ScreenOutput::writeReverse(std::string_view text) {
  out("\x1b[7m");
  out(text);
  // Parameter 0 resets everything, so any colour set before the text ends here too.
  out("\x1b[0m");
}

std::string ScreenOutput::colourSequence(Colour colour, bool background) {
  std::string seq(1, kEsc);
  char d = static_cast<char>('0' + colourDigit(colour));
  switch (colourKind(colour)) {
    case Kind::Plain: seq += std::string("[3") + d + "m"; break;
    case Kind::Bright: seq += std::string("[1;3") + d + "m"; break;
    // Without background colours the same look comes from reverse video: BlueBack is ESC [44m with
    // them and ESC [34;7m without.
    case Kind::Back: seq += background ? std::string("[4") + d + "m" : std::string("[3") + d + ";7m"; break;
    case Kind::BrightBack:
      seq += background ? std::string("[1;4") + d + "m" : std::string("[1;3") + d + ";7m";
      break;
  }
  return seq;
}

void ScreenOutput::writeColoured(std::string_view text, Colour colour) {
  out(colourSequence(colour, backgroundColours_));
  out(text);
  out("\x1b[0m");
}

void ScreenOutput::writeNumber(std::int32_t n, Digits digits) { out(numberToText(n, digits)); }

}  // namespace kesimo
