// Start-up: options, the delay calibration and the pauses; the title
// screen, the farewell, and what a restart keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/game/game_fixture.h"

namespace kesimo {
namespace {

using testing::coloured;
using testing::GameRun;
using testing::ScriptedPlatform;
using testing::wide;

// The mouse mode of the numbers 0, 1 and 2 the game once kept it as.
MouseMode mouseModeOf(int n) {
  return n == 1 ? MouseMode::Full : n == 2 ? MouseMode::LanesAndAnswers : MouseMode::Off;
}

TEST(Options, Words) {
  struct Case {
    const char* commandLine;
    bool backgroundColours;
    int questions;
    int mouseMode;
    int rowHeight;
    int delay;
  };
  const Case cases[] = {
      {"", true, 1, 0, 16, 0},
      {"/L350", true, 1, 0, 16, 350},
      {"/l7", true, 1, 0, 16, 7},
      {"/L", true, 1, 0, 16, 0},
      {"/Lx", true, 1, 0, 16, 0},
      {"/L0", true, 1, 0, 16, 0},
      {"/L-5", true, 1, 0, 16, 0},
      {"/L350 /L-5 /L0", true, 1, 0, 16, 350},
      {"/L2147483647", true, 1, 0, 16, 2147483647},
      {"/L\x82\x52\x82\x54\x82\x4f", true, 1, 0, 16, 350},  // full-width digits
      // Beyond 32 bits: no pause length (not its low bits), so measured.
      {"/L2147483648", true, 1, 0, 16, 0},
      {"/L4294967646", true, 1, 0, 16, 0},
      {"/L99999999999999999999", true, 1, 0, 16, 0},
      {"/L350 /L4294967646", true, 1, 0, 16, 350},
      {"/Mouse", true, 1, 1, 16, 0},
      {"/M,/F", false, 1, 1, 16, 0},
      {"/T /M", true, 1, 1, 19, 0},
      {"/M /T", true, 1, 2, 19, 0},
      {"/t", true, 1, 2, 19, 0},
      {"/g /f", false, 0, 0, 16, 0},
      {"M /X -L5 / //M", true, 1, 0, 16, 0},  // no option among them
  };
  for (const Case& c : cases) {
    GameRun run(c.commandLine);
    Game& g = *run.game;
    g.parseOptions();
    EXPECT_EQ(run.console->terminal.backgroundColours(), c.backgroundColours) << c.commandLine;
    EXPECT_EQ(g.questionsEnabled(), c.questions == 1) << c.commandLine;
    EXPECT_EQ(g.mouseMode(), mouseModeOf(c.mouseMode)) << c.commandLine;
    EXPECT_EQ(g.rowHeight(), c.rowHeight) << c.commandLine;
    EXPECT_EQ(g.pauses().delayCalibration(), c.delay) << c.commandLine;
    EXPECT_EQ(run.platform.mouseReporting, c.mouseMode != 0) << c.commandLine;
    // The words are used up: a second reading finds none.
    EXPECT_EQ(run.console->terminal.nextToken(), "") << c.commandLine;
  }
}

TEST(Options, MouseRowsAreScaledByTheRowHeight) {
  // A report for row 3 is the middle of that row in pixels.
  for (const char* commandLine : {"/M", "/T", "/T /M"}) {
    GameRun run(commandLine);
    run.game->parseOptions();
    run.send(ScriptedPlatform::press(1, 3));
    for (int poll = 0; poll < 10 && !run.console->input.mouseLeftDown(); ++poll) {
    }
    int expected = run.game->rowHeight() == 19 ? 19 * 3 - 9 : 16 * 3 - 8;
    EXPECT_EQ(run.console->input.mouseY(), expected) << commandLine;
  }
}

TEST(Delay, MeasuredWhenNotGivenAndPausesLastASecondAndATenth) {
  for (const char* commandLine : {"/G", "/G /L", "/G /Lx", "/G /L0", "/G /L-5"}) {
    GameRun run(commandLine);
    run.when("なんばんのケシモでゲームする？"_sj, "0\r");
    run.run();
    Game& g = *run.game;
    EXPECT_GT(g.pauses().delayCalibration(), 100) << commandLine;
    std::int64_t before = run.platform.now;
    g.pauses().pauseSecond();
    std::int64_t second = run.platform.now - before;
    EXPECT_GT(second, 900000) << commandLine;
    EXPECT_LT(second, 1000000) << commandLine;
    before = run.platform.now;
    g.pauses().pauseTenth();
    EXPECT_NEAR(static_cast<double>(run.platform.now - before), second / 10.0, second / 100.0) << commandLine;
  }
  GameRun given("/G /L350");
  given.when("なんばんのケシモでゲームする？"_sj, "0\r");
  given.run();
  EXPECT_EQ(given.game->pauses().delayCalibration(), 350);
  EXPECT_LT(given.platform.now, 100000);  // nothing was measured
}

TEST(Delay, SmallAndNegativeCountsDoNotWait) {
  GameRun run("");
  Game& g = *run.game;
  for (std::int32_t count : {9, 0, -5, -2147483647}) {
    g.pauses().setDelayCalibration(count);
    std::int64_t before = run.platform.now;
    g.pauses().pauseTenth();
    EXPECT_EQ(run.platform.now, before) << count;
    if (count <= 0) {
      g.pauses().pauseSecond();
      EXPECT_EQ(run.platform.now, before) << count;
    }
  }
}

// The calibration sleeps until the clock's next second begins instead of
// reading the clock over and over: one second's worth of ticks and a few
// reads of the clock, not tens of thousands.
TEST(Delay, CalibrationSleepsToTheNextSecondRatherThanReadingTheClock) {
  GameRun run("/G");
  run.when("なんばんのケシモでゲームする？"_sj, "0\r");
  run.run();
  EXPECT_GT(run.game->pauses().delayCalibration(), 100);
  EXPECT_LT(run.platform.clockReads, 1000);
}

// One start of the game on /G that ends at the course prompt, with the
// environment given; what it took as its calibration and how long (in the
// scripted clock) the start took.
struct Start {
  std::int32_t calibration = 0;
  std::int64_t microseconds = 0;
};

Start startGame(const std::map<std::string, std::string>& env, const std::string& commandLine = "/G") {
  GameRun run(commandLine);
  run.platform.env = env;
  run.restart(commandLine);  // the environment is read as the program starts
  run.when("なんばんのケシモでゲームする？"_sj, "0\r");
  run.run();
  return {run.game->pauses().delayCalibration(), run.platform.now};
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The measured value is kept per user, so the next start does not measure
// again; /L still wins, and another tick length (MDELAY) is measured anew.
TEST(Delay, MeasuredOnceThenRememberedPerUser) {
  testing::TempDir state("kesimo-state");
  std::map<std::string, std::string> env{{"XDG_STATE_HOME", state.path().string()}};
  Start first = startGame(env);
  EXPECT_GT(first.microseconds, 1000000) << "the first start measures";
  EXPECT_EQ(readAll(state.path() / "kesimo" / "calibration"),
            "tick 532 calibration " + std::to_string(first.calibration) + "\n");

  Start second = startGame(env);
  EXPECT_EQ(second.calibration, first.calibration);
  EXPECT_LT(second.microseconds, 100000) << "nothing was measured";

  EXPECT_EQ(startGame(env, "/G /L350").calibration, 350);
  EXPECT_EQ(startGame(env).calibration, first.calibration) << "/L leaves the remembered value";

  env["MDELAY"] = "1000";
  Start otherTick = startGame(env);
  EXPECT_GT(otherTick.microseconds, 1000000) << "another tick length is measured";
  EXPECT_LT(otherTick.calibration, first.calibration);
  EXPECT_EQ(readAll(state.path() / "kesimo" / "calibration"),
            "tick 1000 calibration " + std::to_string(otherTick.calibration) + "\n");
  EXPECT_LT(startGame(env).microseconds, 100000);
}

// Without an absolute XDG_STATE_HOME the value is kept under the home
// folder; without a home nothing is kept and every start measures.
TEST(Delay, RememberedUnderTheHomeFolderWithoutAStateFolder) {
  testing::TempDir home("kesimo-home");
  for (const char* state : {"", "relative/state"}) {
    SCOPED_TRACE(state);
    std::map<std::string, std::string> env{{"HOME", home.path().string()}};
    if (*state) env["XDG_STATE_HOME"] = state;
    Start first = startGame(env);
    EXPECT_EQ(readAll(home.path() / ".local" / "state" / "kesimo" / "calibration"),
              "tick 532 calibration " + std::to_string(first.calibration) + "\n");
    EXPECT_LT(startGame(env).microseconds, 100000);
  }
  EXPECT_FALSE(std::filesystem::exists("relative"));
  EXPECT_GT(startGame({}).microseconds, 1000000);
  EXPECT_GT(startGame({{"HOME", "relative-home"}}).microseconds, 1000000);
  EXPECT_FALSE(std::filesystem::exists("relative-home"));
}

// A state file that is not a small regular file of ours with one good line
// is no value: the start measures, then puts a good file in its place. A
// link is replaced, never followed, and what it points at stays as it was.
TEST(Delay, AStateFileThatCannotBeTrustedIsMeasuredOver) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& file, const fs::path& outside)> make;
  };
  auto write = [](const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  };
  const Case cases[] = {
      {"empty", [&](const fs::path& f, const fs::path&) { write(f, ""); }},
      {"no line end", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 300"); }},
      {"text", [&](const fs::path& f, const fs::path&) { write(f, "calibration = 300\n"); }},
      {"a negative count", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration -300\n"); }},
      {"a zero count", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 0\n"); }},
      {"a huge count", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 999999999\n"); }},
      {"an overflowing count",
       [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 99999999999999999999\n"); }},
      {"a second line", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 300\nx\n"); }},
      {"a megabyte", [&](const fs::path& f, const fs::path&) { write(f, "tick 532 calibration 300\n" + std::string(1 << 20, '7')); }},
      {"binary", [&](const fs::path& f, const fs::path&) { write(f, std::string("tick 532\0calibration 300\n", 26)); }},
      {"a folder", [&](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
      {"a FIFO", [&](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to a good file outside",
       [&](const fs::path& f, const fs::path& outside) {
         write(outside, "tick 532 calibration 300\n");
         fs::create_symlink(outside, f);
       }},
      {"a dangling link", [&](const fs::path& f, const fs::path& outside) { fs::create_symlink(outside, f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir state("kesimo-state");
    testing::TempDir elsewhere("kesimo-elsewhere");
    fs::create_directory(state.path() / "kesimo");
    const fs::path file = state.path() / "kesimo" / "calibration";
    const fs::path outside = elsewhere.path() / "target";
    c.make(file, outside);
    std::string outsideBefore = fs::exists(outside) ? readAll(outside) : "";
    std::map<std::string, std::string> env{{"XDG_STATE_HOME", state.path().string()}};
    Start start = startGame(env);
    EXPECT_GT(start.microseconds, 1000000) << "the file was trusted";
    EXPECT_NE(start.calibration, 300);
    EXPECT_EQ(fs::exists(outside) ? readAll(outside) : "", outsideBefore) << "written through a link";
    if (!fs::is_directory(file)) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
      EXPECT_LT(startGame(env).microseconds, 100000) << "no good file was put in its place";
    }
    for (const auto& entry : fs::directory_iterator(state.path() / "kesimo")) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left";
    }
  }
}

// A state folder that others may write to, or a link in place of the
// game's folder, is not used.
TEST(Delay, AStateFolderOthersMayWriteToIsNotUsed) {
  namespace fs = std::filesystem;
  testing::TempDir state("kesimo-state");
  testing::TempDir elsewhere("kesimo-elsewhere");
  std::map<std::string, std::string> env{{"XDG_STATE_HOME", state.path().string()}};
  fs::create_directory(state.path() / "kesimo");
  std::ofstream(state.path() / "kesimo" / "calibration") << "tick 532 calibration 300\n";
  fs::permissions(state.path() / "kesimo", fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  EXPECT_GT(startGame(env).microseconds, 1000000);
  EXPECT_EQ(readAll(state.path() / "kesimo" / "calibration"), "tick 532 calibration 300\n");

  fs::remove_all(state.path() / "kesimo");
  fs::create_directory_symlink(elsewhere.path(), state.path() / "kesimo");
  EXPECT_GT(startGame(env).microseconds, 1000000);
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(TitleScreen, TitleLineIsEightyColumns) {
  GameRun run("");
  std::string line = run.game->titleLine();
  EXPECT_EQ(sjis::columns(line), 80u);
  EXPECT_EQ(line.rfind(std::string(" 　　　Ｋｅｓｉｍｏ　Ｇａｍｅ　　v1.20"_sj) + "    " + std::string("　"_sj), 0), 0u);
  EXPECT_EQ(line.back(), ' ');
}

TEST(TitleScreen, ExactBytes) {
  auto sj = [](std::string_view v) { return std::string(v); };
  const std::string edge = sj("◆◇◇◇◇◇◇◇◇◇◇◇◇◇◇◇◇◆"_sj);
  const std::string side = sj("◇"_sj) + std::string(32, ' ') + sj("◇"_sj);
  const std::string name = sj("◇"_sj) + std::string(9, ' ') + sj("ケシモ・ゲーム"_sj) + std::string(9, ' ') + sj("◇"_sj);
  const std::string bar = sj("◆―――――――――◆"_sj);
  const std::string box = sj("｜"_sj) + std::string(18, ' ') + sj("｜"_sj);
  struct Case {
    const char* options;
    int questions;
    int mouseMode;
    const char* back;   // the sequence of the Back colours
    const char* brightBack;
  };
  const Case cases[] = {
      {"", 0, 0, "[44m", "[1;42m"},
      {"/F", 1, 0, "[34;7m", "[1;32;7m"},
      {"", 1, 1, "[44m", "[1;42m"},
  };
  for (const Case& c : cases) {
    GameRun run(c.options);
    Game& g = *run.game;
    g.parseOptions();
    if (c.mouseMode == 1) g.applyOptions(ProgramOptions::parse(c.options + std::string(" /M"), kGameOptionLetters));
    g.setQuestionsEnabled(c.questions == 1);
    g.course().setPoints(135);
    g.questions().setCollectionInfo("さんすう"_sj, "やまだ"_sj);
    g.drawTitleScreen();
    run.console->terminal.flush();

    std::string expected = "\x1b[2J" + coloured(c.back, g.titleLine());
    expected += "\x1b[3;9H" + coloured(c.brightBack, edge) + "\x1b[4;9H" + coloured(c.brightBack, side) +
                "\x1b[5;9H" + coloured(c.brightBack, name) + "\x1b[6;9H" + coloured(c.brightBack, side) +
                "\x1b[7;9H" + coloured(c.brightBack, edge);
    expected += "\x1b[3;55H" + coloured("[32m", bar) + "\x1b[4;55H" + coloured("[32m", box) + "\x1b[5;55H" +
                coloured("[32m", bar) + "\x1b[4;57H" + coloured("[36m", "ポイント:"_sj) + wide(135);
    if (c.questions == 1) {
      expected += "\x1b[7;55H" + coloured("[32m", bar) + "\x1b[8;55H" + coloured("[32m", box) + "\x1b[9;55H" +
                  coloured("[32m", box) + "\x1b[10;55H" + coloured("[32m", bar);
      expected += "\x1b[12;56H" +
                  coloured("[35m", c.mouseMode == 1 ? "右ﾛﾝｸﾞｸﾘｯｸ..問題変更"_sj : "[TAB]...問題を変える"_sj);
      expected += "\x1b[8;57H" + coloured("[36m", "問題:"_sj) + std::string("さんすう"_sj) + "\x1b[9;57H" +
                  coloured("[36m", "作者:"_sj) + std::string("やまだ"_sj);
    }
    EXPECT_EQ(run.platform.screen, expected) << c.options << c.questions << c.mouseMode;
    // Numbers written after it have plain digits.
    run.platform.screen.clear();
    run.console->terminal.writeNumber(7);
    run.console->terminal.flush();
    EXPECT_EQ(run.platform.screen, "7");
  }
}

TEST(Farewell, CourseZeroClearsTheScreenAndSaysGoodbye) {
  GameRun run("/T /G /L350");
  run.when("なんばんのケシモでゲームする？"_sj, "0\r");
  EXPECT_EQ(run.run(), 0);
  const std::string& screen = run.platform.screen;
  std::string goodbye = "0\r\n\x1b[2J\a\r\n\r\n\r\n\r\n" + run.game->titleLine() + "\r\n\r\n" +
                        coloured("[36m", "　　　　　　　　　　　　　　　　★ ま た ね ★"_sj) + "\r\n";
  ASSERT_GE(screen.size(), goodbye.size());
  EXPECT_EQ(screen.substr(screen.size() - goodbye.size()), goodbye);
  EXPECT_FALSE(run.platform.mouseReporting);
}

TEST(Restart, EmptyFirstMarkRunsTheStartUpAgain) {
  GameRun run("/O /G /L350");
  {
    std::ofstream cfg(run.dir.path() / "KESMO.CFG", std::ios::binary);
    cfg << "1\r\n2\r\n3\r\n4\r\n\r\n" << sjis::fromUtf8(" #### い じ ょ う な し ####") << "\r\n";
  }
  // Course 7 ends at 0 points after three steps; Enter plays again.
  run.when("なんばんのケシモでゲームする？"_sj, "7\r");
  for (const char* key : {"\x1f", "\x1d", "\x1f"}) run.when("どのみちにする？"_sj, key);
  run.when("ざんねん"_sj, "\r").when("なんばんのケシモでゲームする？"_sj, "1\r").when("どのみちにする？"_sj, "\x1b");
  EXPECT_EQ(run.run(), 0);
  const std::string& screen = run.platform.screen;
  std::size_t restart = screen.find("ざんねん"_sj);
  ASSERT_NE(restart, std::string::npos);
  // The first game had the alternative trees. The start-up ran again, but
  // the options had been read: the standard trees are back, and questions
  // are on, so the collection file is looked for (and is missing).
  EXPECT_NE(screen.find("\x87\xE9"), std::string::npos);
  EXPECT_EQ(screen.find("\x87\xE9", restart), std::string::npos);
  EXPECT_EQ(screen.find("森"_sj), screen.find("森"_sj, restart));
  EXPECT_NE(screen.find("森"_sj, restart), std::string::npos);
  EXPECT_EQ(screen.find("VEX.DAT"), screen.find("VEX.DAT", restart));
  EXPECT_NE(screen.find("VEX.DAT", restart), std::string::npos);
  // The settings file was read again and still gives no first mark.
  EXPECT_TRUE(run.game->settings().mark(1).empty());
  EXPECT_EQ(run.game->settings().message(1), " #### い じ ょ う な し ####"_sj);
  EXPECT_EQ(run.game->pauses().delayCalibration(), 350);
}

}  // namespace
}  // namespace kesimo
