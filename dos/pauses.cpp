/*
 * Turns one calibration count into pauses of several lengths by repeating short tick waits. Until
 * calibrateDelay or the setter has filled the count it is zero, and the pauses return at once.
 */
#include "dos/pauses.h"

namespace kesimo {
void Pauses::calibrateDelay() {
  delayCalibration_ = 0;
  term_.waitForNextSecond();
  int second = term_.getTime().second;
  while (term_.getTime().second == second) {
    term_.delayTicks(kTicksPerCount);
    ++delayCalibration_;
  }
}

void Pauses::pauseSecond() {
  for (std::int32_t i = 0; i < delayCalibration_; ++i) term_.delayTicks(kTicksPerCount);
}

void Pauses::pauseTenth() {
  // The division drops the remainder: 57 gives 5 rounds, and a count below 10 gives none.
  std::int32_t count = delayCalibration_ / 10;
  for (std::int32_t i = 0; i < count; ++i) term_.delayTicks(5);
}

void Pauses::pauseHalf() {
  for (int i = 0; i < 5; ++i) pauseTenth();
}

void Pauses::messagePause() {
  for (std::int32_t i = 0; i < delayCalibration_; ++i) {
    term_.delayTicks(10);
    term_.delayTicks(5);
  }
}

bool Pauses::longRightPress() {
  for (int check = 0; check < kLongPressChecks; ++check) {
    pauseTenth();
    if (!in_.mouseRightDown()) return false;
  }
  return true;
}

}  // namespace kesimo
