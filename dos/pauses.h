// The pauses of both programs: busy waits of delayTicks(5), as many to a
// second as the calibration says. The calibration is given with "/L" or
// measured once against the clock's seconds.
#pragma once

#include <cstdint>

#include "dos/input.h"
#include "dos/terminal.h"

namespace kesimo {

class Pauses {
 public:
  Pauses(Terminal& terminal, Input& input) : term_(terminal), in_(input) {}

  std::int32_t delayCalibration() const { return delayCalibration_; }
  void setDelayCalibration(std::int32_t count) { delayCalibration_ = count; }
  // Sleeps until the clock's next second begins, then counts how many cycles
  // of one clock reading and one delayTicks(5) fit into that second.
  void calibrateDelay();
  // The ticks of one cycle of the calibration (and of a second's pause).
  static constexpr std::int32_t kTicksPerCount = 5;

  void pauseSecond();
  void pauseTenth();
  void pauseHalf();     // five tenths (the chooser)
  void messagePause();  // a message box's pause (the chooser): delayTicks(10) and (5) per count
  // A long right press: the button still down at each of this many checks,
  // a tenth of a second apart.
  static constexpr int kLongPressChecks = 15;
  bool longRightPress();

 private:
  Terminal& term_;
  Input& in_;
  std::int32_t delayCalibration_ = 0;
};

}  // namespace kesimo
