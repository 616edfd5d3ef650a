// The delay calibration is measured once and then remembered per user, so
// that later starts are as quick as with the option /L. It is kept in
//   $XDG_STATE_HOME/kesimo/calibration   (an absolute XDG_STATE_HOME), or
//   $HOME/.local/state/kesimo/calibration
// as one line of ASCII, "tick 532 calibration 376": the tick length
// (delayLoopCount, from MDELAY) it was measured with, and the count. A
// value measured with another tick length is measured again.
//
// The file is only trusted as a small regular file of the user's that no
// one else may write to, in a folder of the user's that no one else may
// write to, and never through a symbolic link, and only with a count the
// tick length makes plausible (a second holds at most 1000000 / (5 × tick)
// cycles, a quarter more is allowed; a twentieth of that at least);
// anything else (an unreadable, malformed, huge or foreign file, a count
// that would make every pause hours long) counts as no value and is
// measured again. It is written to a new file in the same folder
// that then replaces it in one rename, so a reader sees the old or the new
// line whole. Missing folders are made (0700), those of XDG_STATE_HOME
// all the way, those under HOME below it. When the value cannot be kept
// (no XDG_STATE_HOME or HOME, a folder that cannot be made or written, or
// one others may write to), a note says so (Platform::note), once per
// measurement, and the value is measured at every start.
#pragma once

#include <cstdint>
#include <string>

#include "dos/platform.h"
#include "dos/terminal.h"

namespace kesimo {

class DelayMemory {
 public:
  // The folder comes from the program's environment (XDG_STATE_HOME, HOME).
  explicit DelayMemory(Platform& platform);

  // The count remembered for this tick length; 0 when there is none to trust.
  std::int32_t recall(std::int32_t tickLength) const;
  // Keeps the count for the tick length (a count that is not plausible is
  // not kept), or notes why it cannot.
  void remember(std::int32_t tickLength, std::int32_t calibration) const;

  // Whether a count is one the calibration can measure with this tick length.
  static bool plausible(std::int32_t tickLength, std::int32_t calibration);

  // The file's folder; empty when nothing can be remembered.
  const std::string& folder() const { return folder_; }

 private:
  int makeFolders() const;

  Platform& platform_;
  std::string folder_;
  std::string base_;  // the folder that must exist already (the root, or HOME)
};

// The calibration for the terminal's tick length: the remembered one, or
// else the one `measure` gives, which is then remembered. (A template, so
// the measurement, which sleeps, is called directly: the web edition can
// only pause inside its own functions.)
template <typename Measure>
std::int32_t rememberedCalibration(Terminal& terminal, Measure&& measure) {
  DelayMemory memory(terminal.platform());
  std::int32_t remembered = memory.recall(terminal.delayLoopCount());
  if (remembered > 0) return remembered;
  std::int32_t measured = measure();
  memory.remember(terminal.delayLoopCount(), measured);
  return measured;
}

}  // namespace kesimo
