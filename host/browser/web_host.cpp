#include "host/browser/web_host.h"

#include <algorithm>
#include <ctime>

#include "text/dos_names.h"
#include "text/text.h"

// The page's side (programs/browser/library.js), and the browser's clock in
// milliseconds (performance.now, from emscripten.h).
extern "C" {
double emscripten_get_now(void);
void kesimo_screen_dirty();
void kesimo_print_page();
void kesimo_sync_files();
// The game's record for the page: texts in UTF-8.
void kesimo_question_judged(const char* title, const char* author, int step, const char* question,
                            const char* choice1, const char* choice2, const char* choice3, int answer, int choice,
                            int right);
void kesimo_game_ended(const char* title, const char* author, int goal, int points);
// Yields to the browser until input arrives (kesimo_input_arrived) or, when
// milliseconds >= 0, that time has passed.
void kesimo_wait_input(int milliseconds);
void kesimo_input_arrived();
// Yields to the browser for that time; input does not end it.
void kesimo_sleep_ms(double milliseconds);
}

namespace kesimo {
namespace {

std::int64_t nowMicroseconds() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

// A tick wait shorter than this is not slept at once: the waits of a run add
// up and are slept together (browsers stretch short timers to about 4 ms).
constexpr std::int64_t kShortestSleepUs = 6000;
// Waits that follow within this time of the due end of the previous one
// continue its run; a timer ends some milliseconds late.
constexpr std::int64_t kRunGapUs = 30000;
// Input not taken yet is kept up to this many events (as a terminal's input
// buffer is bounded); the oldest are dropped beyond it.
constexpr std::size_t kMaxPendingEvents = 4096;
// A loop that only reads the clock (waiting for its second to change) yields
// to the browser after this many readings, for a few milliseconds at each
// reading from then on, instead of holding the page.
constexpr int kClockReadsBeforeYield = 100;
constexpr double kClockYieldMs = 4;

}  // namespace

void WebHost::writeScreen(std::string_view bytes) {
  if (bytes.empty()) return;
  screen_.write(bytes);
  kesimo_screen_dirty();
}

void WebHost::writePrinter(std::string_view bytes) {
  for (char c : bytes) {
    page_ += c;
    if (c == '\f') {
      sheet_ = kesimo::printedSheet(page_);
      kesimo_print_page();
      page_.clear();
    }
    // A printer that is never sent a form feed keeps a bounded page.
    if (page_.size() > 1024 * 1024) page_.clear();
  }
}

void WebHost::syncFiles() { kesimo_sync_files(); }

void WebHost::questionJudged(const JudgedQuestion& q) {
  kesimo_question_judged(sjis::toUtf8(q.collection.title).c_str(), sjis::toUtf8(q.collection.author).c_str(), q.step,
                         sjis::toUtf8(q.texts[0]).c_str(), sjis::toUtf8(q.texts[1]).c_str(),
                         sjis::toUtf8(q.texts[2]).c_str(), sjis::toUtf8(q.texts[3]).c_str(), q.answer, q.choice,
                         q.right ? 1 : 0);
}

void WebHost::gameEnded(const GameEnd& end) {
  kesimo_game_ended(sjis::toUtf8(end.collection.title).c_str(), sjis::toUtf8(end.collection.author).c_str(),
                    end.goal ? 1 : 0, end.points);
}

void WebHost::pushKeyBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  for (char c : bytes) {
    InputEvent e;
    e.kind = InputEvent::Kind::Byte;
    e.byte = static_cast<unsigned char>(c);
    events_.push_back(e);
  }
  wake();
}

