// What the game tells the host for the player's record: every judged
// question (step, texts, the choice taken, right or wrong) and every game's
// end (goal or dead end, points), in the order they happen, with nothing of
// it on the screen.
//
// The script is planned with the game's own course draws (game/course.h):
// course 1 is played twice. First a plain lane answered wrong, a plain lane
// answered right, then the penalty lanes until the dead end; then, after
// Enter, every step on the bonus lane or a plain lane answered right, to the
// goal.
#include <optional>

#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

struct Judged {
  std::string title;
  int step;
  std::string question;
  std::string choice1;
  int answer;
  int choice;
  bool right;
  bool operator==(const Judged&) const = default;
};

struct Ended {
  std::string title;
  bool goal;
  int points;
  bool operator==(const Ended&) const = default;
};

// What the game told, each event numbered in the order of all events.
class RecordingPlatform : public PointerPlatform {
 public:
  std::vector<std::pair<int, Judged>> judged;
  std::vector<std::pair<int, Ended>> ended;
  // The screen bytes written when each event was told.
  std::vector<std::size_t> screenAt;

  void questionJudged(const JudgedQuestion& q) override {
    judged.push_back({events(), {sjis::toUtf8(q.collection.title), q.step, sjis::toUtf8(q.texts[0]),
                                 sjis::toUtf8(q.texts[1]), q.answer, q.choice, q.right}});
  }
  void gameEnded(const GameEnd& e) override {
    ended.push_back({events(), {sjis::toUtf8(e.collection.title), e.goal, e.points}});
  }

 private:
  int events() {
    screenAt.push_back(screen.size());
    return static_cast<int>(screenAt.size()) - 1;
  }
};

const std::string kPrompt = sj("どのみちにする？");
const std::string kQuestionShown = sj("なぞをといて");
const char* const kLaneKey[4] = {"", "\x1d", "\x1f", "\x1c"};

// Every step asks; the right choice of question q is 2.
std::string everyStepAsks() {
  std::vector<std::string> lines{sj("※1 きろく")};
  for (int q = 1; q <= 25; ++q) {
    std::string n = std::to_string(q);
    lines = lines + record("もんだい" + n, "ア" + n, "イ" + n, "ウ" + n, "2");
  }
  return fileOf(lines);
}

// The first lane of a value, or the penalty lane (there is always one, and
// at least one plain lane); 0 when there is none.
int laneWorth(const Course& c, bool penalty, std::int32_t value) {
  for (int lane = 1; lane <= kLanes; ++lane) {
    if (penalty ? c.laneValue(lane) < 0 : c.laneValue(lane) == value) return lane;
  }
  return 0;
}

// The script of course 1 played on the course's own draws, and the events
// it must give: answered says whether a plain lane's question is answered
// right (true), wrong (false), or is not taken (no value: the penalty lane).
// A dead end is left with Enter (the next game follows), the goal with Esc.
struct Planner {
  RecordingPlatform& platform;
  std::vector<Judged> judged;
  std::vector<Ended> ended;

  // Plays a course; wantsPlain(step) says what to do at a step.
  void game(const std::function<std::optional<bool>(int step)>& wantsPlain) {
    Course c;
    c.resetSeed();
    c.startCourse(1);
    std::int32_t points = kStartPoints;
    platform.when(sj("ゲームする？"), "1\r");
    for (int step = 1; step <= kStepsPerCourse; ++step) {
      c.clearLaneValues();
      c.drawLaneValues();
      std::optional<bool> want = wantsPlain(step);
      int lane = want ? laneWorth(c, false, 0) : laneWorth(c, true, 0);
      ASSERT_NE(lane, 0) << "step " << step;
      platform.when(kPrompt, kLaneKey[lane]);
      if (c.laneValue(lane) == 0) {
        const bool right = *want;
        platform.when(kQuestionShown, right ? "2" : "3");
        c.setLaneValue(lane, right ? kBonus : c.randomPenalty());
        std::string n = std::to_string(step);
        judged.push_back({"きろく", step, "もんだい" + n, "ア" + n, 2, right ? 2 : 3, right});
      }
      points += c.laneValue(lane);
      if (points <= 0) {
        ended.push_back({"きろく", false, points});
        platform.when(sj("ざんねん"), "\r");
        return;
      }
    }
    ended.push_back({"きろく", true, points});
    platform.when(sj("ゴール！！"), "\x1b");
  }
};

TEST(GameRecord, WrongRightDeadEndThenTheGoal) {
  QuestionDir dir;
  RecordingPlatform platform;
  platform.endWhenDone = true;
  dir.write("VEX.DAT", everyStepAsks());
  Planner plan{platform, {}, {}};
  int plainSteps = 0;
  plan.game([&](int) -> std::optional<bool> {
    ++plainSteps;
    if (plainSteps == 1) return false;
    if (plainSteps == 2) return true;
    return std::nullopt;
  });
  plan.game([](int) -> std::optional<bool> { return true; });
  ASSERT_EQ(plan.ended.size(), 2u);
  ASSERT_FALSE(plan.ended[0].goal);
  ASSERT_GE(plan.judged.size(), 3u);

  Console console(platform, "/L350", dir.path().string());
  Game game(console);
  EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
  EXPECT_TRUE(platform.scriptDone());

  std::vector<Judged> judged;
  for (const auto& [order, j] : platform.judged) judged.push_back(j);
  std::vector<Ended> ended;
  for (const auto& [order, e] : platform.ended) ended.push_back(e);
  EXPECT_EQ(judged, plan.judged);
  EXPECT_EQ(ended, plan.ended);
  // The dead end is told after the first game's questions, before the second's.
  ASSERT_EQ(platform.ended.size(), 2u);
  EXPECT_EQ(platform.ended[0].first, 2);
  EXPECT_EQ(platform.ended[1].first, static_cast<int>(platform.screenAt.size()) - 1);
}

// Without questions (/G) a game plays no collection: nothing is told.
TEST(GameRecord, NothingWithoutQuestions) {
  QuestionDir dir;
  RecordingPlatform platform;
  dir.write("VEX.DAT", everyStepAsks());
  // Course 7: -4, -3, -3 bring 10 points down to 0.
  platform.when(sj("ゲームする？"), "7\r").when(kPrompt, "\x1f").when(kPrompt, "\x1d").when(kPrompt, "\x1f");
  platform.when(sj("ざんねん"), "\x1b");
  Console console(platform, "/L350 /G", dir.path().string());
  Game game(console);
  EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
  EXPECT_TRUE(platform.scriptDone());
  EXPECT_TRUE(platform.judged.empty());
  EXPECT_TRUE(platform.ended.empty());
}

// The events leave the screen as it is: the same script on a console that
// keeps no record writes the same bytes.
TEST(GameRecord, TheScreenIsTheSame) {
  auto play = [](PointerPlatform& platform) {
    QuestionDir dir;
    dir.write("VEX.DAT", everyStepAsks());
    platform.when(sj("ゲームする？"), "1\r").when(kPrompt, "\x1d").when(kQuestionShown, "3");
    platform.when(kPrompt, "\x1b");
    Console console(platform, "/L350", dir.path().string());
    Game game(console);
    EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
  };
  RecordingPlatform recording;
  PointerPlatform plain;
  play(recording);
  play(plain);
  EXPECT_EQ(recording.judged.size(), 1u);
  EXPECT_EQ(recording.screen, plain.screen);
}

}  // namespace
}  // namespace kesimo::testing
