// A question waits for its answer without a timeout once its loop only
// polls, by keys and by mouse: every script step is delivered at such a wait.
#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

const std::string kPrompt = sj("どのみちにする？");
const std::string kQuestionShown = sj("なぞをといて");
constexpr int kShortWaitsAtMost = 6;

TEST(QuietWait, QuestionsByKeysAndByMouse) {
  for (const char* options : {"/L350", "/L350 /T", "/L350 /M"}) {
    SCOPED_TRACE(options);
    QuestionDir dir;
    PointerPlatform platform;
    platform.endWhenDone = true;
    platform.idlePolls = 1000000;  // input only at a wait without a timeout
    Console console(platform, options, dir.path().string());
    Game game(console);
    dir.write("VEX.DAT", fileOf(record("いちたすいちは？", "１", "２", "３", "2") +
                                record("あかいくだものは？", "りんご", "きゅうり", "なす", "1") +
                                plainRecords(3, 25)));
    const bool mouse = std::string(options) != "/L350";
    const bool pad = std::string(options).find("/M") != std::string::npos;
    platform.when(pad ? sj("ＯＫ　　　") : sj("ゲームする？"), "1\r");
    if (mouse) {
      platform.when(kPrompt, ScriptedPlatform::press(7, 24));  // left lane: a question
      platform.when(kQuestionShown, ScriptedPlatform::release(7, 24));
      platform.when("", ScriptedPlatform::press(40, 9));  // choice 2
      platform.when(kPrompt, ScriptedPlatform::release(40, 9));
    } else {
      platform.when(kPrompt, "\x1d");
      platform.when(kQuestionShown, "2");
    }
    platform.when(kPrompt, "\x1b");
    EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
    EXPECT_TRUE(platform.scriptDone());
    EXPECT_NE(platform.screen.find(kQuestionShown), std::string::npos);
    for (std::size_t i = 0; i < platform.deliveredWithoutTimeout.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_TRUE(platform.deliveredWithoutTimeout[i]);
      EXPECT_LE(platform.timedWaitsBefore[i], kShortWaitsAtMost);
    }
  }
}

}  // namespace
}  // namespace kesimo::testing
