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

}  // namespace

Terminal::Terminal(Platform& platform, std::string_view commandLine) : platform_(platform) {
  std::string_view tail = commandLine;
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  if (!commandTail_.store(tail)) {
    // A command line longer than the system ever passed: keep the whole
    // words that fit, so no option is cut in the middle.
    std::string rest(tail);
    std::string kept;
    while (true) {
      std::string word = takeToken(rest);
      if (word.empty() || kept.size() + word.size() + (kept.empty() ? 0 : 1) > commandTail_.capacity()) break;
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    commandTail_.store(kept);
  }
  if (auto mdelay = platform_.environment("MDELAY")) {
    if (std::optional<std::int32_t> ticks = delayTickSetting(*mdelay)) delayLoopCount_ = *ticks;
  }
}

// A tick of 0 or less is no length, and one beyond a tenth of a second
// would make every pause of the programs last minutes; a number beyond 32
// bits is out of that range too, not the low bits of it.
std::optional<std::int32_t> Terminal::delayTickSetting(std::string_view value) {
  NumberResult r = stringToNumber(value, Overflow::Refused);
  if (!r.ok || r.value < 1 || r.value > kMaxDelayLoopCount) return std::nullopt;
  return r.value;
}

void Terminal::out(std::string_view bytes) {
  pollWatch_.activity();
  ++writeCount_;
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
  seq += numberToText(row);
  seq += ';';
  seq += numberToText(column);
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
  out(colourSequence(colour, backgroundColours_));
  out(text);
  out("\x1b[0m");
}

void Terminal::writeNumber(std::int32_t n, Digits digits) { out(numberToText(n, digits)); }

std::string Terminal::nextToken() {
  std::string rest(commandTail_.view());
  std::string word = takeToken(rest);
  commandTail_.store(rest);
  return word;
}

std::string Terminal::takeCommandTail() {
  std::string tail(commandTail_.view());
  commandTail_.clear();
  return tail;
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
  platform_.sleepMicroseconds(static_cast<std::int64_t>(n) * delayLoopCount_);
}

void Terminal::registerOpen(OpenResource* resource) { open_.push_back(resource); }

void Terminal::unregisterOpen(OpenResource* resource) {
  open_.erase(std::remove(open_.begin(), open_.end(), resource), open_.end());
}

void Terminal::exitProgram(int exitCode) {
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
  exitProgram(1);
}

}  // namespace kesimo
