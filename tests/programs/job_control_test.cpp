// The programs as a shell's jobs and in a window that changes its size: a
// shell with job control in a real terminal (tmux) runs the game; Ctrl-Z
// and SIGTSTP give the shell its terminal back, fg gives the game its whole
// screen back with the keys working; a window made smaller and larger again
// gets the small-window notice and then the whole screen.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/built_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_terminal.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::TmuxOptions;
using testing::TmuxTerminal;

std::string program(const char* name) { return testing::builtProgram(name); }

// The shell's prompt as the screen is read back (without trailing blanks).
constexpr const char* kPrompt = "JOBSHELL$";
constexpr const char* kCoursePrompt = "なんばんのケシモでゲームする？";

struct PlayFolder {
  testing::TempDir folder{"kesimo-jobs"};
  fs::path path = folder.path();
  PlayFolder() { fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", path, fs::copy_options::recursive); }
  TmuxOptions options() const {
    TmuxOptions o;
    o.directory = path.string();
    o.environment = {{"PS1", std::string(kPrompt) + " "}, {"KESIMO_AMBIGUOUS", "narrow"}, {"TERM", "xterm-256color"}};
    return o;
  }
};

// Presses a key until the screen shows its effect (a key typed while the
// program is still busy is thrown away, as a child's impatient press).
bool pressUntil(TmuxTerminal& term, const std::string& key, const std::function<bool(const std::string&)>& done) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    term.sendKeys({key});
    if (term.waitUntil(done, 500)) return true;
  }
  return false;
}

// The game takes keys in raw mode: a digit shows at once, and Enter starts
// the course.
void expectKeysWork(TmuxTerminal& term) {
  ASSERT_TRUE(pressUntil(term, "7", [](const std::string& s) { return s.find("7") != std::string::npos; }))
      << term.screen();
  term.sendKeys({"Enter"});
  ASSERT_TRUE(term.waitFor("どのみちにする", 20000)) << term.screen();
}

bool promptShownLast(const std::string& screen) {
  std::size_t last = screen.rfind(kPrompt);
  return last != std::string::npos && screen.find_first_not_of(" \n", last + std::string(kPrompt).size()) == std::string::npos;
}

// Types a command line into the shell and presses Enter.
void typeCommand(TmuxTerminal& term, const std::string& line) {
  term.sendText(line);
  term.sendKeys({"Enter"});
}

// An interactive shell with job control, running the game in the play folder.
struct GameInShell {
  PlayFolder play;
  TmuxTerminal term{{"bash", "--norc", "--noprofile", "-i"}, play.options()};
  bool start(const std::string& options = "/L1") {
    if (!term.waitFor(kPrompt)) return false;
    typeCommand(term, program("kesimo") + " " + options);
    return term.waitFor(kCoursePrompt, 20000);
  }
  // The whole first screen of the course prompt: the title frame and the prompt.
  bool wholeScreen() {
    std::string screen = term.screen();
    return screen.find(kCoursePrompt) != std::string::npos && screen.find("◆") != std::string::npos &&
           screen.find(kPrompt) == std::string::npos;
  }
};

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(JobControl, CtrlZGivesTheShellItsTerminalAndFgRepaintsTheWholeScreen) {
  GameInShell g;
  ASSERT_TRUE(g.start()) << g.term.screen();
  const std::string before = g.term.screen();
  g.term.sendKeys({"C-z"});
  ASSERT_TRUE(g.term.waitUntil(promptShownLast, 10000)) << g.term.screen();
  EXPECT_NE(g.term.screen().find("Stopped"), std::string::npos) << g.term.screen();
  // The shell reads what is typed now, in its own line editing: the
  // terminal was given back.
  typeCommand(g.term, "echo typed-$((6*7))");
  ASSERT_TRUE(g.term.waitFor("typed-42")) << g.term.screen();

  typeCommand(g.term, "fg");
  ASSERT_TRUE(g.term.waitUntil([&](const std::string&) { return g.wholeScreen(); }, 10000)) << g.term.screen();
  EXPECT_EQ(g.term.screen(), before);
  // Raw mode again: a number and Enter start the course at once.
  expectKeysWork(g.term);
}

