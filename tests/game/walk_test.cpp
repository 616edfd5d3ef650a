// Whole games on the scripted console: steps, lanes by key and by mouse,
// points, marks and messages, the dead end, the goal and the end prompts.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::coloured;
using testing::GameRun;
using testing::kDown;
using testing::kLeft;
using testing::kRight;
using testing::ScriptedPlatform;
using testing::wide;

const std::string kPrompt = std::string("どのみちにする？"_sj);
const std::string kCourse = std::string("なんばんのケシモでゲームする？"_sj);

std::string_view junction() { return "　森森　　　　　　　森森"_sj; }
std::string_view threeLanes() { return "　森森　森森　森森　森森"_sj; }
std::string_view trees() { return "森森"_sj; }
std::string_view laneRow(int lane) {
  if (lane == 1) return "　森森　森森森森森森森森"_sj;
  if (lane == 2) return "　森森森森森　森森森森森"_sj;
  return "　森森森森森森森森　森森"_sj;
}
std::string_view wall() { return "　森森森森森森森森森森森"_sj; }

// The first line of a step as the player sees it.
std::string header(int step, int points) {
  return coloured("[32m", junction()) + coloured("[35m", "  Ｎｏ．"_sj) + wide(step) +
         coloured("[35m", "  （のこり"_sj) + wide(25 - step) + coloured("[35m", "）"_sj) +
         coloured("[36m", "    ◆ポイント:"_sj) + wide(points) + "\r\n";
}

// The rows of a move into a lane, up to the row where it joins the middle.
std::string moveRows(int lane) {
  std::string rows;
  for (int i = 0; i < 5; ++i) rows += coloured("[32m", laneRow(lane)) + "\r\n";
  if (lane == 1) rows += coloured("[33m", "　森森　　　　森森森森森"_sj);
  if (lane == 2) rows += coloured("[36m", laneRow(2));
  if (lane == 3) rows += coloured("[33m", "　森森森森森　　　　森森"_sj);
  return rows + "\r\n";
}

// Checks that the parts appear on the screen in this order.
void expectInOrder(const GameRun& run, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t found = run.platform.screen.find(parts[i], at);
    ASSERT_NE(found, std::string::npos) << "part " << i << ": " << sjis::toUtf8(parts[i]) << "\n--- screen:\n"
                                        << run.text();
    at = found + parts[i].size();
  }
}

TEST(Walk, CourseOneToTheGoalAndAgainWithThePointsReached) {
  GameRun run("/G /L350");
  // The best lane of every step of course 1, and the points each header shows.
  const int lanes[25] = {1, 3, 1, 1, 1, 2, 2, 1, 3, 2, 1, 1, 3, 1, 2, 1, 1, 3, 1, 3, 1, 1, 2, 2, 1};
  const int points[25] = {10, 10, 15, 20, 25, 25, 30, 35, 35, 40, 45, 45, 45,
                          50, 50, 55, 60, 60, 65, 70, 75, 75, 80, 85, 90};
  const char* keyOf[4] = {"", kLeft, kDown, kRight};
  run.when(kCourse, "1\r");
  for (int lane : lanes) run.when(kPrompt, keyOf[lane]);
  run.when("ゴール！！"_sj, "\r").when(kCourse, "1\r").when(kPrompt, "\x1b");
  EXPECT_EQ(run.run(), 0);

  std::vector<std::string> parts;
  for (int step = 1; step <= 25; ++step) parts.push_back(header(step, points[step - 1]));
  std::string goal;
  for (int i = 0; i < 5; ++i) goal += coloured("[36m", laneRow(2)) + "\r\n";  // the last walk-on is Cyan
  goal += coloured("[36m", junction()) + "\r\n" + coloured("[34m", junction()) + "\r\n\r\n";
  goal += coloured("[1;36m", "  ＊＊  ゴール！！  ＊＊    "_sj) + coloured("[36m", "◆ポイント:"_sj) + wide(95);
  goal += "\r\n\r\n\r\n" + std::string("  ［ESC］... おわり      ［ENTER］... もういちど      "_sj);
  parts.push_back(goal);
  // Enter: the title screen and the next course start with the 95 points.
  parts.push_back("\x1b[4;57H" + coloured("[36m", "ポイント:"_sj) + wide(95));
  parts.push_back(header(1, 95));
  parts.push_back(std::string("★ ま た ね ★"_sj));
  expectInOrder(run, parts);
  // Every step but the last walks on in Green.
  EXPECT_NE(run.platform.screen.find(coloured("[32m", laneRow(2)) + "\r\n" + header(25, 90)), std::string::npos);
}

