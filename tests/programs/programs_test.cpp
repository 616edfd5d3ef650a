// The real programs in a real terminal: what a child sees and does, from the
// first screen to the terminal left behind.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/built_program.h"
#include "tests/support/deadline.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_terminal.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::columnOf;
using testing::TmuxOptions;
using testing::TmuxTerminal;

std::string program(const char* name) { return testing::builtProgram(name); }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh play folder holding the sample collections.
struct PlayFolder {
  testing::TempDir folder{"kesimo-play"};
  fs::path path = folder.path();
  PlayFolder() { fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", path, fs::copy_options::recursive); }
  TmuxOptions options() const {
    TmuxOptions o;
    o.directory = path.string();
    return o;
  }
};

// Whether text stands highlighted (cyan background) on the screen.
bool highlighted(TmuxTerminal& term, const std::string& text) {
  return term.screen(true).find("46m" + text) != std::string::npos;
}

// Presses a key until the screen shows its effect. The programs throw away
// keys typed while they are still busy (as a child's impatient presses
// during an animation), so a key sent the moment a prompt appears may be
// dropped; pressing again is what a player does too.
bool pressUntil(TmuxTerminal& term, const std::string& key, const std::function<bool()>& done) {
  return testing::retryUntil([&] { term.sendKeys({key}); },
                             [&](int ms) { return term.waitUntil([&](const std::string&) { return done(); }, ms); });
}

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  }
  static void expectTerminalRestored(TmuxTerminal& term) {
    ASSERT_TRUE(term.waitForEnd()) << term.screen();
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.settingsAfter(), term.settingsBefore());
    EXPECT_FALSE(term.mouseReporting());
  }
};

TEST_F(Programs, GameTitleScreenLinesUpAndACourseIsWalkedWithArrowKeys) {
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "/L1", "/G"}, play.options());
  ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
  // The frames close exactly where a two-column-per-character console puts
  // them, although the terminal draws ◆ in one cell.
  std::string row3 = term.row(3);
  EXPECT_EQ(columnOf(row3, "◆"), 9);
  std::size_t second = row3.find("◆", row3.find("◆") + 1);
  ASSERT_NE(second, std::string::npos) << row3;
  EXPECT_EQ(columnOf(row3.substr(0, second) + "@", "@"), 43);
  std::size_t last = row3.rfind("◆");
  EXPECT_EQ(columnOf(row3.substr(0, last) + "@", "@"), 75);
  EXPECT_EQ(columnOf(term.row(4), "ポイント:"), 57);

  term.sendText("7");
  term.sendKeys({"Enter"});
  // Walk with the real cursor keys until the course ends one way or another.
  const std::vector<std::string> lanes = {"Left", "Down", "Right"};
  for (int press = 0; press < 200; ++press) {
    ASSERT_TRUE(term.waitUntil([](const std::string& s) {
      return s.find("どのみちにする？") != std::string::npos || s.find("もういちど") != std::string::npos;
    })) << term.screen();
    std::string before = term.screen();
    if (before.find("もういちど") != std::string::npos) break;
    term.sendKeys({lanes[press % 3]});
    term.waitUntil([&](const std::string& s) { return s != before; }, 500);
  }
  ASSERT_TRUE(term.waitFor("もういちど")) << term.screen();
  std::string screen = term.screen();
  EXPECT_TRUE(screen.find("ゴール") != std::string::npos || screen.find("ざんねん") != std::string::npos) << screen;
  // The end prompt throws away keys typed while it appears; press again then.
  ASSERT_TRUE(pressUntil(term, "Escape", [&] { return term.screen().find("ま た ね") != std::string::npos; }))
      << term.screen();
  expectTerminalRestored(term);
}