TEST_F(JobControl, SigtstpStopsTheGameAtAPromptAndFgTakesRawModeBack) {
  GameInShell g;
  ASSERT_TRUE(g.start()) << g.term.screen();
  const std::string before = g.term.screen();
  ASSERT_GT(g.term.programPid(), 0);
  // The game is the shell's child; the wrapper's program is the shell.
  std::string pidText;
  {
    FILE* pipe = ::popen(("pgrep -n -P " + std::to_string(g.term.programPid()) + " kesimo").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[32] = {};
    if (std::fgets(buf, sizeof buf, pipe) != nullptr) pidText = buf;
    ::pclose(pipe);
  }
  int game = std::atoi(pidText.c_str());
  ASSERT_GT(game, 0) << "the game's process";
  ASSERT_EQ(::kill(game, SIGTSTP), 0);
  ASSERT_TRUE(g.term.waitUntil(promptShownLast, 10000)) << g.term.screen();
  typeCommand(g.term, "fg");
  ASSERT_TRUE(g.term.waitUntil([&](const std::string&) { return g.wholeScreen(); }, 10000)) << g.term.screen();
  EXPECT_EQ(g.term.screen(), before);
  expectKeysWork(g.term);
  // A cursor key acts at once, without Enter.
  ASSERT_TRUE(pressUntil(g.term, "Down", [](const std::string& s) { return s.find("どのみちにする") == std::string::npos || s.find("^[[B") == std::string::npos; }));
  EXPECT_EQ(g.term.screen().find("^[[B"), std::string::npos) << g.term.screen();
}

TEST_F(JobControl, CtrlZInTheChooserStopsBothAndFgGivesTheChooserBack) {
  GameInShell g;
  ASSERT_TRUE(g.start()) << g.term.screen();
  ASSERT_TRUE(pressUntil(g.term, "Tab", [](const std::string& s) { return s.find(kCoursePrompt) == std::string::npos && s.find("VEXC  v") != std::string::npos; }))
      << g.term.screen();
  const std::string chooser = g.term.screen();
  g.term.sendKeys({"C-z"});
  ASSERT_TRUE(g.term.waitUntil(promptShownLast, 10000)) << g.term.screen();
  typeCommand(g.term, "jobs");
  ASSERT_TRUE(g.term.waitFor("Stopped")) << g.term.screen();
  typeCommand(g.term, "fg");
  ASSERT_TRUE(g.term.waitUntil([&](const std::string& s) { return s == chooser; }, 10000)) << g.term.screen();
  // The chooser's keys work: Esc leaves it, and the game is back.
  g.term.sendKeys({"Escape"});
  ASSERT_TRUE(g.term.waitFor(kCoursePrompt, 20000)) << g.term.screen();
}

// ---- A window that changes its size ------------------------------------------------

TEST_F(JobControl, AWindowMadeSmallerShowsTheNoticeAndLargerAgainTheWholeScreen) {
  GameInShell g;
  ASSERT_TRUE(g.start()) << g.term.screen();
  const std::string before = g.term.screen();
  g.term.resize(60, 20);
  ASSERT_TRUE(g.term.waitFor("(いまは 60×20)")) << g.term.screen();
  // The game's input waits meanwhile: a digit is not taken.
  g.term.sendText("5");
  g.term.resize(80, 25);
  ASSERT_TRUE(g.term.waitUntil([&](const std::string& s) { return s == before; }, 10000)) << g.term.screen();
  // The digit typed while the notice stood was not taken.
  ASSERT_TRUE(pressUntil(g.term, "7", [](const std::string& s) { return s.find("7") != std::string::npos; }));
  EXPECT_EQ(g.term.screen().find("57"), std::string::npos) << g.term.screen();
}

TEST_F(JobControl, AWindowMadeLargerKeepsTheWholeScreenInPlace) {
  GameInShell g;
  ASSERT_TRUE(g.start()) << g.term.screen();
  const std::string before = g.term.screen();
  g.term.resize(100, 40);
  g.term.resize(80, 25);
  ASSERT_TRUE(g.term.waitUntil([&](const std::string& s) { return s == before; }, 10000)) << g.term.screen();
}

}  // namespace
}  // namespace kesimo
