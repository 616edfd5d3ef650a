#include "dos/tick_clock.h"

#include "text/words.h"

namespace kesimo {

TickClock::TickClock(Platform& platform, PollWatch& pollWatch, ScreenOutput& screen)
    : platform_(platform), pollWatch_(pollWatch), screen_(screen) {
  if (auto mdelay = platform_.environment("MDELAY")) {
    if (std::optional<std::int32_t> ticks = delayTickSetting(*mdelay)) delayLoopCount_ = *ticks;
  }
}

// A tick of 0 or less is no length, and one beyond a tenth of a second
// would make every pause of the programs last minutes; a number beyond 32
// bits is out of that range too, not the low bits of it.
std::optional<std::int32_t> TickClock::delayTickSetting(std::string_view value) {
  NumberResult r = stringToNumber(value, Overflow::Refused);
  if (!r.ok || r.value < 1 || r.value > kMaxDelayLoopCount) return std::nullopt;
  return r.value;
}

TimeOfDay TickClock::getTime() {
  pollWatch_.activity();
  return platform_.timeOfDay();
}

void TickClock::waitForNextSecond() {
  pollWatch_.activity();
  screen_.flush();
  platform_.sleepUntilNextSecond();
}

void TickClock::delayTicks(std::int32_t n) {
  pollWatch_.activity();
  if (n <= 0) return;
  screen_.flush();
  platform_.sleepMicroseconds(static_cast<std::int64_t>(n) * delayLoopCount_);
}

}  // namespace kesimo
