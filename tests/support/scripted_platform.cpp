/*
 * Plays a queued input script to a program and keeps virtual time for it, so tests run without
 * real waiting. Steps queued by when() stay in order until nextInput() finds the front step's text
 * in the screen output; its bytes then move to pending_ and leave one event per call. Empty polls,
 * clock reads and sleeps advance the shared clock, which together with the poll count bounds a
 * run.
 */
#include "tests/support/scripted_platform.h"

#include "host/terminal/mouse_report.h"

namespace kesimo::testing {

ScriptedPlatform::ScriptedPlatform() = default;

ScriptedPlatform& ScriptedPlatform::when(std::string expect, std::string input) {
  steps_.push_back({std::move(expect), std::move(input)});
  return *this;
}

// press(3, 4) gives ESC [<0;3;4M; release() differs only in its final small m.
std::string ScriptedPlatform::press(int column, int row, int button) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + "M";
}
std::string ScriptedPlatform::release(int column, int row, int button) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + "m";
}
std::string ScriptedPlatform::motion(int column, int row) {
  return "\x1b[<35;" + std::to_string(column) + ";" + std::to_string(row) + "M";
}

std::string ScriptedPlatform::screenSinceLastInput() const {
  return screen.substr(deliveredAt.empty() ? 0 : deliveredAt.back());
}

InputEvent ScriptedPlatform::nextInput(int waitMilliseconds) {
  ++polls_;
  const bool untilInput = waitMilliseconds < 0;
  if (untilInput) ++waitsWithoutTimeout;
  if (recordWaits) waits.push_back(waitMilliseconds);
  // Dropping the script makes scriptDone() true here as well, so the size of deliveredAt is what
  // tells how many steps were delivered.
  if (polls_ > pollLimit || now > timeLimit) {
    steps_.clear();
    pending_.clear();
    return {InputEvent::Kind::End};
  }
  if (pending_.empty() && !steps_.empty()) {
    const Step& step = steps_.front();
    bool expected = step.expect.empty() || screen.find(step.expect, searchFrom_) != std::string::npos;
    // With idlePolls at 3, three empty polls after the text has appeared raise idleCount_ to 3 and
    // the fourth delivers. A wait without a timeout delivers at once.
    if (expected && (idleCount_ >= idlePolls || untilInput)) {
      pending_ = step.input;
      steps_.pop_front();
      deliveredAt.push_back(screen.size());
      deliveredWithoutTimeout.push_back(untilInput);
      timedWaitsBefore.push_back(timedWaits_);
      // Text already on the screen can't satisfy the next step; it must be written again.
      searchFrom_ = screen.size();
      idleCount_ = 0;
      timedWaits_ = 0;
    }
  }
  if (!pending_.empty()) {
    // A complete report leaves as one mouse event; anything else goes out byte by byte, starting
    // with the escape.
    if (pending_[0] == '\x1b' && pending_.size() >= 3 && pending_[1] == '[' && pending_[2] == '<') {
      MouseReport report;
      std::size_t length = 0;
      if (parseMouseReport(pending_, report, length) == ReportParse::Complete) {
        pending_.erase(0, length);
        InputEvent e{InputEvent::Kind::Mouse};
        e.mouse = report;
        return e;
      }
    }
    InputEvent e{InputEvent::Kind::Byte};
    e.byte = static_cast<unsigned char>(pending_[0]);
    pending_.erase(0, 1);
    return e;
  }
  if (waitMilliseconds > 0) ++timedWaits_;
  // A wait without a timeout that nothing answers would last for ever; the
  // clock jumps a second so the time limit ends a program stuck in it.
  std::int64_t waited = untilInput ? 1000000 : static_cast<std::int64_t>(waitMilliseconds) * 1000 + 1;
  if (steps_.empty()) {
    if (endWhenDone) return {InputEvent::Kind::End};
    now += waited;
    return {InputEvent::Kind::None};
  }
  const Step& step = steps_.front();
  if (step.expect.empty() || screen.find(step.expect, searchFrom_) != std::string::npos) ++idleCount_;
  now += waited;
  return {InputEvent::Kind::None};
}

TimeOfDay ScriptedPlatform::timeOfDay() {
  ++clockReads;
  now += 50;  // reading the clock takes a little time, so clock loops end
  // From a start of 23:59:59, two virtual seconds give 86401, which wraps to 00:00:01.
  std::int64_t total = start.hour * 3600LL + start.minute * 60LL + start.second + now / 1000000;
  total %= 86400;
  return {static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60), static_cast<int>(total % 60)};
}

void ScriptedPlatform::sleepMicroseconds(std::int64_t microseconds) {
  if (microseconds > 0) now += microseconds;
}

std::optional<std::string> ScriptedPlatform::environment(const char* name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

int ScriptedPlatform::runProgram(const std::vector<std::string>& words) {
  // Recorded before the callback runs, so the callback already finds its own call in programsRun.
  programsRun.push_back(words);
  return onRunProgram ? onRunProgram(words) : 0;
}

}  // namespace kesimo::testing
