// The programs as a user meets them first: --help and --version on the
// command line, a terminal window that is too small, and the installed
// files.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/built_program.h"
#include "tests/support/deadline.h"
#include "tests/support/temp_dir.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/pty_process.h"
#include "tests/support/run_command.h"
#include "tests/support/tmux_terminal.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;
using testing::TmuxOptions;
using testing::TmuxTerminal;

std::string program(const char* name) { return testing::builtProgram(name); }

constexpr const char* kNotice = "画面が小さすぎます";

struct PlayFolder {
  testing::TempDir folder{"kesimo-ready"};
  fs::path path = folder.path();
  PlayFolder() { fs::copy(fs::path(KESIMO_SOURCE_DIR) / "samples", path, fs::copy_options::recursive); }
  TmuxOptions window(int columns, int rows) const {
    TmuxOptions o;
    o.columns = columns;
    o.rows = rows;
    o.directory = path.string();
    return o;
  }
};

// CPU time (user + system) a process has used, in clock ticks.
long cpuTicks(int pid) {
  const std::string stat = testing::procText(pid, "stat");
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

// ---- --help and --version ------------------------------------------------------

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  struct Case {
    const char* program;
    const char* word;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"kesimo", "--version", {"kesimo 1.20\n"}},
      {"vexc", "--version", {"vexc 1.05\n"}},
      {"kesimo", "--help", {"使い方 (usage): kesimo [/Ln] [/O] [/M] [/T] [/G] [/F]", "(the alternative tile set)",
                            "KESMO.CFG", "man 6 kesimo", "LC_ALL=ja_JP.UTF-8 / ja_JP.eucJP / ja_JP.SJIS",
                            "KESIMO_COLOURS=terminal"}},
      {"kesimo", "-h", {"使い方 (usage): kesimo", "(no questions)"}},
      {"vexc", "--help", {"使い方 (usage): vexc [/Ln] [/M] [/F]", "vexc --check FILE...", "VEX.DAT", "man 6 vexc",
                          "ja_JP.eucJP", "KESIMO_COLOURS=terminal"}},
      {"vexc", "-h", {"使い方 (usage): vexc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.word);
    // Other words around it change nothing.
    testing::CommandResult r = runCommand({program(c.program), "/L350", c.word, "/M"});
    EXPECT_EQ(r.status, 0);
    if (std::string(c.word) == "--version") {
      EXPECT_EQ(r.output, c.shown[0]);
    } else {
      for (const std::string& text : c.shown) EXPECT_NE(r.output.find(text), std::string::npos) << text;
      // Plain UTF-8 text, no terminal control.
      EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
    }
  }
}

TEST(CommandLine, HelpInATerminalLeavesTheTerminalAlone) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "--help"}, play.window(80, 24));
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_EQ(term.exitStatus(), 0);
  // Nothing was cleared or waited for: the usage stands from the top, also
  // in a window too small for the game.
  EXPECT_EQ(term.row(1).rfind("kesimo — ", 0), 0u) << term.screen();
  EXPECT_EQ(term.screen().find(kNotice), std::string::npos);
  EXPECT_FALSE(term.mouseReporting());
  EXPECT_EQ(term.settingsAfter(), term.settingsBefore());
  EXPECT_FALSE(fs::exists(play.path / "KESMO.CFG")) << "the game did not start";
}

// ---- A window smaller than 80 x 25 ----------------------------------------------

TEST(SmallWindow, SaysSoAndStartsOnceTheWindowIsLargeEnough) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "/L350"}, play.window(80, 24));
  ASSERT_TRUE(term.waitFor("(いまは 80×24)")) << term.screen();
  EXPECT_EQ(term.row(1), "画面が小さすぎます: 80×25 が必要です (いまは 80×24)。");
  EXPECT_NE(term.screen().find("The window is too small: 80 × 25 needed (now 80 × 24)."), std::string::npos);
  EXPECT_NE(term.screen().find("Enter = start anyway, Esc = quit"), std::string::npos);
  EXPECT_FALSE(fs::exists(play.path / "KESMO.CFG")) << "nothing started before the window is large enough";

  // Waiting costs no processor time.
  long before = cpuTicks(term.programPid());
  timespec half{0, 500 * 1000 * 1000};
  nanosleep(&half, nullptr);
  long after = cpuTicks(term.programPid());
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 5) << "CPU ticks used while waiting";

  // Still too small in another way: the notice tells the new size.
  term.resize(79, 30);
  ASSERT_TRUE(term.waitFor("(now 79 × 30)")) << term.screen();
  term.resize(80, 25);
  ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
  EXPECT_NE(term.row(1).find("Ｋｅｓｉｍｏ　Ｇａｍｅ"), std::string::npos) << term.screen();
  EXPECT_EQ(term.screen().find(kNotice), std::string::npos);
  term.sendKeys({"Escape"});
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_EQ(term.exitStatus(), 0);
}

