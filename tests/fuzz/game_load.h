// A game that loads VEX.DAT of the fuzzer's bytes from the scratch folder,
// on a scripted console with short pauses; the loader must never end the
// program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_platform.h"

namespace kesimo::fuzz {

struct LoadedGame {
  testing::ScriptedPlatform platform;
  Console console{platform, "", scratchFolder()};
  Game game{console};

  LoadedGame(const std::uint8_t* data, std::size_t size) {
    putFile("VEX.DAT", data, size);
    game.pauses().setDelayCalibration(1);
    game.setQuestionsEnabled(true);
    try {
      game.loadQuestions();
    } catch (const ProgramExit&) {
      KESIMO_FUZZ_CHECK(!"the loader ended the program");
    }
    console.terminal.flush();
  }
};

}  // namespace kesimo::fuzz