TEST(Walk, HeaderPromptMarksAndMessageOfAStep) {
  GameRun run("/G /L350");
  run.when(kCourse, "1\r").when(kPrompt, kLeft).when(kPrompt, "\x1b");
  run.run();
  std::string step = header(1, 10);
  step += coloured("[32m", threeLanes()) + "\r\n" + coloured("[32m", threeLanes()) + "\r\n";
  step += std::string("　"_sj) + coloured("[32m", trees()) + "\x1b[7m" + std::string("←"_sj) + "\x1b[0m" +
          coloured("[32m", trees()) + "\x1b[7m" + std::string("↓"_sj) + "\x1b[0m" + coloured("[32m", trees()) +
          "\x1b[7m" + std::string("→"_sj) + "\x1b[0m" + coloured("[32m", trees()) +
          coloured("[1;37m", "      どのみちにする？    "_sj);
  // Lane 1 of course 1, step 1 (values 0, 0, -5): the scroll, the marks of
  // all three lanes, the message of the plain lane, the move.
  step += "\r" + coloured("[32m", threeLanes()) + std::string(30, ' ');
  for (int i = 0; i < 5; ++i) step += "\r\n" + coloured("[32m", threeLanes());
  step += "\r\n" + std::string("　"_sj) + coloured("[32m", trees()) + coloured("[1;37m", "↓"_sj) +
          coloured("[32m", trees()) + coloured("[1;37m", "↓"_sj) + coloured("[32m", trees()) +
          coloured("[1;33m", "△"_sj) + coloured("[32m", trees()) + "      " +
          coloured("[1;36m", " #### い じ ょ う な し ####"_sj) + "\r\n";
  step += moveRows(1);
  for (int i = 0; i < 5; ++i) step += coloured("[32m", laneRow(2)) + "\r\n";
  step += header(2, 10);
  expectInOrder(run, {step});
}

TEST(Walk, LaneKeys) {
  struct Case {
    std::string keys;
    int lane;
  };
  // Keys that mean nothing here come first; they are passed over.
  const Case cases[] = {
      {kLeft, 1},       {"\x08", 1},      {"\x1bK", 1},
      {kDown, 2},       {"\x0a", 2},      {"\x1bP", 2},
      {kRight, 3},      {"\x0c", 3},      {"\x1bM", 3},
      {"\x1ex\x0b\r5" + std::string(kDown), 2},
      {"\x1bH" + std::string(kRight), 3},
  };
  for (const Case& c : cases) {
    GameRun run("/G /L350");
    run.when(kCourse, "1\r").when(kPrompt, c.keys).when(kPrompt, "\x1b");
    EXPECT_EQ(run.run(), 0);
    std::string message = c.lane == 3 ? coloured("[1;33m", "×× ポイント・ダウン-5 ××"_sj)
                                      : coloured("[1;36m", " #### い じ ょ う な し ####"_sj);
    int points = c.lane == 3 ? 5 : 10;
    expectInOrder(run, {header(1, 10), message + "\r\n" + moveRows(c.lane), header(2, points)});
  }
}

