// The question screen: its frame and texts, the keys and mouse rows that
// answer, and the judge that sets the chosen lane's value.
#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

// Kept apart from the gtest fixture so that a table test can build a fresh world for each case.
// Choice 1 is the right answer of step 3 and lane 2 is the chosen one, so the judge's result
// appears in laneValue(2).
struct AskWorld : QuestionWorld {
  AskWorld() {
    setQuestion(3, "りんごはなにいろ？", "あか", "あお", "きいろ", 1);
    game.course().setStepNumber(3);
    game.course().chooseLane(2);
    game.course().setRandomSeed(123456);
  }

  // The choice the player's answer marked, read from the screen: the row
  // drawn again in the colour of a right or a wrong answer.
  int markedChoice() {
    ConsoleScreen model = seen();
    int marked = 0;
    // Choices 1, 2 and 3 stand on rows 7, 9 and 11, with their texts from column 14. The result is
    // 0 when no row is marked and -1 when more than one is.
    for (int choice = 1; choice <= 3; ++choice) {
      Look sgr = model.attribute(5 + 2 * choice, 14);
      if (sgr == "1;46" || sgr == "45") marked = marked == 0 ? choice : -1;
    }
    return marked;
  }
};

struct AskTest : ::testing::Test, AskWorld {};

// The cursor move that ends the drawing of the question, as ScreenBytes shows. Tests use it as the
// cue for input, so that an answer arrives once the frame is complete.
const std::string kFrameDrawn = at(13, 78);

TEST_F(AskTest, ScreenBytes) {
  for (bool background : {true, false}) {
    SCOPED_TRACE(background);
    clearScreen();
    console.terminal.setBackgroundColours(background);
    game.showQuestion();
    const std::string red = background ? "1;41" : "1;31;7";
    const std::string side = coloured(red, sj("｜"));
    std::string expected = background ? "\a" : "\a\a";
    expected += at(3, 5) + " " + coloured(red, sj("・" + repeat("―", 33) + "・"));
    // Each side bar takes 2 columns and they enclose 66 blanks, 70 columns in all, the same as the
    // 35 double-byte characters of the top edge.
    for (int r = 4; r <= 12; ++r) expected += at(r, 5) + " " + side + std::string(66, ' ') + side;
    expected += at(13, 5) + " " + coloured(red, sj("・――――――――――なぞをといて、さきにすすもう―――――――――・"));
    expected += at(5, 10) + coloured("1;37", sj("りんごはなにいろ？"));
    expected += at(7, 10) + coloured("7", sj("↑")) + at(7, 14) + coloured("1;36", sj("あか"));
    expected += at(9, 11) + coloured("7", sj("→")) + at(9, 14) + coloured("1;36", sj("あお"));
    expected += at(11, 10) + coloured("7", sj("↓")) + at(11, 14) + coloured("1;36", sj("きいろ"));
    expected += kFrameDrawn;
    EXPECT_EQ(screen(), expected);
  }
}

TEST_F(AskTest, WhatThePlayerSees) {
  platform.when(kFrameDrawn, "2");
  game.askQuestion();
  ConsoleScreen model = seen();
  EXPECT_EQ(model.row(3, 6, 70), "・" + repeat("―", 33) + "・");
  EXPECT_EQ(model.row(8, 5, 71), " ｜" + std::string(66, ' ') + "｜");
  EXPECT_EQ(model.row(5, 10, 62), "りんごはなにいろ？");
  EXPECT_EQ(model.row(7, 10, 60), "↑  あか");
  EXPECT_EQ(model.row(9, 11, 59), "→ あお");
  EXPECT_EQ(model.row(11, 10, 60), "↓  きいろ");
  // The wrong choice is marked; the right one is not given away.
  EXPECT_EQ(model.attribute(9, 14), "45");
  EXPECT_EQ(model.attribute(7, 14), "1;36");
  // The verdict covers the last bar before the phrase and the phrase itself.
  EXPECT_EQ(model.row(13, 6, 70), "・" + repeat("―", 9) + "◇◇◇◇　は　ず　れ　◇◇◇◇" + repeat("―", 9) + "・");
  // Column 26 comes after the corner at column 6 and nine bars: 6 + 2 + 18. The verdict is 15
  // double-byte characters long, exactly one bar plus the 14 of the phrase, so nothing of the
  // phrase stays visible.
  EXPECT_EQ(model.attribute(13, 26), "1;35");
}

