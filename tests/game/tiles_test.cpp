// The tile rows and print pieces of the standard and the alternative set.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::GameRun;

// Expected text is converted to Shift-JIS by _sj, where each full-width character takes two bytes,
// so the sizes and offsets below count bytes, not cells.
TEST(Tiles, StandardSet) {
  GameRun run("");
  Game& g = *run.game;
  g.tiles().setDefaultTiles();
  EXPECT_EQ(g.tiles().tileRow(junctionRow), "　森森　　　　　　　森森"_sj);
  EXPECT_EQ(g.tiles().tileRow(wallRow), "　森森森森森森森森森森森"_sj);
  EXPECT_EQ(g.tiles().tileRow(treeBlock), "森森"_sj);
  EXPECT_EQ(g.tiles().printPiece(2), "┏━━╋━━┓"_sj);
  EXPECT_EQ(g.tiles().printPiece(4), "┃　　"_sj);
  EXPECT_EQ(g.tiles().printPiece(9), "　　　┏━━┛"_sj);
  // Rows 1 to 8 are twelve full-width cells; the lanes are cells 4, 7, 10.
  for (int i = junctionRow; i <= wallRow; ++i) EXPECT_EQ(g.tiles().tileRow(i).size(), 24u) << i;
  // Cell n starts at byte 2 × (n − 1): lane cells 4, 7 and 10 are at bytes 6, 12 and 18, and each
  // must be a full-width blank.
  EXPECT_EQ(g.tiles().tileRow(threeLanesRow).view().substr(6, 2), "　"_sj);
  EXPECT_EQ(g.tiles().tileRow(threeLanesRow).view().substr(12, 2), "　"_sj);
  EXPECT_EQ(g.tiles().tileRow(threeLanesRow).view().substr(18, 2), "　"_sj);
  // Three cells of two bytes make 6, seven make 14.
  EXPECT_EQ(g.tiles().printPiece(7).size(), 6u);
  EXPECT_EQ(g.tiles().printPiece(8).size(), 14u);
}

TEST(Tiles, AlternativeSetCodes) {
  GameRun run("");
  Game& g = *run.game;
  g.tiles().setDefaultTiles();
  g.tiles().alternativeTiles();
  const std::string blank = "\x81\x40";
  const std::string tree = "\x87\xE9";
  const std::string wallTree = "\x87\xEA";
  // Twelve cells again, so the alternative rows keep the lanes in the same columns as the standard
  // ones.
  EXPECT_EQ(g.tiles().tileRow(junctionRow), blank + tree + tree + blank + blank + blank + blank + blank + blank + blank +
                                         tree + tree);
  std::string wall = blank;
  for (int i = 0; i < 11; ++i) wall += wallTree;
  // The wall has its own tree code, one higher in the second byte than the code in the other rows;
  // mixing them up fails here.
  EXPECT_EQ(g.tiles().tileRow(wallRow), wall);
  EXPECT_EQ(g.tiles().tileRow(treeBlock), tree + tree);
  // ┏ ━ ━ ╋ ━ ━ ┓
  EXPECT_EQ(g.tiles().printPiece(2), "\x86\xBF\x86\xC3\x86\xC3\x86\xC9\x86\xC3\x86\xC3\x86\xC0");
  // ┗ ━ ━ ┓ and three blanks; blanks ┏ ━ ━ ┛; ┃ and two blanks
  EXPECT_EQ(g.tiles().printPiece(6), "\x86\xC1\x86\xC3\x86\xC3\x86\xC0" + blank + blank + blank);
  EXPECT_EQ(g.tiles().printPiece(9), blank + blank + blank + "\x86\xBF\x86\xC3\x86\xC3\x86\xC2");
  EXPECT_EQ(g.tiles().printPiece(4), "\x86\xC4" + blank + blank);
  // Several /O words act as one.
  std::string once = g.tiles().tileRow(leftJoinRow).str();
  // The second call runs on tiles already switched, and must leave them byte for byte as they
  // were.
  g.tiles().alternativeTiles();
  EXPECT_EQ(g.tiles().tileRow(leftJoinRow), once);
}

TEST(Tiles, OptionSelectsTheAlternativeSetOnScreen) {
  for (const char* option : {"/O", "/o", "/O /O"}) {
    GameRun run(std::string(option) + " /G /L350");
    // Esc at the first direction prompt ends the game, so the row looked for below has to be drawn
    // before any lane is chosen.
    run.when("なんばんのケシモでゲームする？"_sj, "1\r").when("どのみちにする？"_sj, "\x1b");
    run.run();
    const std::string middleLane =
        "\x81\x40\x87\xE9\x87\xE9\x87\xE9\x87\xE9\x87\xE9\x81\x40\x87\xE9\x87\xE9\x87\xE9\x87\xE9\x87\xE9";
    EXPECT_NE(run.platform.screen.find("\x1b[32m" + middleLane + "\x1b[0m"), std::string::npos) << option;
    // A single standard tree left anywhere on the screen fails this.
    EXPECT_EQ(run.platform.screen.find("森"_sj), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace kesimo
