// The programs' clock: the time of day, the wait for the next second and the
// tick wait, whose length comes from MDELAY.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/platform.h"
#include "dos/poll_watch.h"
#include "dos/screen_output.h"

namespace kesimo {

class TickClock {
 public:
  // The tick length is read from MDELAY here.
  TickClock(Platform& platform, PollWatch& pollWatch, ScreenOutput& screen);

  TimeOfDay getTime();
  // Sleeps until the clock's second changes, without using the processor.
  void waitForNextSecond();
  void delayTicks(std::int32_t n);

  // The tick length an MDELAY value gives, from 1 to kMaxDelayLoopCount
  // microseconds; nothing when the value is no such number (the tick then
  // stays kDefaultDelayLoopCount).
  static std::optional<std::int32_t> delayTickSetting(std::string_view value);
  static constexpr std::int32_t kDefaultDelayLoopCount = 532;
  static constexpr std::int32_t kMaxDelayLoopCount = 100000;
  // Microseconds of one tick (MDELAY).
  std::int32_t delayLoopCount() const { return delayLoopCount_; }

 private:
  Platform& platform_;
  PollWatch& pollWatch_;
  ScreenOutput& screen_;  // flushed before every wait
  std::int32_t delayLoopCount_ = kDefaultDelayLoopCount;
};

}  // namespace kesimo
