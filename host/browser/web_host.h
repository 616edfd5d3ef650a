// The web host of both programs (the Emscripten build): the screen is the
// console model that the page paints, input comes from the page's key and
// pointer events, the waits yield to the browser (Asyncify), the printer
// hands each page's text to the page, and the chooser runs in the same
// module when the game starts VEXC.COM.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "dos/platform.h"
#include "dos/screen_model.h"

namespace kesimo {

// Runs the program of that DOS name ("VEXC.COM") on the web host with its
// command tail (Shift-JIS); false when there is no such program. Defined by
// the module that holds the programs. (A direct call: the waits inside a
// program unwind through it.)
bool runWebProgram(const std::string& dosName, std::string_view commandTail);

class WebHost final : public Platform {
 public:
  WebHost() = default;

  // Screen.
  void writeScreen(std::string_view bytes) override;
  const ScreenModel& screen() const { return screen_; }

  // A form feed ends a page: it is laid out for one sheet (printedSheet)
  // and the page is told to print it.
  void writePrinter(std::string_view bytes) override;
  const std::vector<std::vector<SheetCharacter>>& printedSheet() const { return sheet_; }

  InputEvent nextInput(int waitMilliseconds) override;
  void setMouseReporting(bool on) override { mouseOn_ = on; }
  bool mouseReporting() const { return mouseOn_; }
  bool pointerPositionIsReal() const override { return true; }
  bool inputIsTyped() const override { return true; }

  TimeOfDay timeOfDay() override;
  void sleepMicroseconds(std::int64_t microseconds) override;
  // The waits are timed on the clock: a second holds 1,000,000 / (5 x tick)
  // of delayTicks(5), rounded as a measurement counts them.
  std::int32_t exactDelayCalibration(std::int32_t tickMicroseconds) const override;
  std::optional<std::string> environment(const char* name) override;
  int runProgram(const std::vector<std::string>& words) override;

  void setEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }

  // The game's judgements and ends go to the page, which keeps the player's
  // record (texts in UTF-8).
  void questionJudged(const JudgedQuestion& question) override;
  void gameEnded(const GameEnd& end) override;

  // Input from the page: console bytes of a key, and pointer events
  // (kind 0 press, 1 release, 2 move; button 0 left, 1 middle, 2 right;
  // the 1-based cell).
  void pushKeyBytes(std::string_view bytes);
  void pushPointer(int kind, int button, int column, int row);

  // Tells the page that files may have changed (it saves them).
  static void syncFiles();

 private:
  void wake();

  ScreenModel screen_;
  std::deque<InputEvent> events_;
  int buttonsHeld_ = 0;  // bit 0 left, 1 middle, 2 right: as the pointer events said
  bool mouseOn_ = false;
  bool waitedOnce_ = false;
  std::string page_;
  std::vector<std::vector<SheetCharacter>> sheet_;
  std::int64_t lastWaitEndUs_ = 0;
  int clockReadsInRow_ = 0;  // readings of the clock with no wait between them
  std::map<std::string, std::string> environment_;
};

}  // namespace kesimo
