#include "host/terminal/input_decoder.h"

#include "dos/keys.h"
#include "host/terminal/mouse_report.h"
#include "text/text.h"

namespace kesimo {
namespace {

constexpr auto kEsc = static_cast<unsigned char>(keys::Esc);
// The cursor keys in the order of the final bytes A B C D of their sequences.
constexpr unsigned char kArrows[] = {keys::Up, keys::Down, keys::Right, keys::Left};
// A CSI sequence longer than this is no key; the rest of it is skipped.
constexpr std::size_t kMaxCsi = 40;

// Parses "digits;digits" (the cursor position report's parameters).
bool parsePair(std::string_view text, int& first, int& second) {
  std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0 || semicolon + 1 == text.size()) return false;
  auto number = [](std::string_view digits, int& value) {
    if (digits.size() > 6) return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  return number(text.substr(0, semicolon), first) && number(text.substr(semicolon + 1), second);
}

}  // namespace

InputEvent InputDecoder::takeEvent() {
  if (events_.empty()) return {};
  InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

void InputDecoder::emitByte(unsigned char b) {
  InputEvent e{InputEvent::Kind::Byte};
  e.byte = b;
  events_.push_back(e);
}

void InputDecoder::emitFunctionKey(int n) {
  for (char c : keys::functionKeyBytes(n)) emitByte(static_cast<unsigned char>(c));
}

void InputDecoder::emitMouse(const MouseReport& report) {
  InputEvent e{InputEvent::Kind::Mouse};
  e.mouse = report;
  events_.push_back(e);
}

void InputDecoder::feed(unsigned char byte, std::int64_t nowMs) {
  lastByteMs_ = nowMs;
  if (source_ == Source::Terminal) {
    feedTerminal(byte);
  } else {
    feedPipe(byte);
  }
}

std::int64_t InputDecoder::millisecondsUntilSettled(std::int64_t nowMs) const {
  std::int64_t left = lastByteMs_ + kSequenceTimeoutMs - nowMs;
  return left < 0 ? 0 : left;
}

void InputDecoder::timePassed(std::int64_t nowMs) {
  if (waiting() && nowMs - lastByteMs_ >= kSequenceTimeoutMs) settle();
}

void InputDecoder::endOfInput() {
  if (waiting()) settle();
}

// An incomplete sequence whose time is up: a lone ESC is the Esc key, a
// pipe's bytes are delivered as they are, anything else is dropped.
void InputDecoder::settle() {
  if (state_ == State::Escape) {
    emitByte(kEsc);
  } else if (state_ == State::PipeEscape) {
    for (char c : sequence_) emitByte(static_cast<unsigned char>(c));
  }
  sequence_.clear();
  state_ = State::Ground;
}

// The sequence gathered so far, read as a mouse report: a complete one is
// delivered and the decoder is back at its ground state.
ReportParse InputDecoder::takeMouseReport() {
  MouseReport report;
  std::size_t length = 0;
  ReportParse parse = parseMouseReport(sequence_, report, length);
  if (parse == ReportParse::Complete) {
    emitMouse(report);
    sequence_.clear();
    state_ = State::Ground;
  }
  return parse;
}

// ---- From a pipe ------------------------------------------------------------

void InputDecoder::feedPipe(unsigned char b) {
  if (state_ != State::PipeEscape) {
    if (b == kEsc) {
      state_ = State::PipeEscape;
      sequence_.assign(1, static_cast<char>(kEsc));
    } else {
      emitByte(b);
    }
    return;
  }
  sequence_ += static_cast<char>(b);
  bool stillMouse = false;
  if (sequence_.size() == 2) {
    stillMouse = b == '[';
  } else if (sequence_.size() == 3) {
    stillMouse = b == '<';
  } else {
    ReportParse parse = takeMouseReport();
    if (parse == ReportParse::Complete) return;
    stillMouse = parse == ReportParse::Incomplete;
  }
  if (stillMouse) return;
  // Not a mouse report: the bytes before this one are ordinary bytes, and
  // this one is looked at afresh (it may start a report itself).
  std::string before = sequence_.substr(0, sequence_.size() - 1);
  sequence_.clear();
  state_ = State::Ground;
  for (char c : before) emitByte(static_cast<unsigned char>(c));
  feedPipe(b);
}

// ---- From a terminal ----------------------------------------------------------

void InputDecoder::ground(unsigned char b) {
  sequence_.clear();
  state_ = State::Ground;
  if (b == kEsc) {
    state_ = State::Escape;
    sequence_.assign(1, static_cast<char>(kEsc));
  } else if (b == keys::Delete || b == keys::Backspace) {
    emitByte(keys::Backspace);  // whichever of the two bytes the terminal sends for it
  } else if (b < 0x80) {
    emitByte(b);
  } else if (b >= 0xC2 && b <= 0xF4) {
    utf8Needed_ = b <= 0xDF ? 1 : (b <= 0xEF ? 2 : 3);
    sequence_.assign(1, static_cast<char>(b));
    state_ = State::Utf8;
  }
  // Any other byte is no start of a character and is dropped.
}

void InputDecoder::escape(unsigned char b) {
  switch (b) {
    case '[':
      sequence_ += '[';
      state_ = State::Csi;
      return;
    case 'O':
      state_ = State::Ss3;
      return;
    case ']': case 'P': case '_': case '^': case 'X':
      state_ = State::String;  // OSC, DCS, APC, PM, SOS: skipped to their end
      sequence_.clear();
      return;
    case kEsc:
      emitByte(kEsc);  // Esc pressed twice: the first one stands alone
      return;
    default:
      // Alt with a key: dropped with its key (a UTF-8 character after ESC
      // loses its lead byte here and the rest of it is dropped as stray).
      sequence_.clear();
      state_ = State::Ground;
      return;
  }
}

void InputDecoder::finishCsi() {
  std::string_view seq = sequence_;
  std::string_view params = seq.substr(2, seq.size() - 3);
  char final = seq.back();
  if (final >= 'A' && final <= 'D' && params.empty()) {
    emitByte(kArrows[final - 'A']);
  } else if (final == '~') {
    if (params == "3") {
      emitByte(keys::Delete);
    } else if (params.size() == 2 && params[0] == '1' && params[1] >= '1' && params[1] <= '0' + keys::kFunctionKeys) {
      emitFunctionKey(params[1] - '0');
    }
  } else if (MouseReport report; final == 'M' && parseDecimalMouseReport(params, report)) {
    emitMouse(report);
  } else if (final == 'R') {
    CursorPosition p;
    if (parsePair(params, p.row, p.column)) cursorReport_ = p;
  } else if (final == 'c' && !params.empty() && params[0] == '?') {
    deviceAttributes_ = true;
  }
  sequence_.clear();
  state_ = State::Ground;
}

void InputDecoder::finishUtf8() {
  std::string shiftJis;
  if (sjis::fromUtf8(sequence_, shiftJis)) {
    for (char c : shiftJis) emitByte(static_cast<unsigned char>(c));
  }
  sequence_.clear();
  state_ = State::Ground;
}

void InputDecoder::feedTerminal(unsigned char b) {
  switch (state_) {
    case State::Ground:
    case State::PipeEscape: ground(b); return;
    case State::Escape: escape(b); return;
    case State::Csi: csi(b); return;
    case State::X10Mouse: x10Mouse(b); return;
    case State::CsiSkip: csiSkip(b); return;
    case State::LinuxFunction: linuxFunction(b); return;
    case State::Ss3: ss3(b); return;
    case State::String: controlString(b); return;
    case State::StringEscape: controlStringEscape(b); return;
    case State::Utf8: utf8Continuation(b); return;
  }
}

// ESC [ and what follows: parameters up to a final byte, a mouse report in
// one of its codings, or ESC [[ of the Linux console's function keys.
void InputDecoder::csi(unsigned char b) {
  if (sequence_ == "\x1b[" && b == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  sequence_ += static_cast<char>(b);
  if (sequence_ == "\x1b[M") {
    state_ = State::X10Mouse;  // three bytes of any value follow
    return;
  }
  if (sequence_.size() >= 3 && sequence_[2] == '<') {
    ReportParse parse = takeMouseReport();
    if (parse == ReportParse::Complete || parse == ReportParse::Incomplete) return;
    // Not a valid report: treated as any other sequence from here on.
  }
  if (b >= 0x40 && b <= 0x7E) {
    finishCsi();
  } else if (b >= 0x20 && b <= 0x3F) {
    if (sequence_.size() > kMaxCsi) {
      sequence_.clear();
      state_ = State::CsiSkip;
    }
  } else {
    ground(b);  // the sequence is broken off; the byte counts for itself
  }
}

// ESC [M and three bytes: button, column and row, each + 32.
void InputDecoder::x10Mouse(unsigned char b) {
  sequence_ += static_cast<char>(b);
  if (sequence_.size() < 6) return;
  auto at = [this](std::size_t i) { return static_cast<unsigned char>(sequence_[i]); };
  emitMouse(x10MouseReport(at(3), at(4), at(5)));
  sequence_.clear();
  state_ = State::Ground;
}

// The rest of a sequence too long to be a key, up to its final byte.
void InputDecoder::csiSkip(unsigned char b) {
  if (b >= 0x20 && b <= 0x3F) return;
  state_ = State::Ground;
  if (b < 0x20 || b > 0x7E) ground(b);
}

// ESC [[A to ESC [[E: f1 to f5 on the Linux console.
void InputDecoder::linuxFunction(unsigned char b) {
  state_ = State::Ground;
  sequence_.clear();
  if (b >= 'A' && b < 'A' + keys::kFunctionKeys) {
    emitFunctionKey(b - 'A' + 1);
  } else if (b < 0x20 || b > 0x7E) {
    ground(b);
  }
}

// ESC O and a letter: the cursor keys in application mode, f1 to f4.
void InputDecoder::ss3(unsigned char b) {
  state_ = State::Ground;
  sequence_.clear();
  if (b >= 'A' && b <= 'D') {
    emitByte(kArrows[b - 'A']);
  } else if (b >= 'P' && b <= 'S') {
    emitFunctionKey(b - 'P' + 1);
  } else if (b < 0x20 || b > 0x7E) {
    ground(b);
  }
}

// An OSC, DCS, APC, PM or SOS string: skipped up to BEL or ESC \.
void InputDecoder::controlString(unsigned char b) {
  if (b == 0x07) {
    state_ = State::Ground;
  } else if (b == kEsc) {
    state_ = State::StringEscape;
  }
}

void InputDecoder::controlStringEscape(unsigned char b) {
  if (b == '\\') {
    state_ = State::Ground;
    return;
  }
  // The ESC ended the string and starts a sequence of its own.
  state_ = State::Escape;
  sequence_.assign(1, static_cast<char>(kEsc));
  escape(b);
}

// The continuation bytes of a UTF-8 character.
void InputDecoder::utf8Continuation(unsigned char b) {
  if (b >= 0x80 && b <= 0xBF) {
    sequence_ += static_cast<char>(b);
    if (--utf8Needed_ == 0) finishUtf8();
    return;
  }
  ground(b);  // an incomplete character is dropped
}

}  // namespace kesimo