// The system call a process is blocked in and its arguments, as
// /proc/<pid>/syscall tells them ("running" while it is not in one).
std::vector<std::string> blockedIn(int pid) {
  std::istringstream in(testing::procText(pid, "syscall"));
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// The notice waits for a key or a change of the window's size and for
// nothing else: the program sleeps in ppoll() without a timeout (the third
// argument is no time), so it does not wake until one of them comes.
TEST(SmallWindow, WaitsWithoutATimeoutAndCtrlCEndsIt) {
  PlayFolder play;
  testing::ProcessOptions options;
  options.columns = 80;
  options.rows = 24;
  options.directory = play.path.string();
  testing::PtyProcess p({program("kesimo"), "/L350"}, options);
  ASSERT_TRUE(p.waitFor("(now 80 × 24)", testing::kDeadlineMs)) << p.output();
  std::vector<std::string> call;
  std::int64_t deadline = testing::monotonicMicros() + testing::kDeadlineMs * 1000LL;
  while (testing::monotonicMicros() < deadline) {
    call = blockedIn(p.pid());
    if (!call.empty() && call[0] == std::to_string(SYS_ppoll)) break;
    p.pump(10);
  }
  ASSERT_GE(call.size(), 4u) << "no system call seen";
  EXPECT_EQ(call[0], std::to_string(SYS_ppoll));
  EXPECT_EQ(call[3], "0x0") << "the wait has a timeout";
  // Ctrl-C here ends the program as it does at any prompt.
  ASSERT_TRUE(p.write("\x03"));
  ASSERT_TRUE(p.waitForEnd(testing::kDeadlineMs));
  EXPECT_EQ(p.end().shellStatus(), 130);
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
}

TEST(SmallWindow, EscQuitsWithTheTerminalRestored) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* program;
    int columns, rows;
    const char* size;
  };
  const Case cases[] = {{"kesimo", 80, 24, "(now 80 × 24)"}, {"vexc", 100, 20, "(now 100 × 20)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    PlayFolder play;
    TmuxTerminal term({program(c.program), "/L350"}, play.window(c.columns, c.rows));
    ASSERT_TRUE(term.waitFor(c.size)) << term.screen();
    term.sendKeys({"Escape"});
    ASSERT_TRUE(term.waitForEnd()) << term.screen();
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.settingsAfter(), term.settingsBefore());
    EXPECT_FALSE(term.mouseReporting());
    EXPECT_EQ(term.screen().find(kNotice), std::string::npos) << "the notice is cleared away";
    EXPECT_FALSE(fs::exists(play.path / "KESMO.CFG"));
  }
}

TEST(SmallWindow, EnterStartsAnywayAndTheChooserDoesNotAskAgain) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  PlayFolder play;
  TmuxTerminal term({program("kesimo"), "/L350"}, play.window(80, 24));
  ASSERT_TRUE(term.waitFor(kNotice)) << term.screen();
  term.sendKeys({"Enter"});
  ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
  EXPECT_EQ(term.screen().find(kNotice), std::string::npos);
  // Tab at the course prompt: the chooser starts in the same window.
  ASSERT_TRUE(term.waitFor("[TAB]"));
  ASSERT_TRUE(testing::retryUntil([&] { term.sendKeys({"Tab"}); }, [&](int ms) { return term.waitFor("VEXC", ms); }))
      << term.screen();
  EXPECT_EQ(term.screen().find(kNotice), std::string::npos);
}

// ---- Printing to a PDF file ------------------------------------------------------

