#include "dos/terminal.h"

#include <algorithm>

namespace kesimo {
namespace {

constexpr char kEsc = 0x1B;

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

std::string decimal(std::uint32_t magnitude) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return digits;
}

}  // namespace

Terminal::Terminal(Platform& platform, std::string_view commandLine) : platform_(platform) {
  std::string_view tail = commandLine;
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  if (!commandTail.store(tail)) {
    // A command line longer than the system ever passed: keep the whole
    // words that fit, so no option is cut in the middle.
    std::string rest(tail);
    std::string kept;
    while (true) {
      std::string word = takeTokenFrom(rest);
      if (word.empty() || kept.size() + word.size() + (kept.empty() ? 0 : 1) > commandTail.capacity()) break;
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    commandTail.store(kept);
  }
  if (auto mdelay = platform_.environment("MDELAY")) {
    if (std::optional<std::int32_t> ticks = delayTickSetting(*mdelay)) delayLoopCount = *ticks;
  }
}

// A tick of 0 or less is no length, and one beyond a tenth of a second
// would make every pause of the programs last minutes.
std::optional<std::int32_t> Terminal::delayTickSetting(std::string_view value) {
  NumberResult r = stringToNumber(value);
  if (!r.ok || r.value < 1 || r.value > kMaxDelayLoopCount) return std::nullopt;
  return r.value;
}

void Terminal::out(std::string_view bytes) {
  pollWatch_.activity();
  pending_.append(bytes);
  if (pending_.size() >= 4096) flush();
}

void Terminal::flush() {
  if (pending_.empty()) return;
  platform_.writeScreen(pending_);
  pending_.clear();
}

void Terminal::lastScreen() {
  flush();
  platform_.lastScreen();
}

void Terminal::clearScreen() {
  out("\x1b[2J");
}

void Terminal::moveCursor(std::int32_t row, std::int32_t column) {
  std::string seq = "\x1b[";
  seq += numberToTextPlain(row);
  seq += ';';
  seq += numberToTextPlain(column);
  seq += 'H';
  out(seq);
}

void Terminal::writeText(std::string_view text) { out(text); }

void Terminal::writeChar(std::uint16_t code) { out(sjis::codeBytes(code)); }

void Terminal::newLine() { out("\r\n"); }

void Terminal::writeSpaces(std::int32_t n) {
  if (n > 0) out(std::string(static_cast<std::size_t>(n), ' '));
}

void Terminal::beep() { out("\a"); }

void Terminal::writeReverse(std::string_view text) {
  out("\x1b[7m");
  out(text);
  out("\x1b[0m");
}

std::string Terminal::colourSequence(Colour colour, bool background) {
  std::string seq(1, kEsc);
  char d = static_cast<char>('0' + colourDigit(colour));
  switch (colourKind(colour)) {
    case Kind::Plain: seq += std::string("[3") + d + "m"; break;
    case Kind::Bright: seq += std::string("[1;3") + d + "m"; break;
    case Kind::Back: seq += background ? std::string("[4") + d + "m" : std::string("[3") + d + ";7m"; break;
    case Kind::BrightBack:
      seq += background ? std::string("[1;4") + d + "m" : std::string("[1;3") + d + ";7m";
      break;
  }
  return seq;
}

void Terminal::writeColoured(std::string_view text, Colour colour) {
  out(colourSequence(colour, backgroundColours));
  out(text);
  out("\x1b[0m");
}

void Terminal::writeNumber(std::int32_t n) { out(numberToText(n)); }

std::string Terminal::numberToTextPlain(std::int32_t n) {
  bool negative = n < 0;
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  return (negative ? "-" : "") + decimal(magnitude);
}

std::string Terminal::numberToText(std::int32_t n) const {
  std::string plain = numberToTextPlain(n);
  if (!fullWidthDigits) return plain;
  std::string wide;
  for (char c : plain) {
    if (c == '-') {
      wide += "\x81\x7c";
    } else {
      wide += '\x82';
      wide += static_cast<char>(0x4F + (c - '0'));
    }
  }
  return wide;
}

DigitResult Terminal::digitValue(std::uint16_t code) {
  if (code >= 0x30 && code <= 0x39) return {true, code - 0x30};
  if (code >= 0x824F && code <= 0x8258) return {true, code - 0x824F};
  return {false, 0};
}

NumberResult Terminal::stringToNumber(std::string_view text) {
  if (text.empty()) return {0, false};
  std::size_t pos = 0;
  bool minus = false;
  if (text[0] == '-') {
    minus = true;
    pos = 1;
  } else if (text.size() >= 2 && sjis::charCode(text, 0) == 0x817C) {
    minus = true;
    pos = 2;
  }
  if (pos >= text.size()) return {0, false};
  // Unsigned arithmetic: an overflowing number wraps instead of being undefined.
  std::uint32_t value = 0;
  while (pos < text.size()) {
    DigitResult d = digitValue(sjis::charCode(text, pos));
    if (!d.ok) return {0, false};
    value = value * 10u + static_cast<std::uint32_t>(d.value);
    pos += sjis::charLength(text, pos);
  }
  if (minus) value = 0u - value;
  return {static_cast<std::int32_t>(value), true};
}

// The screen is brought up to date first: a printer that does not take the
// page is reported on the screen, after what has been written there.
void Terminal::printerWrite(std::string_view text) {
  pollWatch_.activity();
  flush();
  platform_.writePrinter(text);
}

void Terminal::printerNewLine() {
  pollWatch_.activity();
  flush();
  platform_.writePrinter("\r");
  platform_.writePrinter("\n");
}

void Terminal::printerChar(std::uint16_t code) {
  pollWatch_.activity();
  flush();
  platform_.writePrinter(sjis::codeBytes(code));
}

bool Terminal::isSeparatorAt(std::string_view text, std::size_t pos) {
  std::uint16_t code = sjis::charCode(text, pos);
  return code <= 32 || code == 0x2C || code == 0xA4 || code == 0x8140 || code == 0x8143 || code == 0x8141;
}

std::string Terminal::takeTokenFrom(std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && isSeparatorAt(text, pos)) pos += sjis::charLength(text, pos);
  std::size_t start = pos;
  while (pos < text.size() && !isSeparatorAt(text, pos)) pos += sjis::charLength(text, pos);
  std::string word = text.substr(start, pos - start);
  text.erase(0, pos);
  return word;
}

TimeOfDay Terminal::getTime() {
  pollWatch_.activity();
  return platform_.timeOfDay();
}

void Terminal::waitForNextSecond() {
  pollWatch_.activity();
  flush();
  platform_.sleepUntilNextSecond();
}

void Terminal::delayTicks(std::int32_t n) {
  pollWatch_.activity();
  if (n <= 0) return;
  flush();
  platform_.sleepMicroseconds(static_cast<std::int64_t>(n) * delayLoopCount);
}

void Terminal::registerOpen(OpenResource* resource) { open_.push_back(resource); }

void Terminal::unregisterOpen(OpenResource* resource) {
  open_.erase(std::remove(open_.begin(), open_.end(), resource), open_.end());
}

void Terminal::exitProgram() {
  if (!open_.empty()) {
    writeText("オープン中のファイルをクローズします。"_sj);
    newLine();
    while (!open_.empty()) {
      OpenResource* r = open_.back();
      open_.pop_back();
      r->closeAtExit();
    }
  }
  flush();
  throw ProgramExit{exitCode};
}

void Terminal::fatalError(std::string_view message) {
  writeText(message);
  newLine();
  beep();
  exitCode = 1;
  exitProgram();
}

}  // namespace kesimo
