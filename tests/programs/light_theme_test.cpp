// KESIMO_COLOURS=terminal on a light terminal theme: the terminal's own
// colours, except where the theme would hide the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_terminal.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::columnOf;
using testing::TmuxOptions;
using testing::TmuxTerminal;

TEST(LightTheme, TheTerminalsColoursKeepEveryTextReadable) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir play{"kesimo-light"};
  fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", play.path(), fs::copy_options::recursive);
  TmuxOptions options;
  options.directory = play.path().string();
  options.settings.push_back("set -g default-style bg=white,fg=black");
  options.environment = {{"KESIMO_COLOURS", "terminal"}, {"KESIMO_AMBIGUOUS", "narrow"}};
  TmuxTerminal term({std::string(KESIMO_BUILD_DIR) + "/kesimo", "/L1", "/G"}, options);
  ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
  // The title bar: the console's light grey on blue, not the theme's black.
  int version = columnOf(term.row(1), "v1.20");
  ASSERT_GT(version, 0) << term.screen();
  testing::CellColours title = term.cellColours(1, version);
  EXPECT_EQ(title.background, "44");
  EXPECT_EQ(title.foreground, "37");
  // The course prompt's cyan, on the console's black rather than white.
  int star = columnOf(term.row(10), "★");
  ASSERT_GT(star, 0) << term.screen();
  testing::CellColours prompt = term.cellColours(10, star);
  EXPECT_EQ(prompt.foreground, "36");
  EXPECT_EQ(prompt.background, "40");
  // Plain text and the bright white "？" keep the theme's own colours.
  int question = columnOf(term.row(12), "？");
  ASSERT_GT(question, 0) << term.screen();
  EXPECT_EQ(term.cellColours(12, question).foreground, "default");
  EXPECT_EQ(term.cellColours(12, question).background, "default");
  int points = columnOf(term.row(4), "１０");
  ASSERT_GT(points, 0) << term.screen();
  EXPECT_EQ(term.cellColours(4, points).background, "default");
}

}  // namespace
}  // namespace kesimo
