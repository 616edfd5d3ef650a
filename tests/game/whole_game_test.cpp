// Whole games with questions, by keys and by mouse: the points after right
// and wrong answers, and the course after a wrong answer, which takes one
// more random number and so differs from then on.
//
// Course 1 begins with the lane values 0, 0, -5 (step 1) and 0, -3, 5
// (step 2). The player takes the left lane twice, so both steps ask their
// question. Step 3 then has the values 5, -4, 0; after a wrong answer at
// step 2 they are 0, -6, 0. The player takes the middle lane at step 3 and
// quits at step 4.
#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

const std::string kPrompt = sj("どのみちにする？");
const std::string kQuestionShown = sj("なぞをといて");

// The points in the step headers, in order.
std::vector<int> headerPoints(const std::string& screen) {
  const std::string mark = coloured("36", sj("    ◆ポイント:"));
  std::vector<int> found;
  for (std::size_t pos = screen.find(mark); pos != std::string::npos; pos = screen.find(mark, pos + 1)) {
    std::size_t end = screen.find("\r\n", pos);
    NumberResult n = stringToNumber(screen.substr(pos + mark.size(), end - pos - mark.size()));
    found.push_back(n.ok ? n.value : -999);
  }
  return found;
}

struct GameWorld : QuestionWorld {
  GameWorld() {
    platform.endWhenDone = true;
    writeQuestions(fileOf(record("いちたすいちは？", "１", "２", "３", "2") +
                          record("あかいくだものは？", "りんご", "きゅうり", "なす", "1") + plainRecords(3, 25)));
  }
  int play() { return runMainSequence(console.terminal, [&] { game.gameMain(); }); }
};

TEST(WholeGameTest, AnsweredByKeys) {
  struct Case {
    const char* step2Answer;
    std::vector<int> points;
  };
  const Case cases[] = {
      {"3", {10, 15, 11, 5}},   // wrong: -4, then the middle lane of step 3 costs 6
      {"1", {10, 15, 20, 16}},  // right: +5, then the middle lane costs 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step2Answer);
    GameWorld w;
    w.platform.when(sj("ゲームする？"), "1\r");
    w.platform.when(kPrompt, "\x1d");  // left lane
    w.platform.when(kQuestionShown, "2");
    w.platform.when(kPrompt, "\x1d");
    w.platform.when(kQuestionShown, c.step2Answer);
    w.platform.when(kPrompt, "\x1f");  // middle lane
    w.platform.when(kPrompt, "\x1b");  // quit
    EXPECT_EQ(w.play(), 0);
    EXPECT_TRUE(w.platform.scriptDone());
    EXPECT_EQ(headerPoints(w.platform.screen), c.points);
    EXPECT_NE(w.platform.screen.find(at(5, 10) + coloured("1;37", sj("あかいくだものは？"))), std::string::npos);
  }
}

TEST(WholeGameTest, AnsweredByMouse) {
  struct Case {
    const char* options;
    int answerRowStep2;  // 7: choice 1 (right), 11: choice 3 (wrong)
    std::vector<int> points;
  };
  const Case cases[] = {
      {"/L350 /M", 11, {10, 15, 11, 5}},
      {"/L350 /M", 7, {10, 15, 20, 16}},
      {"/L350 /T", 11, {10, 15, 11, 5}},
      {"/L350 /T", 7, {10, 15, 20, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " row " + std::to_string(c.answerRowStep2));
    QuestionDir dir;
    PointerPlatform platform;
    Console console(platform, c.options, dir.path().string());
    Game game(console);
    dir.write("VEX.DAT", fileOf(record("いちたすいちは？", "１", "２", "３", "2") +
                                record("あかいくだものは？", "りんご", "きゅうり", "なす", "1") +
                                plainRecords(3, 25)));
    const bool pad = std::string(c.options).find("/M") != std::string::npos;
    // The course number: typed on the number pad with /M, on the prompt with /T.
    platform.when(pad ? sj("ＯＫ　　　") : sj("ゲームする？"), "1\r");
    auto pickLane = [&](int column) {
      platform.send(ScriptedPlatform::press(column, 24));
      platform.when(kQuestionShown, ScriptedPlatform::release(column, 24));
    };
    auto answer = [&](int row) {
      platform.send(ScriptedPlatform::press(40, row));
      platform.when(kPrompt, ScriptedPlatform::release(40, row));
    };
    platform.when(kPrompt, "");
    pickLane(7);    // left lane
    answer(9);      // choice 2: right
    pickLane(7);
    answer(c.answerRowStep2);
    platform.send(ScriptedPlatform::press(13, 24));  // middle lane, no question there
    platform.when(kPrompt, ScriptedPlatform::release(13, 24));
    platform.send("\x1b");
    EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
    EXPECT_TRUE(platform.scriptDone());
    EXPECT_EQ(headerPoints(platform.screen), c.points);
  }
}

}  // namespace
}  // namespace kesimo::testing
