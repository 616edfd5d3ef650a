// KESMO.CFG of any bytes through the game's settings loader: it never ends
// the program, leaves the file as it was and closes it again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "game/game.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kesimo;
  fuzz::putFile("KESMO.CFG", data, size);
  testing::ScriptedPlatform platform;
  Console console(platform, "", fuzz::scratchFolder());
  Game game(console);
  game.tiles().setDefaultTiles();
  try {
    game.loadSettings();
  } catch (const ProgramExit&) {
    KESIMO_FUZZ_CHECK(!"the settings loader ended the program");
  }
  KESIMO_FUZZ_CHECK(console.terminal.openCount() == 0);
  std::ifstream in(fuzz::scratchFolder() + "/KESMO.CFG", std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  KESIMO_FUZZ_CHECK(after == std::string(reinterpret_cast<const char*>(data), size));
  // Every lane value still finds a mark and a message.
  for (int value : {0, 5, -3, -4, -5, -6, -7, -1, -100}) {
    int slot = Settings::slotFor(value);
    KESIMO_FUZZ_CHECK(slot >= 1 && slot <= 7);
    KESIMO_FUZZ_CHECK(game.settings().mark(slot).size() <= 2);
    KESIMO_FUZZ_CHECK(game.settings().message(slot).size() <= 30);
  }
  return 0;
}