TEST(Walk, DeadEndThenAnotherGameWithTenPoints) {
  GameRun run("/G /L350");
  // Course 7: -4, -3, -3 bring 10 points down to 6, 3 and 0.
  run.when(kCourse, "7\r").when(kPrompt, kDown).when(kPrompt, kLeft).when(kPrompt, kDown);
  run.when("ざんねん"_sj, "\r").when(kCourse, "7\r").when(kPrompt, "\x1b");
  EXPECT_EQ(run.run(), 0);
  std::string deadEnd = coloured("[1;33m", "×× ポイント・ダウン-3 ××"_sj) + "\r\n";
  for (int i = 0; i < 5; ++i) deadEnd += coloured("[35m", laneRow(2)) + "\r\n";
  deadEnd += coloured("[35m", wall()) + "\r\n" + coloured("[31m", wall()) + "\r\n\r\n";
  deadEnd += coloured("[1;33m", "　＊＊　ざんねん。もう、あるけない。＊＊　　"_sj) +
             coloured("[36m", "◆ポイント:"_sj) + std::string("０"_sj) + "\r\n\r\n\r\n" +
             std::string("  ［ESC］... おわり      ［ENTER］... もういちど     "_sj);
  expectInOrder(run, {header(1, 10), header(2, 6), header(3, 3), deadEnd,
                      "\x1b[2J" + coloured("[44m", run.game->titleLine()),
                      "\x1b[4;57H" + coloured("[36m", "ポイント:"_sj) + wide(10), header(1, 10)});
  // The same number gave the same first step again.
  EXPECT_EQ(run.game->course().laneValue(1), 5);
  EXPECT_EQ(run.game->course().laneValue(2), -4);
  EXPECT_EQ(run.game->course().laneValue(3), 0);
}

TEST(Walk, DeadEndBelowZeroShowsZeroAndEscEnds) {
  GameRun run("/G /L350");
  // Course 1: -5, -3, -4 leave -2 points.
  run.when(kCourse, "1\r").when(kPrompt, kRight).when(kPrompt, kDown).when(kPrompt, kDown);
  run.when("ざんねん"_sj, "\x1b");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.game->course().points(), -2);
  expectInOrder(run, {header(3, 2), coloured("[36m", "◆ポイント:"_sj) + std::string("０"_sj), std::string("★ ま た ね ★"_sj)});
  EXPECT_EQ(run.platform.screen.find(kCourse, run.platform.screen.find("ざんねん"_sj)), std::string::npos);
}

TEST(Walk, EscAtTheDirectionPromptEnds) {
  GameRun run("/G /L350");
  run.when(kCourse, "1\r").when(kPrompt, "\x1b");
  EXPECT_EQ(run.run(), 0);
  const std::string& screen = run.platform.screen;
  std::size_t prompt = screen.rfind(kPrompt);
  EXPECT_EQ(screen.substr(prompt + kPrompt.size()),
            "    \x1b[0m\a\r\n\r\n\r\n\r\n" + run.game->titleLine() + "\r\n\r\n" +
                coloured("[36m", "　　　　　　　　　　　　　　　　★ ま た ね ★"_sj) + "\r\n");
}

TEST(MouseLanes, PixelBands) {
  const int cases[][2] = {{0, 1}, {80, 1}, {81, 2}, {128, 2}, {129, 3}, {176, 3}, {177, 0}, {639, 0}};
  for (const auto& c : cases) EXPECT_EQ(Game::laneAtMouseX(c[0]), c[1]) << c[0];
}

TEST(MouseLanes, ClicksAtTheBandEdges) {
  // A cell's report stands for its middle pixel, 8 × column − 4: the cells
  // next to the bounds 80, 128 and 176 are 76 | 84, 124 | 132, 172 | 180.
  struct Case {
    int column;
    int lane;
  };
  const Case cases[] = {{10, 1}, {11, 2}, {16, 2}, {17, 3}, {22, 3}};
  for (const Case& c : cases) {
    GameRun run("/T /G /L350");
    run.when(kCourse, "1\r").when(kPrompt, ScriptedPlatform::click(c.column, 22)).when(kPrompt, "\x1b");
    EXPECT_EQ(run.run(), 0);
    expectInOrder(run, {header(1, 10), moveRows(c.lane), header(2, c.lane == 3 ? 5 : 10)});
  }
  // Further right nothing is chosen; the prompt waits for a key.
  GameRun run("/T /G /L350");
  run.when(kCourse, "1\r").when(kPrompt, ScriptedPlatform::click(23, 22)).send(kRight);
  run.when(kPrompt, "\x1b");
  EXPECT_EQ(run.run(), 0);
  expectInOrder(run, {header(1, 10), moveRows(3), header(2, 5)});
}

