#include "game/course.h"

namespace kesimo {

void Course::startCourse(std::int32_t courseNumber) {
  courseNumber_ = courseNumber;
  randomSeed_ += courseNumber;
}

std::int32_t Course::nextRandom(std::int32_t range) {
  // 64-bit arithmetic: for every seed the prompt can give the result is the
  // same as in 32 bits, and no other seed can overflow.
  std::int64_t seed = (static_cast<std::int64_t>(randomSeed_) * 97 + 3) % 1000000;
  randomSeed_ = static_cast<std::int32_t>(seed);
  if (range < 1) range = 1;
  return static_cast<std::int32_t>((seed / 1000) % range) + 1;
}

std::int32_t Course::randomPenalty() { return nextRandom(5) - 8; }

void Course::drawLaneValues() {
  std::int32_t bonusLane = nextRandom(kLanes);
  laneValues_[bonusLane] = kBonus;
  std::int32_t penaltyLane = nextRandom(kLanes);
  laneValues_[penaltyLane] = randomPenalty();
}

}  // namespace kesimo
