#include "dos/input.h"

namespace kesimo {
namespace {
// How long one poll waits for input before it answers that no key is there,
// while the program does other things between its polls. Once it only polls
// (see PollWatch), a poll waits for the next input event without a timeout.
// Input that arrives ends the wait at once.
constexpr int kPollWaitMs = 25;
constexpr int kUntilInput = -1;
// Mouse reports kept for reads that have not come yet.
constexpr std::size_t kMaxPendingReports = 256;
// Key bytes kept while the mouse is read. Beyond them keys are dropped, as a
// full keyboard buffer drops them, so a flood of typing stays bounded.
constexpr std::size_t kMaxPendingKeyBytes = 256;
// Key bytes in a row that the program answered with nothing on the screen.
// An input from a file or a pipe that gives only such bytes for ever
// (standard input on /dev/zero: NUL bytes in pairs that every prompt
// ignores) ends as the end of the input does once this many came. What a
// person types is never cut short.
constexpr std::uint32_t kMaxUnansweredBytes = 64 * 1024;
}  // namespace

Input::Input(Terminal& terminal) : terminal_(terminal) {}

// A key byte arrived: whether it is one too many of a flood that nothing
// answers (which then counts as the end of the input).
bool Input::floodPassedBound() {
  if (terminal_.writeCount() != answeredAt_ || terminal_.platform().inputIsTyped()) {
    answeredAt_ = terminal_.writeCount();
    unansweredBytes_ = 0;
  }
  return ++unansweredBytes_ > kMaxUnansweredBytes;
}

// Takes the next console byte: first what has already arrived, then from the
// platform, waiting up to the given time. Mouse reports met on the way are
// kept for the mouse reads.
bool Input::nextByte(int waitMilliseconds, unsigned char& byte, const PollSite* poll) {
  PollWatch& watch = terminal_.pollWatch();
  if (!keyBytes_.empty()) {
    byte = keyBytes_.front();
    keyBytes_.pop_front();
    watch.inputArrived();
    return true;
  }
  if (inputEnded_) return false;
  terminal_.flush();
  int wait = waitMilliseconds;
  bool anyEvent = false;
  while (true) {
    InputEvent e = terminal_.platform().nextInput(wait);
    if (e.kind == InputEvent::Kind::Byte && floodPassedBound()) e = InputEvent{InputEvent::Kind::End};
    switch (e.kind) {
      case InputEvent::Kind::Byte:
        byte = e.byte;
        watch.inputArrived();
        return true;
      case InputEvent::Kind::Mouse:
        keepReport(e.mouse);
        watch.inputArrived();
        anyEvent = true;
        wait = 0;
        continue;
      case InputEvent::Kind::End:
        inputEnded_ = true;
        leftHeld_ = middleHeld_ = rightHeld_ = false;
        watch.inputArrived();
        return false;
      case InputEvent::Kind::None:
        if (!anyEvent && poll != nullptr) watch.emptyPoll(*poll);
        return false;
    }
  }
}

// How long the next poll may wait: without a timeout once the program only
// polls, unless mouse reports wait to be read (a release held back for the
// test of its button), which the program's next reads take in.
int Input::pollWait(int usualMilliseconds, const PollSite& where) const {
  if (!terminal_.pollWatch().onlyPolling(where)) return usualMilliseconds;
  return mouseReports_.empty() ? kUntilInput : kPollWaitMs;
}

bool Input::takeKey(PollSite where) {
  if (pushedBack_) {
    pushedBack_ = false;
    lastKey_ = pushedCode_;
    return true;
  }
  unsigned char b = 0;
  if (!nextByte(pollWait(kPollWaitMs, where), b, &where)) {
    lastKey_ = 0;
    if (inputEnded_) {
      // The input is used up: answer "no key" once, then end the program
      // instead of polling a closed input for ever.
      if (endReported_) terminal_.exitProgram();
      endReported_ = true;
    }
    return false;
  }
  if (b == 127 || b == 0) b = 27;
  if (b == 3 && breakChecking_) {
    terminal_.writeText("^C");
    // As a shell shows a program that SIGINT ended.
    terminal_.exitProgram(kInterruptedExitCode);
  }
  if (sjis::isLeadByte(b)) {
    unsigned char trail = 0;
    if (!nextByte(0, trail, nullptr)) trail = 0;
    lastKey_ = static_cast<KeyCode>(b * 256 + trail);
  } else {
    lastKey_ = b;
  }
  return true;
}

KeyCode Input::readKey() {
  while (!takeKey()) {
  }
  return lastKey_;
}

void Input::translateKey() {
  if (lastKey_ != keys::Esc) return;
  if (!takeKey()) {
    lastKey_ = keys::Esc;
    return;
  }
  switch (lastKey_) {
    case 0x48: lastKey_ = keys::Up; break;
    case 0x50: lastKey_ = keys::Down; break;
    case 0x4B: lastKey_ = keys::Left; break;
    case 0x4D: lastKey_ = keys::Right; break;
    case 0x53: case 0x54: case 0x55: case 0x56: case 0x57:
      lastKey_ = static_cast<KeyCode>('1' + (lastKey_ - 0x53));
      break;
    default: lastKey_ = keys::Esc; break;
  }
}

void Input::pushBackKey(KeyCode code) {
  pushedBack_ = true;
  pushedCode_ = code;
}

std::string Input::readLine(std::int32_t width) {
  if (width == 0) terminal_.fatalError("文字列入力の桁数指定がゼロになっています。"_sj);
  std::string text;
  auto eraseLast = [&] {
    if (text.empty()) return;
    // The last character: a double-byte one when its lead byte starts it.
    std::size_t pos = 0, last = 0;
    while (pos < text.size()) {
      last = pos;
      pos += sjis::charLength(text, pos);
    }
    std::size_t cols = text.size() - last;
    text.erase(last);
    for (std::size_t i = 0; i < cols; ++i) terminal_.writeText("\b \b");
  };
  while (true) {
    if (!takeKey()) continue;
    KeyCode k = lastKey_;
    if (k == keys::Enter) break;
    if (k >= 32) {
      std::size_t cols = k > 255 ? 2 : 1;
      if (sjis::columns(text) + cols <= static_cast<std::size_t>(width) && text.size() + cols <= 80) {
        text += sjis::codeBytes(k);
        terminal_.writeChar(k);
      }
    } else if (k == keys::Backspace) {
      eraseLast();
    } else if (k == keys::CtrlX) {
      while (!text.empty()) eraseLast();
    } else if (k == keys::Tab) {
      std::size_t cols = sjis::columns(text);
      std::size_t blanks = 8 - cols % 8;
      if (cols + blanks <= static_cast<std::size_t>(width) && text.size() + blanks <= 80) {
        text.append(blanks, ' ');
        terminal_.writeSpaces(static_cast<std::int32_t>(blanks));
      }
    } else if (k == keys::Esc) {
      if (takeKey()) continue;  // an escape pair: both keys are ignored
      while (!text.empty()) eraseLast();
      break;
    }
  }
  terminal_.newLine();
  return text;
}

// ---- Mouse -----------------------------------------------------------------

void Input::requireMouse() {
  if (!mouseInitialised_) terminal_.fatalError("｢マウス初期化｣が行われていません。"_sj);
}

void Input::mouseInit() {
  terminal_.platform().setMouseReporting(true);
  mouseInitialised_ = true;
}

void Input::mouseEnd() {
  requireMouse();
  terminal_.platform().setMouseReporting(false);
  mouseInitialised_ = false;
}

void Input::mouseCursor(int /*mode*/) {
  // A terminal draws its own pointer; there is nothing to hide or show.
  requireMouse();
}

void Input::mouseSetPosition(int vertical, int horizontal) {
  requireMouse();
  mouseY_ = static_cast<std::int16_t>(vertical);
  mouseX_ = static_cast<std::int16_t>(horizontal);
}

void Input::mouseMoveTo(int vertical, int horizontal) {
  mouseCursor(1);
  mouseSetPosition(vertical, horizontal);
  mouseCursor(0);
}

// Takes in the input that is already waiting, without waiting for more.
void Input::takeInWaiting(const PollSite& where) {
  if (inputEnded_) return;
  terminal_.flush();
  // A loop that only reads the mouse (waiting for a button to be let go)
  // waits for the next report instead of spinning.
  PollWatch& watch = terminal_.pollWatch();
  int wait = keyBytes_.empty() ? pollWait(0, where) : 0;
  bool any = false;
  while (true) {
    InputEvent e = terminal_.platform().nextInput(wait);
    if (e.kind == InputEvent::Kind::Byte && floodPassedBound()) e = InputEvent{InputEvent::Kind::End};
    wait = 0;
    if (e.kind != InputEvent::Kind::None) any = true;
    if (e.kind == InputEvent::Kind::Byte) {
      if (keyBytes_.size() < kMaxPendingKeyBytes) keyBytes_.push_back(e.byte);
    } else if (e.kind == InputEvent::Kind::Mouse) {
      keepReport(e.mouse);
    } else {
      if (e.kind == InputEvent::Kind::End) {
        // Nothing more will arrive, not even a release: a button still held
        // now counts as let go, so no wait for its release can last for ever.
        inputEnded_ = true;
        leftHeld_ = middleHeld_ = rightHeld_ = false;
      }
      if (any) {
        watch.inputArrived();
      } else {
        watch.emptyPoll(where);
      }
      return;
    }
  }
}

// Keeps a report for the mouse reads. Without the mouse in use reports mean
// nothing; a backlog that nobody reads is applied oldest first, so it stays
// bounded and the buttons still follow it.
void Input::keepReport(const MouseReport& report) {
  if (!mouseInitialised_) return;
  if (mouseReports_.size() >= kMaxPendingReports) {
    applyReport(mouseReports_.front());
    mouseReports_.pop_front();
  }
  mouseReports_.push_back(report);
}

// Applies one report to the position and buttons; true when the buttons changed.
bool Input::applyReport(const MouseReport& r) {
  int column = r.column < 1 ? 1 : (r.column > 4000 ? 4000 : r.column);
  int row = r.row < 1 ? 1 : (r.row > 1700 ? 1700 : r.row);
  mouseX_ = static_cast<std::int16_t>(8 * column - 4);
  mouseY_ = static_cast<std::int16_t>(pixelsPerRow_ * row - pixelsPerRow_ / 2);
  bool before[3] = {leftHeld_, middleHeld_, rightHeld_};
  int code = r.buttonCode;
  if ((code & 64) == 0) {  // wheel reports move nothing but the position
    int button = code & 3;
    bool motion = (code & 32) != 0;
    if (motion) {
      if (button == 3) leftHeld_ = middleHeld_ = rightHeld_ = false;
    } else if (button != 3) {
      bool held = !r.release;
      if (button == 0) leftHeld_ = held;
      if (button == 1) middleHeld_ = held;
      if (button == 2) rightHeld_ = held;
    } else if (r.release) {
      leftHeld_ = middleHeld_ = rightHeld_ = false;
    }
  }
  return before[0] != leftHeld_ || before[1] != middleHeld_ || before[2] != rightHeld_;
}

// True when the report lets go of the given button (0 left, 2 right).
static bool releasesButton(const MouseReport& r, int button) {
  int code = r.buttonCode;
  if ((code & 64) != 0) return false;
  if ((code & 32) != 0) return (code & 3) == 3;
  return r.release && ((code & 3) == button || (code & 3) == 3);
}

void Input::mouseRead(PollSite where) {
  readReports(false, where);
  leftUnseen_ = rightUnseen_ = false;
}

void Input::readReports(bool holdUnseenRelease, const PollSite& where) {
  requireMouse();
  takeInWaiting(where);
  while (!mouseReports_.empty()) {
    const MouseReport& next = mouseReports_.front();
    // A press and its release can arrive together (a quick click). The
    // release waits until a test of that very button has seen the press,
    // so a read for the other button never swallows the click.
    if (holdUnseenRelease && ((leftHeld_ && leftUnseen_ && releasesButton(next, 0)) ||
        (rightHeld_ && rightUnseen_ && releasesButton(next, 2))))
      break;
    MouseReport r = next;
    mouseReports_.pop_front();
    bool wasLeft = leftHeld_, wasRight = rightHeld_;
    bool changed = applyReport(r);
    if (leftHeld_ && !wasLeft) leftUnseen_ = true;
    if (rightHeld_ && !wasRight) rightUnseen_ = true;
    if (changed) break;
  }
  mouseButtons_ = static_cast<std::int16_t>((leftHeld_ ? 1 : 0) | (rightHeld_ ? 2 : 0) | (middleHeld_ ? 4 : 0));
}

bool Input::mouseLeftDown(PollSite where) {
  readReports(true, where);
  if (leftHeld_) leftUnseen_ = false;
  return mouseButtons_ == 1;
}

bool Input::mouseRightDown(PollSite where) {
  readReports(true, where);
  if (rightHeld_) rightUnseen_ = false;
  return mouseButtons_ == 2;
}

}  // namespace kesimo