// The mouse report a terminal sends for the same event (xterm SGR coding
// with motion reports): Cb is the button (0 left, 1 middle, 2 right), plus 32
// for a motion, 3 for a motion with no button held.
void WebHost::pushPointer(int kind, int button, int column, int row) {
  if (button < 0 || button > 2 || kind < 0 || kind > 2) return;
  column = column < 1 ? 1 : (column > ScreenModel::kColumns ? ScreenModel::kColumns : column);
  row = row < 1 ? 1 : (row > ScreenModel::kRows ? ScreenModel::kRows : row);
  MouseReport r;
  r.column = column;
  r.row = row;
  if (kind == 0) {
    buttonsHeld_ |= 1 << button;
    r.buttonCode = button;
  } else if (kind == 1) {
    buttonsHeld_ &= ~(1 << button);
    r.buttonCode = button;
    r.release = true;
  } else {
    int held = (buttonsHeld_ & 1) ? 0 : (buttonsHeld_ & 2) ? 1 : (buttonsHeld_ & 4) ? 2 : 3;
    r.buttonCode = 32 + held;
  }
  if (!mouseOn_) return;  // a terminal sends no reports while they are off
  // Moves are many: a run of them not yet taken is one report.
  if (kind == 2 && !events_.empty() && events_.back().kind == InputEvent::Kind::Mouse &&
      events_.back().mouse.buttonCode == r.buttonCode && !events_.back().mouse.release) {
    events_.back().mouse = r;
    wake();
    return;
  }
  InputEvent e;
  e.kind = InputEvent::Kind::Mouse;
  e.mouse = r;
  events_.push_back(e);
  wake();
}

void WebHost::wake() {
  while (events_.size() > kMaxPendingEvents) events_.pop_front();
  kesimo_input_arrived();
}

InputEvent WebHost::nextInput(int waitMilliseconds) {
  clockReadsInRow_ = 0;
  if (!waitedOnce_) {
    // The first wait of a run comes after the start-up, when the settings
    // file may have been made: it is saved.
    waitedOnce_ = true;
    syncFiles();
  }
  if (events_.empty() && waitMilliseconds != 0) {
    if (waitMilliseconds > 0) {
      kesimo_wait_input(waitMilliseconds);
    } else {
      while (events_.empty()) kesimo_wait_input(-1);
    }
  }
  if (events_.empty()) return {};
  InputEvent e = events_.front();
  events_.pop_front();
  return e;
}

TimeOfDay WebHost::timeOfDay() {
  if (++clockReadsInRow_ > kClockReadsBeforeYield) kesimo_sleep_ms(kClockYieldMs);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

// A pause is a run of tick waits. Each wait of a run is timed from where the
// previous one was due to end, and the run is slept only when it is due more
// than a few milliseconds ahead of the clock, in one timer for all that is
// left: the calibration (tick waits counted until the clock's second
// changes) then counts as many ticks as on the terminal, and the pauses made
// of them last as long.
void WebHost::sleepMicroseconds(std::int64_t microseconds) {
  clockReadsInRow_ = 0;
  if (microseconds <= 0) return;
  std::int64_t now = nowMicroseconds();
  bool inRun = lastWaitEndUs_ > 0 && now - lastWaitEndUs_ <= kRunGapUs;
  std::int64_t until = (inRun ? lastWaitEndUs_ : now) + microseconds;
  lastWaitEndUs_ = until;
  if (until - now < kShortestSleepUs) return;
  kesimo_sleep_ms(static_cast<double>(until - now) / 1000.0);
}

std::int32_t WebHost::exactDelayCalibration(std::int32_t tickMicroseconds) const {
  if (tickMicroseconds <= 0) return 0;
  std::int64_t cycle = 5 * static_cast<std::int64_t>(tickMicroseconds);
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, (1000000 + cycle / 2) / cycle));
}

std::optional<std::string> WebHost::environment(const char* name) {
  auto it = environment_.find(name);
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

int WebHost::runProgram(const std::vector<std::string>& words) {
  if (words.empty()) return dosError::FileNotFound;
  // The program's base name in capitals, as DOS finds it.
  std::string_view path = words[0];
  std::size_t cut = path.find_last_of("\\/:");
  std::string name = dos::foldCase(cut == std::string_view::npos ? path : path.substr(cut + 1));
  std::string tail;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (i > 1) tail += ' ';
    tail += words[i];
  }
  bool mouse = mouseOn_;
  if (!runWebProgram(name, tail)) return dosError::FileNotFound;
  // The caller's terminal settings, as the terminal host takes its terminal back.
  mouseOn_ = mouse;
  syncFiles();
  return 0;
}

}  // namespace kesimo
