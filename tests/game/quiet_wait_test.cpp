// At every prompt of the game, a program that only polls for input waits for
// the next input event without a timeout after its first few polls: each
// script step is delivered at such a wait, after at most a few short ones.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::GameRun;
using testing::kDown;

const std::string kPrompt = std::string("どのみちにする？"_sj);
const std::string kCourse = std::string("なんばんのケシモでゲームする？"_sj);
const std::string kPad = std::string("ＯＫ　　　"_sj);
const std::string kPaper = std::string("Ｂ５縦用紙をセットして"_sj);
const std::string kGoal = std::string("ゴール！！"_sj);

// Waits with a timeout that a prompt may make before it waits without one:
// the polls that drop keys typed too early and the first round of its loop.
constexpr int kShortWaitsAtMost = 6;

void expectQuietAtEveryStep(const testing::ScriptedPlatform& p, const std::vector<std::string>& names) {
  ASSERT_EQ(p.deliveredWithoutTimeout.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ": " + names[i]);
    EXPECT_TRUE(p.deliveredWithoutTimeout[i]);
    EXPECT_LE(p.timedWaitsBefore[i], kShortWaitsAtMost);
  }
}

TEST(QuietWait, EveryPromptOfTheGameWithAndWithoutTheMouse) {
  for (const char* options : {"/G /L350", "/G /L350 /T", "/G /L350 /M"}) {
    SCOPED_TRACE(options);
    GameRun run(options);
    run.platform.idlePolls = 1000000;  // input only at a wait without a timeout
    const bool pad = std::string(options).find("/M") != std::string::npos;
    const std::string& course = pad ? kPad : kCourse;
    std::vector<std::string> names;
    run.when(course, "1\r");
    names.push_back("course prompt");
    for (int step = 0; step < 25; ++step) {
      run.when(kPrompt, kDown);
      names.push_back("direction prompt");
    }
    // Course 1 by the middle lane ends at the goal or in a dead end; either
    // way the end prompt follows.
    run.when(std::string("もういちど"_sj), "\r");
    names.push_back("end prompt");
    run.when(course, "-1\r").when(kPaper, "\r").when(course, "0\r");
    names.insert(names.end(), {"course prompt", "paper prompt", "course prompt"});
    run.platform.endWhenDone = true;
    run.run();
    EXPECT_TRUE(run.platform.scriptDone());
    expectQuietAtEveryStep(run.platform, std::vector<std::string>(names.begin(), names.begin() +
        static_cast<std::ptrdiff_t>(std::min(names.size(), run.platform.deliveredWithoutTimeout.size()))));
  }
}

}  // namespace
}  // namespace kesimo
