// Runs the whole game on a scripted console with a fake clock, in a
// temporary folder of its own, and helps reading what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "dos/console.h"
#include "game/game.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide_digits.h"

namespace kesimo::testing {



inline std::string esc(const char* sequence) { return std::string("\x1b") + sequence; }

// The text in a colour, as the console writes it.
inline std::string coloured(const char* sequence, std::string_view text) {
  return esc(sequence) + std::string(text) + esc("[0m");
}

// Cursor and function keys as this console delivers them.
constexpr const char* kLeft = "\x1d";
constexpr const char* kDown = "\x1f";
constexpr const char* kRight = "\x1c";

struct GameRun {
  TempDir dir;
  ScriptedPlatform platform;
  std::unique_ptr<Console> console;
  std::unique_ptr<Game> game;

  explicit GameRun(const std::string& commandLine) { restart(commandLine); }

  // A new program run on the same folder (what it left there stays).
  void restart(const std::string& commandLine) {
    game.reset();
    console.reset();
    platform.screen.clear();
    console = std::make_unique<Console>(platform, commandLine, dir.path().string());
    game = std::make_unique<Game>(*console);
  }

  // Script steps (see ScriptedPlatform::when).
  GameRun& when(std::string_view expect, std::string_view input) {
    platform.when(std::string(expect), std::string(input));
    return *this;
  }
  GameRun& send(std::string_view input) { return when("", input); }

  int run() {
    return runMainSequence(console->terminal, [&] { game->gameMain(); });
  }

  std::string text() const { return sjis::toUtf8(platform.screen); }
};

}  // namespace kesimo::testing