TEST_F(AskTest, KeysThatAnswer) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1},      {"2", 2},      {"3", 3},      {"\x1e", 1},   {"\x1bH", 1}, {"\x0b", 1},
      {"\x1c", 2},   {"\x1bM", 2},  {"\x0c", 2},   {"\x1d", 2},   {"\x1bK", 2}, {"\x08", 2},
      {"\x1f", 3},   {"\x1bP", 3},  {"\n", 3},     {"\x1bS", 1},  {"\x1bT", 2}, {"\x1bU", 3},
  };
  for (const auto& [key, choice] : cases) {
    SCOPED_TRACE(choice);
    // A new world for each key, so no mark, lane value or seed carries over from the key before.
    AskWorld w;
    w.platform.when(kFrameDrawn, key);
    w.game.askQuestion();
    EXPECT_EQ(w.markedChoice(), choice);
    if (choice == 1) {
      EXPECT_EQ(w.game.course().laneValue(2), 5);
    } else {
      // The penalty is random, so only its range is checked here; WrongAnswerDrawsOnePenalty
      // compares the exact number.
      EXPECT_GE(w.game.course().laneValue(2), -7);
      EXPECT_LE(w.game.course().laneValue(2), -3);
    }
  }
}

TEST_F(AskTest, OtherKeysAreIgnored) {
  platform.when(kFrameDrawn, "\x1b");  // a lone Esc
  platform.send("45\x1bV\x1bW\r a");
  platform.send(sj("あ２"));
  platform.send("3");
  game.askQuestion();
  // 3 is the last key sent, so its mark shows that everything before it was passed over, even the
  // full-width 2.
  EXPECT_EQ(markedChoice(), 3);
}

TEST_F(AskTest, ClickOnAChoiceRow) {
  struct Case {
    int rowHeight;
    int row;
    int choice;  // 0: ignored, then "2" is typed
  };
  // At both row heights, rows 6 and 7 choose 1, rows 8 and 9 choose 2, and rows 10 to 12 choose 3.
  // A band begins on the row above its text, and the last one is a row taller.
  const Case cases[] = {
      {16, 5, 0}, {16, 6, 1}, {16, 7, 1}, {16, 8, 2}, {16, 9, 2}, {16, 10, 3}, {16, 11, 3}, {16, 12, 3}, {16, 13, 0},
      {19, 5, 0}, {19, 6, 1}, {19, 7, 1}, {19, 8, 2}, {19, 9, 2}, {19, 10, 3}, {19, 11, 3}, {19, 12, 3}, {19, 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rowHeight) + " row " + std::to_string(c.row));
    AskWorld w;
    w.useMouse(c.rowHeight);
    w.platform.when(kFrameDrawn, ScriptedPlatform::press(40, c.row));
    w.platform.send(ScriptedPlatform::release(40, c.row));
    // Gives askQuestion() an answer to end on when the click was ignored.
    w.platform.send("2");
    w.game.askQuestion();
    EXPECT_EQ(w.markedChoice(), c.choice == 0 ? 2 : c.choice);
  }
}

// Question after question answered by clicks at different rows, with no
// motion report before any of them.
TEST_F(AskTest, ClicksWithoutMotionAnswerTheirOwnRow) {
  useMouse(16);
  for (const auto& [row, choice] : {std::pair{6, 1}, {10, 3}, {8, 2}, {12, 3}, {7, 1}}) {
    SCOPED_TRACE(row);
    platform.when(kFrameDrawn, ScriptedPlatform::click(40, row));
    game.askQuestion();
    // Successive choices differ, so a mark left from the question before would make markedChoice()
    // return -1.
    EXPECT_EQ(markedChoice(), choice);
  }
}

