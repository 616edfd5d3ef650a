// VEX.CFG of any bytes through the chooser's genre loader: it never ends the
// program, accepts at most ten genres, each with a well-formed directory,
// and closes the file again.
#include <cstddef>
#include <cstdint>

#include "chooser/chooser.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kesimo;
  fuzz::putFile("VEX.CFG", data, size);
  testing::ScriptedPlatform platform;
  Console console(platform, "", fuzz::scratchFolder());
  Chooser chooser(console);
  chooser.pauses().setDelayCalibration(1);
  try {
    chooser.loadGenres();
  } catch (const ProgramExit&) {
    KESIMO_FUZZ_CHECK(!"the genre loader ended the program");
  }
  KESIMO_FUZZ_CHECK(chooser.genres().count() >= 0 && chooser.genres().count() <= kMaxGenres);
  KESIMO_FUZZ_CHECK(chooser.genres().current() == 1);
  KESIMO_FUZZ_CHECK(console.terminal.openCount() == 0);
  KESIMO_FUZZ_CHECK(console.files.searchAttribute() == 0);
  for (int g = 1; g <= chooser.genres().count(); ++g) {
    KESIMO_FUZZ_CHECK(!chooser.genres().path(g).empty());
    KESIMO_FUZZ_CHECK(Files::directoryPathValid(chooser.genres().path(g)));
  }
  return 0;
}
