// The random generator, the lane values a course number gives, and the
// course prompt with the start picture.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::coloured;
using testing::GameRun;

using Lanes = std::array<std::int32_t, 3>;

// Lanes are numbered from 1, so array index 0 holds lane 1.
Lanes lanesOf(const Game& game) {
  return {game.course().laneValue(1), game.course().laneValue(2), game.course().laneValue(3)};
}

TEST(RandomGenerator, CourseOneRunsThroughTheKnownSeeds) {
  GameRun run("");
  Game& game = *run.game;
  game.course().setRandomSeed(900429 + 1);
  // Each seed is the one before × 97 + 3, mod 1000000: 900430 × 97 + 3 = 87341713, which leaves
  // 341713. The draws fit seed / 1000 mod range, plus 1: 341 mod 3 is 2, giving 3, and 177 mod 5
  // is 2, giving 3. The ranges repeat as 3, 3, 5, the three draws that make up one step of a
  // course.
  const std::int32_t seeds[] = {341713, 146164, 177911, 257370, 964893, 594624, 678531, 817510, 298473};
  const std::int32_t ranges[] = {3, 3, 5, 3, 3, 5, 3, 3, 5};
  const std::int32_t draws[] = {3, 3, 3, 3, 2, 5, 1, 2, 4};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(game.course().nextRandom(ranges[i]), draws[i]) << "draw " << i + 1;
    EXPECT_EQ(game.course().randomSeed(), seeds[i]) << "draw " << i + 1;
  }
}

TEST(RandomGenerator, PenaltyIsThreeToSevenAndOneDrawOfRangeFive) {
  GameRun run("");
  Game& game = *run.game;
  game.course().setRandomSeed(146164);  // the next draw with range 5 gives 3
  EXPECT_EQ(game.course().randomPenalty(), -5);
  // The penalty is the draw of range 5, less 8, from the same seed.
  Course same;
  same.setRandomSeed(146164);
  EXPECT_EQ(same.nextRandom(5) - 8, -5);
  // Equal seeds afterwards show that the penalty used up exactly one draw; a second one would
  // shift every later lane value.
  EXPECT_EQ(same.randomSeed(), game.course().randomSeed());
  // Together these seeds reach all five penalties. Seed 0 moves on to 3, whose draw is 1, giving
  // -7; seed 4999 moves on to 484906, whose draw is 5, giving -3.
  for (std::int32_t seed : {0, 999, 1999, 2999, 3999, 4999, 999999}) {
    game.course().setRandomSeed(seed);
    std::int32_t p = game.course().randomPenalty();
    EXPECT_GE(p, -7) << seed;
    EXPECT_LE(p, -3) << seed;
  }
}

TEST(CourseDerivation, LaneValuesOfTheFirstSteps) {
  struct Case {
    std::int32_t course;
    std::vector<Lanes> steps;
  };
  // The first draw of a step picks the bonus lane (5 points), the second the penalty lane, and the
  // third the size of the penalty. Course 1 draws 3, 2, 5 in its second step: bonus on lane 3, and
  // 5 - 8 = -3 on lane 2. In its first step both lane draws give 3, and the penalty takes the
  // place of the bonus, leaving two plain lanes.
  const Case cases[] = {
      {1, {{0, 0, -5}, {0, -3, 5}, {5, -4, 0}}},
      {2, {{0, 0, -7}}},
      // Worked out by hand from seed 900429 + course, ×97 + 3, mod 1000000.
      {7, {{5, -4, 0}}},             // seeds 342295, 202618, 653949
      {999999, {{0, -5, 5}}},        // seeds 341519, 127346, 352565
  };
  for (const Case& c : cases) {
    GameRun run("");
    Game& game = *run.game;
    game.course().setRandomSeed(900429 + c.course);
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
      game.course().clearLaneValues();
      game.course().drawLaneValues();
      EXPECT_EQ(lanesOf(game), c.steps[s]) << "course " << c.course << " step " << s + 1;
    }
    // Three steps use nine draws, even though the first step has no bonus, so the seed ends at the
    // ninth one listed in the generator test.
    if (c.course == 1) {
      EXPECT_EQ(game.course().randomSeed(), 298473);
    }
  }
}

