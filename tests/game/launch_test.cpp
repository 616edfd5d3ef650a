// Starting the chooser from the game: its command line, the release of the
// right button first, reading the new collection and starting afresh.
#include <filesystem>

#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

using LaunchTest = QuestionsTest;

std::string collectionTitled(std::string_view title, std::string_view firstQuestion) {
  return fileOf(std::vector<std::string>{sj(std::string("※1 ") + std::string(title) + " 1 ケシモはかせ")} +
                record(firstQuestion, "あ", "い", "う", "2") + plainRecords(2, 25));
}

TEST_F(LaunchTest, CommandLines) {
  struct Case {
    int mouseMode;
    bool backgroundColours;
    std::int32_t delay;
    const char* command;
  };
  const Case cases[] = {
      {0, true, 350, "VEXC.COM /L350"},
      {1, false, 350, "VEXC.COM /M /F /L350"},
      {1, true, 350, "VEXC.COM /M /L350"},
      {2, true, 350, "VEXC.COM /L350"},  // tall mouse rows: the chooser runs without the mouse
      {2, false, 12, "VEXC.COM /F /L12"},
      {0, true, 0, "VEXC.COM "},
      {1, false, 0, "VEXC.COM /M /F "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A game of its own for each case: a game keeps its mouse mode.
    Game fresh(console);
    const char* mouse[] = {"", "/M", "/T"};
    fresh.applyOptions(ProgramOptions::parse(mouse[c.mouseMode], kGameOptionLetters));
    console.terminal.setBackgroundColours(c.backgroundColours);
    fresh.pauses().setDelayCalibration(c.delay);
    EXPECT_EQ(fresh.chooserCommandLine(), c.command);
  }
}

TEST_F(LaunchTest, ChooserRunsThenTheNewCollectionIsRead) {
  writeQuestions(collectionTitled("たしざん", "まえのもんだい"));
  game.loadQuestions();
  clearScreen();
  platform.onRunProgram = [this](const std::vector<std::string>&) {
    // The screen was cleared before the chooser took it over.
    EXPECT_EQ(screen(), "\a\x1b[2J");
    writeQuestions(collectionTitled("ひきざん", "あたらしいもんだい"));
    return 0;
  };
  EXPECT_THROW(game.launchChooser(), RestartGame);
  EXPECT_EQ(platform.programsRun, (std::vector<std::vector<std::string>>{{"VEXC.COM", "/L350"}}));
  EXPECT_EQ(game.questions().collectionTitle(), sj("ひきざん"));
  EXPECT_EQ(game.questions().questionText(1, 1), sj("あたらしいもんだい"));
  EXPECT_TRUE(game.questionsEnabled());
}

TEST_F(LaunchTest, ChooserThatLeavesNoCollection) {
  writeQuestions(collectionTitled("たしざん", "まえのもんだい"));
  platform.onRunProgram = [this](const std::vector<std::string>&) {
    std::filesystem::remove(dir.path() / "VEX.DAT");
    return 2;  // not found
  };
  EXPECT_THROW(game.launchChooser(), RestartGame);
  EXPECT_EQ(boxMessages(screen()), messagesOf({4}));
  EXPECT_FALSE(game.questionsEnabled());
}

TEST_F(LaunchTest, RightButtonIsLetGoBeforeTheChooserStarts) {
  writeQuestions(collectionTitled("たしざん", "もんだい"));
  useMouse(16);
  platform.send(ScriptedPlatform::press(30, 10, 2));
  while (!console.input.mouseRightDown()) {
  }
  platform.when("\x1b[2J", ScriptedPlatform::release(30, 10, 2));
  bool released = false;
  platform.onRunProgram = [&](const std::vector<std::string>& words) {
    released = !console.input.mouseRightDown();
    EXPECT_EQ(words, (std::vector<std::string>{"VEXC.COM", "/M", "/L350"}));
    return 0;
  };
  EXPECT_THROW(game.launchChooser(), RestartGame);
  EXPECT_TRUE(released);
  EXPECT_TRUE(platform.scriptDone());
}

TEST_F(LaunchTest, InputEndingWhileTheButtonIsHeldEndsTheProgram) {
  writeQuestions(collectionTitled("たしざん", "もんだい"));
  useMouse(16);
  platform.endWhenDone = true;
  platform.send(ScriptedPlatform::press(30, 10, 2) + "abc");
  while (!console.input.mouseRightDown()) {
  }
  EXPECT_THROW(game.launchChooser(), ProgramExit);
  EXPECT_TRUE(platform.programsRun.empty());
}

// The whole game: Tab at the course prompt, the chooser writes another
// collection, and the game begins again at its title screen with 10 points
// and the new collection's title and author.
TEST_F(LaunchTest, GameStartsAgainWithTheNewCollection) {
  writeQuestions(collectionTitled("たしざん", "もんだい"));
  platform.endWhenDone = true;
  bool promptSeen = false;
  platform.afterPoll = [&] {
    // Points won in an earlier course do not survive the change.
    if (!promptSeen && platform.screen.find(sj("ゲームする？")) != std::string::npos) {
      promptSeen = true;
      game.course().setPoints(77);
    }
  };
  platform.onRunProgram = [this](const std::vector<std::string>&) {
    dir.write("VEX.DAT", fileOf(std::vector<std::string>{sj("※2 かけざん 2 はなこ")} + plainRecords(1, 25)));
    return 0;
  };
  platform.when(sj("ゲームする？"), "\t");
  platform.when(sj("ゲームする？"), "0\r");
  EXPECT_EQ(runMainSequence(console.terminal, [&] { game.gameMain(); }), 0);
  ASSERT_EQ(platform.programsRun.size(), 1u);
  ASSERT_EQ(platform.deliveredAt.size(), 2u);
  const std::string titleScreen = platform.screen.substr(0, platform.deliveredAt[1]);
  ConsoleScreen model(titleScreen);
  EXPECT_EQ(model.row(4, 57, 18), "ポイント:１０");
  EXPECT_EQ(model.row(8, 57, 18), "問題:かけざん");
  EXPECT_EQ(model.row(9, 57, 18), "作者:はなこ");
  EXPECT_EQ(model.row(12, 56), "[TAB]...問題を変える");
}

}  // namespace
}  // namespace kesimo::testing
