// The chooser's list and its genre menu wait without a timeout once their
// loops only poll, with and without the mouse: every script step is
// delivered at such a wait.
#include "tests/chooser/chooser_fixture.h"

namespace kesimo::testing {
namespace {

constexpr int kShortWaitsAtMost = 6;

TEST(QuietWait, ListAndGenreMenuWithAndWithoutTheMouse) {
  for (const char* options : {"/L350", "/L350 /M"}) {
    SCOPED_TRACE(options);
    ChooserRun r;
    r.platform.idlePolls = 1000000;  // input only at a wait without a timeout
    r.config({"1 ONE いち", "2 TWO に"});
    r.collection("ONE/A.VEX");
    r.collection("ONE/B.VEX");
    r.makeDirectory("TWO");
    r.when(kBanner, kRight)
        .when("", "5")
        .when("ジャンルを選んで！", kDown)
        .when("", kEsc)
        .when(kBanner, kEsc);
    EXPECT_EQ(r.run(options), 0);
    EXPECT_TRUE(r.platform.scriptDone());
    ASSERT_EQ(r.platform.deliveredWithoutTimeout.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_TRUE(r.platform.deliveredWithoutTimeout[i]);
      EXPECT_LE(r.platform.timedWaitsBefore[i], kShortWaitsAtMost);
    }
  }
}

}  // namespace
}  // namespace kesimo::testing