// On a light terminal theme the screens look as on a dark one: the console's
// light grey on black, drawn explicitly, with erased cells black too; asked
// for, the terminal's own default colours stay.
TEST_F(Programs, ConsoleColoursOnALightTheme) {
  struct Case {
    const char* colours;  // KESIMO_COLOURS, or empty
    const char* foreground;  // of plain text
    const char* background;
    const char* brightWhite;  // the foreground of bright white text
  };
  // With the terminal's own colours, white text is drawn in the terminal's
  // foreground, so it shows on the light theme.
  const Case cases[] = {
      {"", "37", "40", "37"}, {"console", "37", "40", "37"}, {"terminal", "default", "default", "default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    PlayFolder play;
    TmuxOptions options = play.options();
    options.settings.push_back("set -g default-style bg=white,fg=black");
    if (*c.colours) options.environment.push_back({"KESIMO_COLOURS", c.colours});
    TmuxTerminal term({program("kesimo"), "/L1", "/G"}, options);
    ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
    // The prompt's "？" (bright white) and a plain text ("１０" of the points).
    int question = columnOf(term.row(12), "？");
    ASSERT_GT(question, 0) << term.screen();
    testing::CellColours prompt = term.cellColours(12, question);
    EXPECT_EQ(prompt.foreground, c.brightWhite);
    EXPECT_EQ(prompt.background, c.background);
    EXPECT_TRUE(prompt.bold);
    int points = columnOf(term.row(4), "１０");
    ASSERT_GT(points, 0) << term.screen();
    EXPECT_EQ(term.cellColours(4, points).foreground, c.foreground);
    EXPECT_EQ(term.cellColours(4, points).background, c.background);
  }
}

// Tab at the course prompt with no chooser beside the game: the host says
// what it looked for, for two seconds, and the game goes on; on pipes the
// same line goes to standard error.
TEST_F(Programs, MissingChooserIsNamed) {
  PlayFolder play;
  testing::TempDir alone{"kesimo-alone"};
  fs::path game = alone.path() / "kesimo";
  fs::copy_file(program("kesimo"), game);
  fs::permissions(game, fs::perms::owner_all);
  const std::string line = "vexc が見つかりません: " + (alone.path() / "vexc").string();
  {
    TmuxTerminal term({game.string(), "/L20"}, play.options());
    ASSERT_TRUE(term.waitFor("問題:たしざん")) << term.screen();
    term.sendKeys({"Tab"});
    ASSERT_TRUE(term.waitFor(line)) << term.screen();
    EXPECT_EQ(term.row(1), line);
    // Then the title screen again, with the collection it had.
    ASSERT_TRUE(term.waitUntil([&](const std::string& s) {
      return s.find(line) == std::string::npos && s.find("問題:たしざん") != std::string::npos;
    })) << term.screen();
  }
  {
    // The game on pipes: Tab, then 0 to end.
    std::string script = "cd '" + play.path.string() + "' && printf '\\t0\\r' | '" + game.string() +
                         "' /L20 2>&1 >/dev/null";
    testing::CommandResult r = testing::runCommand({"sh", "-c", script});
    EXPECT_EQ(r.output, line + "\n");
  }
}

// The last row of the screen with text on it (1-based), 0 when none.
int lastTextRow(const std::string& screen) {
  int row = 0, last = 0;
  std::size_t start = 0;
  while (start <= screen.size()) {
    std::size_t end = screen.find('\n', start);
    std::string line = screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
    ++row;
    if (line.find_first_not_of(' ') != std::string::npos) last = row;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return last;
}

// However a program ends on a terminal, the shell's prompt starts on a
// fresh line below what the program left on the screen, or on a cleared
// screen.
TEST_F(Programs, EveryWayOutLeavesTheCursorOnAFreshLine) {
  struct Way {
    const char* what;
    const char* program;
    const char* shown;  // what to wait for first
    int signal;         // sent, or 0
    const char* keys;   // typed, or nullptr
    bool cleared;       // the program clears the screen at its end
  };
  const Way ways[] = {
      {"Ctrl-C at the course prompt", "kesimo", "ゲームする？", 0, "C-c", false},
      {"SIGTERM at the course prompt", "kesimo", "ゲームする？", SIGTERM, nullptr, false},
      {"SIGHUP at the course prompt", "kesimo", "ゲームする？", SIGHUP, nullptr, false},
      {"Ctrl-C in the chooser", "vexc", "ひきざん", 0, "C-c", false},
      {"SIGTERM in the chooser", "vexc", "ひきざん", SIGTERM, nullptr, false},
      {"Esc in the chooser", "vexc", "ひきざん", 0, "Escape", true},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    PlayFolder play;
    TmuxOptions options = play.options();
    options.rows = 30;  // room below the 25 rows of the screen
    TmuxTerminal term({program(w.program), "/L20"}, options);
    ASSERT_TRUE(term.waitFor(w.shown)) << term.screen();
    int pid = term.programPid();
    if (w.signal != 0) ::kill(pid, w.signal);
    if (w.keys != nullptr) term.sendKeys({w.keys});
    ASSERT_TRUE(term.waitForEnd()) << term.screen();
    std::string screen = term.screen();
    testing::CellPosition cursor = term.cursor();
    if (w.cleared) {
      EXPECT_EQ(lastTextRow(screen), 0) << screen;
      EXPECT_EQ(cursor.row, 1);
    } else {
      ASSERT_GT(lastTextRow(screen), 0) << screen;
      EXPECT_EQ(cursor.row, lastTextRow(screen) + 1) << screen;
    }
    EXPECT_EQ(cursor.column, 1) << screen;
  }
}

TEST_F(Programs, ChooserTakesACollectionWithTheArrowKeys) {
  PlayFolder play;
  TmuxTerminal term({program("vexc"), "/L20"}, play.options());
  ASSERT_TRUE(term.waitFor("ひきざん")) << term.screen();
  EXPECT_NE(term.screen().find("いまの問題のジャンル"), std::string::npos);
  // The genre's names in order: あまり, おかね, かけざん.
  EXPECT_LT(columnOf(term.row(10), "あまり"), columnOf(term.row(10), "おかね"));
  EXPECT_LT(columnOf(term.row(10), "おかね"), columnOf(term.row(10), "かけざん"));
  ASSERT_TRUE(term.waitUntil([&](const std::string&) { return highlighted(term, "あまり"); }));
  ASSERT_TRUE(pressUntil(term, "Right", [&] { return highlighted(term, "おかね"); })) << term.screen();
  ASSERT_TRUE(pressUntil(term, "Right", [&] { return highlighted(term, "かけざん"); })) << term.screen();
  term.sendKeys({"Enter"});
  expectTerminalRestored(term);
  EXPECT_EQ(readAll(play.path / "VEX.DAT"), readAll(play.path / "SANSU" / "かけざん.VEX"));
}

TEST_F(Programs, GameChangesItsCollectionThroughTheChooser) {
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "/L20"}, play.options());
  ASSERT_TRUE(term.waitFor("問題:たしざん")) << term.screen();
  term.sendKeys({"Tab"});
  ASSERT_TRUE(term.waitFor("ジャンル")) << term.screen();
  ASSERT_TRUE(term.waitFor("ひきざん")) << term.screen();
  // Another genre: F5 opens the genre menu, down to the second genre.
  ASSERT_TRUE(pressUntil(term, "F5", [&] { return term.screen().find("ジャンルを選んで！") != std::string::npos; }));
  ASSERT_TRUE(pressUntil(term, "Down", [&] { return highlighted(term, "こくご"); })) << term.screen();
  // The menu throws away keys typed right after a move; Enter again if so.
  ASSERT_TRUE(pressUntil(term, "Enter", [&] { return term.screen().find("はんたい") != std::string::npos; }))
      << term.screen();
  // KOKUGO lists かんじ1, かんじ2, かんじ3 and ことわざ before はんたい.
  ASSERT_TRUE(pressUntil(term, "Right", [&] { return highlighted(term, "はんたい"); })) << term.screen();
  term.sendKeys({"Enter"});
  // Back in the game, with the new collection on the title screen.
  ASSERT_TRUE(term.waitFor("問題:はんたい")) << term.screen();
  EXPECT_NE(term.screen().find("ポイント:１０"), std::string::npos);
  EXPECT_EQ(readAll(play.path / "VEX.DAT"), readAll(play.path / "KOKUGO" / "はんたい.VEX"));
  // The game's keys work again after the chooser: 0 ends it.
  term.sendText("0");
  term.sendKeys({"Enter"});
  ASSERT_TRUE(term.waitFor("ま た ね")) << term.screen();
  expectTerminalRestored(term);
}