// Clicks at several lanes, step after step, with no motion report before
// any of them (as terminal multiplexers and touch screens send them).
TEST(MouseLanes, ClicksWithoutMotionTakeTheirOwnLane) {
  GameRun run("/T /G /L350");
  run.when(kCourse, "1\r");
  for (int column : {22, 10, 16}) run.when(kPrompt, ScriptedPlatform::click(column, 22));
  run.when(kPrompt, "\x1b");
  EXPECT_EQ(run.run(), 0);
  // The row where each move joins the middle again: lanes 3, 1, 2.
  expectInOrder(run, {coloured("[33m", "　森森森森森　　　　森森"_sj), coloured("[33m", "　森森　　　　森森森森森"_sj),
                      coloured("[36m", laneRow(2))});
}

TEST(MouseLanes, PointerPlacedOnTheMiddleArrowBeforeTheWalk) {
  GameRun run("/T /G /L350");
  run.when(kCourse, "1\r").when(kPrompt, "\x1b");
  run.run();
  EXPECT_EQ(run.console->input.mouseY(), 264);
  EXPECT_EQ(run.console->input.mouseX(), 104);
  EXPECT_FALSE(run.platform.mouseReporting);  // given back at the farewell
}

TEST(MouseLanes, LongRightPressEndsShortOneDoesNot) {
  {
    GameRun run("/T /G /L350");
    run.when(kCourse, "1\r").when(kPrompt, ScriptedPlatform::press(40, 22, 2));
    EXPECT_EQ(run.run(), 0);
    EXPECT_NE(run.platform.screen.find("★ ま た ね ★"_sj), std::string::npos);
    EXPECT_EQ(run.platform.screen.find(header(2, 10)), std::string::npos);
  }
  {
    GameRun run("/T /G /L350");
    run.when(kCourse, "1\r").when(kPrompt, ScriptedPlatform::press(40, 22, 2));
    run.send(ScriptedPlatform::release(40, 22, 2)).send(kLeft).when(kPrompt, "\x1b");
    EXPECT_EQ(run.run(), 0);
    expectInOrder(run, {header(1, 10), moveRows(1), header(2, 10), std::string("★ ま た ね ★"_sj)});
  }
}

TEST(MouseLanes, ButtonHeldWhenTheInputEndsDoesNotHang) {
  // The left button goes down on step 1 and is never let go; step 2 waits
  // for it to be released until the input is found to be over.
  GameRun run("/T /G /L350");
  run.when(kCourse, "1\r").when(kPrompt, ScriptedPlatform::press(10, 22));
  EXPECT_EQ(run.run(), 0);
  expectInOrder(run, {header(1, 10), moveRows(1), header(2, 10)});
}

TEST(EndPrompt, ClickLeftOfTheSplitQuitsFromItOnPlaysAgain) {
  // Course 2: -7 then -3 end the walk at 0 points. Column 24 is pixel 188,
  // column 25 pixel 196.
  for (int column : {24, 25}) {
    GameRun run("/T /G /L350");
    run.when(kCourse, "2\r").when(kPrompt, kRight).when(kPrompt, kRight);
    run.when("ざんねん"_sj, ScriptedPlatform::click(column, 24)).when(kCourse, "0\r");
    EXPECT_EQ(run.run(), 0);
    const std::string& screen = run.platform.screen;
    std::size_t deadEnd = screen.find("ざんねん"_sj);
    ASSERT_NE(deadEnd, std::string::npos);
    bool playedAgain = screen.find(kCourse, deadEnd) != std::string::npos;
    EXPECT_EQ(playedAgain, column == 25) << column;
    EXPECT_NE(screen.find("★ ま た ね ★"_sj, deadEnd), std::string::npos);
  }
}

}  // namespace
}  // namespace kesimo