// The bands at exact pixels, as a mouse driver reports them.
TEST_F(AskTest, PointerBandEdges) {
  struct Case {
    int rowHeight;
    int y;
    int choice;
  };
  // The inner edges lie 4 pixels past a whole number of rows: 7 * 16 + 4 = 116 and 9 * 16 + 4 =
  // 148, or 137 and 175 at height 19. The outer limits are 5 and 12 rows, and those pixels
  // themselves, 80 and 192 or 95 and 228, choose nothing.
  const Case cases[] = {
      {16, 80, 0},  {16, 81, 1},  {16, 116, 1}, {16, 117, 2}, {16, 148, 2}, {16, 149, 3}, {16, 191, 3}, {16, 192, 0},
      {19, 95, 0},  {19, 96, 1},  {19, 137, 1}, {19, 138, 2}, {19, 175, 2}, {19, 176, 3}, {19, 227, 3}, {19, 228, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rowHeight) + " y " + std::to_string(c.y));
    AskWorld w;
    w.platform.idlePolls = 10;
    w.useMouse(c.rowHeight);
    // Once input has been delivered, this puts the pointer at exactly y and keeps its x. The press
    // itself is on row 1, outside the bands, so only the placed position can choose.
    w.platform.afterPoll = [&w, &c] {
      if (!w.platform.deliveredAt.empty()) w.console.input.mouseSetPosition(c.y, w.console.input.mouseX());
    };
    w.platform.when(kFrameDrawn, ScriptedPlatform::press(40, 1));  // held down, then placed at y
    w.platform.send("2");
    w.game.askQuestion();
    EXPECT_EQ(w.markedChoice(), c.choice == 0 ? 2 : c.choice);
  }
}

TEST_F(AskTest, WithoutTheMouseClicksDoNothing) {
  ASSERT_EQ(game.mouseMode(), MouseMode::Off);
  // With the mouse on, this row would choose 1, so a mark on 3 shows that the press was ignored.
  platform.when(kFrameDrawn, ScriptedPlatform::press(40, 7));
  platform.send("3");
  game.askQuestion();  // the mouse is not even set up: looking at it would end the program
  EXPECT_EQ(markedChoice(), 3);
}

TEST_F(AskTest, RightAnswerDrawsNoRandomNumber) {
  platform.when(kFrameDrawn, "1");
  game.askQuestion();
  EXPECT_EQ(game.course().laneValue(2), 5);
  EXPECT_EQ(game.course().randomSeed(), 123456);
  ConsoleScreen model = seen();
  EXPECT_EQ(model.row(13, 26, 30), "◆◆◆◆　あ　た　り　◆◆◆◆");
  EXPECT_EQ(model.attribute(13, 26), "1;36");
  EXPECT_EQ(model.attribute(7, 14), "1;46");
}

TEST_F(AskTest, WrongAnswerDrawsOnePenalty) {
  QuestionDir otherDir;
  PointerPlatform otherPlatform;
  Console otherConsole(otherPlatform, "", otherDir.path().string());
  Game reference(otherConsole);
  reference.course().setRandomSeed(123456);
  // A second game with the same seed draws once to predict the penalty. Equal seeds afterwards
  // show that judging the answer moved the generator on by that one draw and no more.
  const std::int32_t penalty = reference.course().randomPenalty();

  platform.when(kFrameDrawn, "3");
  game.askQuestion();
  EXPECT_EQ(game.course().laneValue(2), penalty);
  EXPECT_EQ(game.course().randomSeed(), reference.course().randomSeed());
  EXPECT_EQ(game.course().laneValue(1), 0);
  EXPECT_EQ(game.course().laneValue(3), 0);
}

TEST_F(AskTest, EmptyQuestionIsStillShownAndJudged) {
  // Choice 2 is the right answer here, and it still sets the lane to 5 although the texts are
  // empty.
  setQuestion(3, "", "", "", "", 2);
  platform.when(kFrameDrawn, "2");
  game.askQuestion();
  ConsoleScreen model = seen();
  EXPECT_EQ(model.row(7, 10, 2), "↑");
  EXPECT_EQ(model.row(9, 11, 2), "→");
  EXPECT_EQ(model.row(11, 10, 2), "↓");
  EXPECT_EQ(model.row(13, 26, 30), "◆◆◆◆　あ　た　り　◆◆◆◆");
  EXPECT_EQ(game.course().laneValue(2), 5);
}

}  // namespace
}  // namespace kesimo::testing