std::string sgr(int button, int column, int row, char kind) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + kind;
}

TEST_F(Programs, GamePlayedWithTheMouseAlone) {
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "/M", "/G", "/L20"}, play.options());
  ASSERT_TRUE(term.waitFor("マウス入力")) << term.screen();
  EXPECT_TRUE(term.mouseReporting());
  // The number pad: the label of button k stands at column 18 + 4k of row 23.
  auto click = [&](int column, int row) {
    term.sendMouse(sgr(0, column, row, 'M'));
    term.sendMouse(sgr(0, column, row, 'm'));
  };
  // A click off the pad's rows does nothing: at "ＯＫ"'s column of row 4 it
  // would have ended the game with course 0.
  click(63, 4);
  term.sendMouse(sgr(35, 38, 23, 'M'));  // over "５"
  ASSERT_TRUE(term.waitUntil([&](const std::string&) { return term.screen(true).find("43m５") != std::string::npos; }))
      << term.screen();
  click(38, 23);
  ASSERT_TRUE(term.waitFor("５")) << term.screen();
  term.sendMouse(sgr(35, 63, 23, 'M'));  // over "ＯＫ"
  ASSERT_TRUE(term.waitUntil([&](const std::string&) { return term.screen(true).find("43mＯＫ") != std::string::npos; }));
  click(63, 23);
  ASSERT_TRUE(term.waitFor("どのみちにする？")) << term.screen();
  // A click over "↓" (columns 13-14) chooses the middle lane; clicks made
  // while the step is still being drawn are thrown away, so click again then.
  bool walked = testing::retryUntil([&] { click(14, 24); }, [&](int ms) { return term.waitFor("Ｎｏ．２", ms); });
  ASSERT_TRUE(walked) << term.screen();
  ASSERT_TRUE(term.waitUntil([](const std::string& s) {
    return s.find("Ｎｏ．２") != std::string::npos && s.rfind("どのみちにする？") > s.find("Ｎｏ．２");
  })) << term.screen();
  // Holding the right button ends the game.
  term.sendMouse(sgr(2, 40, 10, 'M'));
  ASSERT_TRUE(term.waitFor("ま た ね")) << term.screen();
  expectTerminalRestored(term);
}

}  // namespace
}  // namespace kesimo
