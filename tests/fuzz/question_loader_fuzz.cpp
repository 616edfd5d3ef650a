// VEX.DAT of any bytes through the game's loader: it never ends the program,
// every stored text fits its line's limit and holds no control byte, every
// answer is 0 to 3, and the file is closed again.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/game_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kesimo;
  fuzz::LoadedGame loaded(data, size);
  const Game& game = loaded.game;
  const Console& console = loaded.console;
  KESIMO_FUZZ_CHECK(game.questionsEnabled());
  KESIMO_FUZZ_CHECK(console.terminal.openCount() == 0);
  for (int q = 1; q <= kStepsPerCourse; ++q) {
    KESIMO_FUZZ_CHECK(game.questions().questionAnswer(q) <= 3);
    for (int k = 1; k <= 4; ++k) {
      std::string_view text = game.questions().questionText(q, k);
      KESIMO_FUZZ_CHECK(text.size() <= (k == 1 ? 62u : 57u));
      for (char c : text) KESIMO_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
  }
  return 0;
}