// Entries at the course prompt that are no positive or negative number end
// the program with the cleared screen and the farewell.
TEST(CoursePrompt, EntriesThatEndTheGame) {
  const char* entries[] = {"0\r", "00\r", "\r", "\x1b", "ab\r", "+3\r", "1 2\r"};
  for (const char* entry : entries) {
    GameRun run("/G /L350");
    run.when("なんばんのケシモでゲームする？"_sj, entry);
    EXPECT_EQ(run.run(), 0) << entry;
    const std::string& screen = run.platform.screen;
    std::size_t prompt = screen.find("       ？ "_sj);
    ASSERT_NE(prompt, std::string::npos);
    // Searching on from the prompt passes over any earlier clearing of the screen, and searching
    // for the farewell from here checks that it comes after the clearing.
    std::size_t cleared = screen.find("\x1b[2J", prompt);
    EXPECT_NE(cleared, std::string::npos) << entry;
    EXPECT_NE(screen.find("★ ま た ね ★"_sj, cleared), std::string::npos) << entry;
    EXPECT_EQ(screen.find("ゲームスタート"_sj), std::string::npos) << entry;
  }
}

TEST(CoursePrompt, PromptTextsAndEcho) {
  GameRun run("/G /L350");
  run.when("なんばんのケシモでゲームする？"_sj, "12\x1b");
  run.run();
  // Esc wipes the typed digits one by one, each with backspace, space, backspace, before the line
  // end and the cleared screen.
  std::string expected = "\x1b[10;1H" + coloured("[1;36m", "    ★ なんばんのケシモでゲームする？ ★"_sj) +
                         "\x1b[12;1H" + coloured("[1;37m", "       ？ "_sj) + "12\b \b\b \b\r\n\x1b[2J";
  EXPECT_NE(run.platform.screen.find(expected), std::string::npos) << run.text();
}

TEST(CoursePrompt, TabWithoutQuestionsIsPartOfTheEntry) {
  GameRun run("/G /L350");
  // The full-width 7 counts as a digit, and the tab before it does not spoil the number. Esc at
  // the first lane prompt then ends the game while the lanes still hold the first step's values.
  run.when("なんばんのケシモでゲームする？"_sj, "\t" + std::string("７"_sj) + "\r").when("どのみちにする？"_sj, "\x1b");
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.platform.programsRun.empty());
  EXPECT_EQ(run.game->course().courseNumber(), 7);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(lanesOf(*run.game), (Lanes{5, -4, 0}));
}

TEST(StartPicture, ExactBytes) {
  GameRun run("/G /L350");
  run.when("なんばんのケシモでゲームする？"_sj, "1\r").when("どのみちにする？"_sj, "\x1b");
  run.run();
  // A picture row is 12 double-width characters, 24 columns, so 52 blanks fill it up to column 76.
  // That is also where the 72 blanks written from column 5 end.
  const std::string blanks52(52, ' ');
  auto row = [](const char* colour, std::string_view tiles) { return coloured(colour, tiles); };
  const std::string_view junction = "　森森　　　　　　　森森"_sj;
  const std::string_view middle = "　森森森森森　森森森森森"_sj;
  const std::string_view leftJoin = "　森森　　　　森森森森森"_sj;
  const std::string_view left = "　森森　森森森森森森森森"_sj;
  const std::string_view right = "　森森森森森森森森　森森"_sj;
  const std::string_view rightJoin = "　森森森森森　　　　森森"_sj;
  std::string expected = "1\r\n";  // the echoed entry and its line end
  expected += "\x1b[3;5H" + std::string(72, ' ') + "\x1b[4;5H" + std::string(72, ' ');
  expected += "\x1b[5;1H" + coloured("[1;33m", "  ★  ゲームスタート  ★"_sj) + blanks52;
  expected += "\x1b[6;1H" + row("[33m", junction) + blanks52;
  expected += "\x1b[7;1H" + row("[33m", junction) + blanks52;
  // From here on rows are reached by line ends instead of cursor positions, so a missing or extra
  // "\r\n" would shift the rest of the picture. Only some of the rows below are padded with
  // blanks.
  expected += "\x1b[8;1H" + row("[33m", junction) + blanks52 + "\r\n";
  expected += row("[32m", middle) + blanks52 + "\r\n";
  expected += row("[33m", middle) + blanks52 + "\r\n";
  expected += row("[32m", leftJoin) + "\r\n";
  expected += row("[33m", left) + blanks52 + "\r\n";
  expected += row("[32m", left) + "\r\n";
  expected += row("[33m", junction) + "\r\n";
  expected += row("[32m", right) + "\r\n";
  expected += row("[32m", right) + "\r\n";
  expected += row("[33m", rightJoin) + "\r\n";
  for (int i = 0; i < 3; ++i) expected += row("[32m", middle) + "\r\n";
  // The walk's first header follows directly.
  expected += row("[32m", junction) + coloured("[35m", "  Ｎｏ．"_sj);
  EXPECT_NE(run.platform.screen.find(expected), std::string::npos) << run.text();
}

}  // namespace
}  // namespace kesimo
