// Turns the bytes that arrive on standard input into console input events:
// bytes (and arrival times) go in, InputEvents come out. No terminal is
// involved, so every rule is tested on its own.
//
// From a terminal (keys as xterm and tmux send them):
//   ESC [A ESC [B ESC [C ESC [D, ESC O A-D  -> 0x1E up, 0x1F down, 0x1C right, 0x1D left
//   ESC O P-S, ESC [11~-ESC [15~, ESC [[A-E -> f1-f5 as ESC 'S' ... ESC 'W'
//   ESC [3~ (Delete)                        -> 127
//   0x7F, 0x08 (Backspace)                  -> 8
//   ESC with nothing after it for 30 ms     -> 27
//   UTF-8 text                              -> its Shift-JIS bytes (dropped when it has none)
//   ESC [< b ; c ; r M or m                 -> a mouse report (SGR coding),
//   ESC [M and three bytes, ESC [ b ; c ; r M  and the same in the X10 and
//                                           1015 codings (mouse_report.h)
//   ESC [ row ; col R, ESC [? ... c          -> kept as answers to the host's probe
//   every other sequence (Home, End, F6-F12, modified keys, Alt+key, OSC
//   and DCS strings)                        -> dropped whole
//   other single bytes                      -> themselves
// From a pipe: every byte is one console byte (ESC M stays ESC, M); only
// mouse reports ESC [< ... M or m become mouse events (the older codings
// stay bytes: a pipe carries what a script wrote, not a terminal's answers).
// A sequence still incomplete when its time is up or the input ends is
// dropped, a mouse report cut short among them (a pipe's bytes are
// delivered as they are).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "host/terminal/mouse_report.h"
#include "dos/platform.h"

namespace kesimo {

struct CursorPosition {
  int row = 0;
  int column = 0;
};

class InputDecoder {
 public:
  enum class Source { Terminal, Pipe };
  // How long a sequence may wait for its next byte, and how long a lone Esc
  // waits to be told apart from the start of a key's sequence.
  static constexpr std::int64_t kSequenceTimeoutMs = 30;

  explicit InputDecoder(Source source) : source_(source) {}

  // One byte arrived at time nowMs (milliseconds on a monotonic clock).
  void feed(unsigned char byte, std::int64_t nowMs);
  // Time went by without input: completes or drops a sequence whose time is up.
  void timePassed(std::int64_t nowMs);
  // The input has ended: whatever is incomplete is completed or dropped.
  void endOfInput();

  bool hasEvent() const { return !events_.empty(); }
  InputEvent takeEvent();

  // Whether an incomplete sequence waits for more bytes, and how many
  // milliseconds from nowMs until timePassed settles it.
  bool waiting() const { return state_ != State::Ground; }
  std::int64_t millisecondsUntilSettled(std::int64_t nowMs) const;

  // Answers of the terminal to a cursor position request (ESC [6n) and to a
  // device attributes request (ESC [c), kept apart from the key events.
  std::optional<CursorPosition> lastCursorReport() const { return cursorReport_; }
  bool deviceAttributesSeen() const { return deviceAttributes_; }
  void clearAnswers() {
    cursorReport_.reset();
    deviceAttributes_ = false;
  }

 private:
  enum class State {
    Ground, Escape, Csi, CsiSkip, X10Mouse, LinuxFunction, Ss3, String, StringEscape, Utf8, PipeEscape
  };

  void feedTerminal(unsigned char b);
  void feedPipe(unsigned char b);
  // One byte of a terminal's input in each state.
  void ground(unsigned char b);
  void escape(unsigned char b);
  void csi(unsigned char b);
  void x10Mouse(unsigned char b);
  void csiSkip(unsigned char b);
  void linuxFunction(unsigned char b);
  void ss3(unsigned char b);
  void controlString(unsigned char b);
  void controlStringEscape(unsigned char b);
  void utf8Continuation(unsigned char b);
  void finishCsi();
  void finishUtf8();
  void settle();
  void emitByte(unsigned char b);
  void emitFunctionKey(int n);  // F1 to F5: keys::functionKeyBytes
  void emitMouse(const MouseReport& report);
  ReportParse takeMouseReport();

  Source source_;
  State state_ = State::Ground;
  std::string sequence_;  // the bytes of the incomplete sequence or character
  int utf8Needed_ = 0;
  std::int64_t lastByteMs_ = 0;
  std::deque<InputEvent> events_;
  std::optional<CursorPosition> cursorReport_;
  bool deviceAttributes_ = false;
};

}  // namespace kesimo
