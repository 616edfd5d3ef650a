// The state of the course being walked: its number, the random generator
// every decision of the course is drawn from, the points, the step, the
// values of the three lanes of the step and the lane the player chose.
// A course number seeds the generator, and the draws of a course come in a
// fixed order, so the same number gives the same course.
#pragma once

#include <array>
#include <cstdint>

namespace kesimo {

constexpr int kStepsPerCourse = 25;
constexpr int kLanes = 3;  // 1 left, 2 middle, 3 right
// What the bonus lane and a right answer add to the points.
constexpr std::int32_t kBonus = 5;
constexpr std::int32_t kStartPoints = 10;
constexpr std::int32_t kStartSeed = 900429;

class Course {
 public:
  // A new game: the points start again.
  void resetPoints() { points_ = kStartPoints; }
  std::int32_t points() const { return points_; }
  void setPoints(std::int32_t points) { points_ = points; }
  void addPoints(std::int32_t value) { points_ += value; }

  // Before the course prompt: the generator at its start.
  void resetSeed() { randomSeed_ = kStartSeed; }
  // The number typed at the prompt; it is added to the seed.
  void startCourse(std::int32_t courseNumber);
  std::int32_t courseNumber() const { return courseNumber_; }

  std::int32_t randomSeed() const { return randomSeed_; }
  void setRandomSeed(std::int32_t seed) { randomSeed_ = seed; }
  // The next draw, 1..range (a range below 1 counts as 1).
  std::int32_t nextRandom(std::int32_t range);
  // A loss of 3 to 7 points: one draw of range 5.
  std::int32_t randomPenalty();

  // Steps 1..kStepsPerCourse; 0 before the first.
  std::int32_t stepNumber() const { return stepNumber_; }
  void setStepNumber(std::int32_t step) { stepNumber_ = step; }

  // Every lane plain, before a step's values are drawn.
  void clearLaneValues() { laneValues_.fill(0); }
  // The three draws that open a step: the bonus lane, the penalty lane and
  // the penalty (the same lane twice leaves it a penalty).
  void drawLaneValues();
  // Lanes 1..3; any other lane is plain and takes no value.
  std::int32_t laneValue(int lane) const { return isLane(lane) ? laneValues_[lane] : 0; }
  void setLaneValue(int lane, std::int32_t value) {
    if (isLane(lane)) laneValues_[lane] = value;
  }

  int chosenLane() const { return chosenLane_; }
  void chooseLane(int lane) { chosenLane_ = lane; }

  static bool isLane(int lane) { return lane >= 1 && lane <= kLanes; }

 private:
  std::int32_t points_ = 0;
  std::int32_t courseNumber_ = 0;
  std::int32_t randomSeed_ = 0;
  std::int32_t stepNumber_ = 0;
  std::array<std::int32_t, kLanes + 1> laneValues_{};  // 1..3
  int chosenLane_ = 1;
};

}  // namespace kesimo
