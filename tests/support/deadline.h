// How long a test waits for what it checks (a screen, a file, a program's
// end): far beyond the time any of it takes, under the sanitizers on a busy
// machine too, so that only a program that hangs runs into it.
#pragma once

#include <algorithm>

namespace kesimo::testing {

inline constexpr int kDeadlineMs = 60000;

// Does act (a key press, a click) until waitFor(ms) sees its effect within
// ms milliseconds. The programs throw away keys typed while they are busy
// (as a child's impatient presses during an animation), so a key that had
// no effect is sent again; each wait is twice the one before (from firstMs,
// at most 8 seconds), so that a slow answer is seldom taken for a dropped
// key. False once the waits add up to the deadline.
template <class Act, class WaitFor>
bool retryUntil(Act act, WaitFor waitFor, int firstMs = 500) {
  for (int spent = 0, wait = firstMs; spent < kDeadlineMs; spent += wait, wait = std::min(wait * 2, 8000)) {
    act();
    if (waitFor(wait)) return true;
  }
  return false;
}

}  // namespace kesimo::testing