TEST(PdfPrinting, TheGamePrintsCourseMinusOneAsAPdfPage) {
  if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  KESIMO_REQUIRE_PDF_TOOLS();
  PlayFolder play;
  TmuxOptions window = play.window(80, 25);
  window.environment.push_back({"KESIMO_PRINTER", "Courses.PDF"});
  TmuxTerminal term({program("kesimo"), "/L1", "/G"}, window);
  ASSERT_TRUE(term.waitFor("なんばんのケシモでゲームする？")) << term.screen();
  term.sendText("-1");
  ASSERT_TRUE(term.waitFor("？ -1")) << term.screen();
  term.sendKeys({"Enter"});
  ASSERT_TRUE(term.waitFor("Ｂ５縦用紙をセットして")) << term.screen();
  const fs::path pdf = play.path / "Courses.PDF";
  ASSERT_TRUE(testing::retryUntil([&] { term.sendKeys({"Enter"}); },
                                  [&](int ms) { return term.waitUntil([&](const std::string&) { return fs::exists(pdf); }, ms); }));
  std::vector<std::string> lines = testing::pdfTextLines(pdf.string());
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(testing::visibleCharacters(lines[7]), "△★┃△┃△△┃△┃▲▲");
  // Back at the title, ready for a course; nothing else was written.
  ASSERT_TRUE(term.waitFor("ポイント:１０")) << term.screen();
  EXPECT_FALSE(fs::exists(play.path / "PRN.TXT"));
}

// ---- make install -----------------------------------------------------------------

TEST(Install, ProgramsSamplesManualPagesAndReadmeUnderThePrefix) {
  testing::TempDir stageFolder("kesimo-stage");
  const fs::path& stage = stageFolder.path();
  testing::CommandResult r = runCommand({"cmake", "--install", KESIMO_BUILD_DIR, "--prefix", "/opt/kesimo"},
                                        {"DESTDIR=" + stage.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path prefix = stage / "opt/kesimo";
  for (const char* file : {"bin/kesimo", "bin/vexc", "share/man/man6/kesimo.6", "share/man/man6/vexc.6",
                           "share/doc/kesimo/README.md", "share/doc/kesimo/copyright",
                           "share/doc/kesimo/changelog", "share/kesimo/samples/VEX.CFG",
                           "share/kesimo/samples/VEX.DAT", "share/kesimo/samples/SANSU"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  EXPECT_EQ(runCommand({(prefix / "bin/kesimo").string(), "--version"}).output, "kesimo 1.20\n");

  // The manual pages name the files where this installation put them, and
  // mandoc finds nothing to say about them.
  for (const char* page : {"kesimo.6", "vexc.6"}) {
    SCOPED_TRACE(page);
    std::ifstream in(prefix / "share/man/man6" / page);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("@KESIMO_"), std::string::npos);
    EXPECT_EQ(text.find("/usr/local"), std::string::npos);
    EXPECT_NE(text.find("/opt/kesimo/share/kesimo/samples"), std::string::npos);
    testing::CommandResult lint =
        runCommand({"mandoc", "-Tlint", "-W", "style", (prefix / "share/man/man6" / page).string()});
    EXPECT_EQ(lint.output + lint.errors, "");
  }
  std::ifstream game(prefix / "share/man/man6/kesimo.6");
  EXPECT_NE(std::string((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>())
                .find("vexc が見つかりません: /opt/kesimo/bin/vexc"),
            std::string::npos);

  // A copied play folder works where it is: the genres are named relative
  // to it, and the collection in use checks clean.
  fs::path play = stage / "home/kesimo";
  fs::create_directories(play.parent_path());
  fs::copy(prefix / "share/kesimo/samples", play, fs::copy_options::recursive);
  std::ifstream cfg(play / "VEX.CFG");
  std::string line;
  int genres = 0;
  for (int n = 1; std::getline(cfg, line); ++n) {
    if (n <= 2 || line.find_first_not_of(" \r") == std::string::npos) continue;
    std::istringstream words(line);
    std::string label, folder;
    words >> label >> folder;
    EXPECT_TRUE(fs::is_directory(play / folder)) << folder;
    ++genres;
  }
  EXPECT_GT(genres, 0);
  r = runCommand({(prefix / "bin/vexc").string(), "--check", (play / "VEX.DAT").string()});
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
}  // namespace kesimo
