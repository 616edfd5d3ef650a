// The Linux host session, through the probe program: in a real terminal
// (tmux) and on pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "print/printer_device.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/text.h"
#include "tests/support/tmux_terminal.h"

extern char** environ;

namespace kesimo {
namespace {

using testing::CellPosition;
using testing::TmuxOptions;
using testing::TmuxTerminal;
using testing::columnOf;

// The probe is built beside the test programs.
std::string probePath() {
  const char* dir = std::getenv("KESIMO_BUILD_DIR");
  if (dir != nullptr && *dir != '\0') return std::string(dir) + "/console_probe";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "console_probe").string();
}

std::vector<std::string> probe(std::vector<std::string> args) {
  args.insert(args.begin(), probePath());
  return args;
}

// The lines the probe echoed after its READY line.
std::vector<std::string> echoedLines(const std::string& screen) {
  std::vector<std::string> lines;
  std::size_t ready = screen.rfind("READY\n");
  if (ready == std::string::npos) return lines;
  std::istringstream in(screen.substr(ready + 6));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class HostInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(HostInTerminal, DoubleByteCharactersTakeTwoColumns) {
  struct Case {
    const char* ambiguous;  // KESIMO_AMBIGUOUS, or empty: probe the terminal
    std::string diamonds;
  };
  // tmux draws ambiguous characters in one cell: the probe finds that out,
  // and forcing "wide" (no padding) shows what padding does.
  const Case cases[] = {{"", "◆ ◇ ◇ ◆ X"}, {"narrow", "◆ ◇ ◇ ◆ X"}, {"wide", "◆◇◇◆X"}};
  for (const Case& c : cases) {
    TmuxOptions options;
    if (*c.ambiguous) options.environment.push_back({"KESIMO_AMBIGUOUS", c.ambiguous});
    TmuxTerminal term(probe({"screen"}), options);
    ASSERT_TRUE(term.waitFor("READY")) << term.screen();
    EXPECT_EQ(term.row(3), c.diamonds) << c.ambiguous;
    if (std::string(c.ambiguous) == "wide") continue;
    // The clear homed the cursor; the probe's own marks are gone.
    EXPECT_EQ(term.row(1), "HOME");
    EXPECT_EQ(term.row(2), "");
    EXPECT_EQ(columnOf(term.row(3), "X"), 9);
    EXPECT_EQ(term.row(4), "木■ ┌ ─ ┐ |");
    EXPECT_EQ(columnOf(term.row(4), "|"), 11);
    EXPECT_EQ(columnOf(term.row(5), "|"), 10);  // ゴール森 and a half-width ｱ
    EXPECT_EQ(term.row(6), "▘▝▗▖|");
    CellPosition cursor = term.cursor();
    EXPECT_EQ(cursor.row, 8);  // below READY, at the start of the line
    EXPECT_EQ(cursor.column, 1);
  }
}

TEST_F(HostInTerminal, KeysArriveAsConsoleCodes) {
  struct Key {
    std::vector<std::string> names;  // tmux key names, or
    std::string text;                // text typed
    std::string echoed;
  };
  const Key keys[] = {
      {{"Up"}, "", "key 001E"},     {{"Down"}, "", "key 001F"},  {{"Left"}, "", "key 001D"},
      {{"Right"}, "", "key 001C"},  {{"BSpace"}, "", "key 0008"}, {{"Escape"}, "", "esc 001B"},
      {{"F5"}, "", "esc 0035"},     {{"F1"}, "", "esc 0031"},    {{}, "１", "key 8250"},
      {{"Home", "z"}, "", "key 007A"}, {{"Enter"}, "", "key 000D"}, {{"Tab"}, "", "key 0009"},
  };
  TmuxTerminal term(probe({"keys"}));
  ASSERT_TRUE(term.waitFor("READY")) << term.screen();
  std::vector<std::string> expected;
  for (const Key& k : keys) {
    if (k.names.empty()) {
      term.sendText(k.text);
    } else {
      term.sendKeys(k.names);
    }
    expected.push_back(k.echoed);
    // One key at a time: a key right behind an Esc would make it Alt+key.
    ASSERT_TRUE(term.waitUntil([&](const std::string& s) { return echoedLines(s).size() >= expected.size(); }))
        << k.echoed << "\n" << term.screen();
  }
  EXPECT_EQ(echoedLines(term.screen()), expected);
  term.sendText("q");
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_EQ(term.exitStatus(), 0);
}

TEST_F(HostInTerminal, MouseReportsBecomePixels) {
  TmuxTerminal term(probe({"mouse"}));
  ASSERT_TRUE(term.waitFor("mouse y=0 x=0 b=0")) << term.screen();
  EXPECT_TRUE(term.mouseReporting());
  term.sendMouse("\x1b[<0;10;5M");
  ASSERT_TRUE(term.waitFor("mouse y=72 x=76 b=1")) << term.screen();
  term.sendMouse("\x1b[<0;12;5m");
  ASSERT_TRUE(term.waitFor("mouse y=72 x=92 b=0")) << term.screen();
  term.sendText("q");
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_FALSE(term.mouseReporting());
}

TEST_F(HostInTerminal, TerminalRestoredAfterEveryWayOut) {
  struct Way {
    const char* what;
    const char* mode;
    int signal;           // sent to the program, or 0
    const char* keys;     // typed, or nullptr
    int status;
    const char* shown;    // on the screen at the end, or nullptr
  };
  const Way ways[] = {
      {"normal end", "mouse", 0, "q", 0, nullptr},
      {"Ctrl-C", "mouse", 0, "C-c", 130, "^C"},
      {"fatal error", "fatal", 0, nullptr, 1, "boom"},
      {"SIGTERM", "mouse", SIGTERM, nullptr, 128 + SIGTERM, nullptr},
      {"SIGHUP", "mouse", SIGHUP, nullptr, 128 + SIGHUP, nullptr},
      {"SIGINT", "mouse", SIGINT, nullptr, 128 + SIGINT, nullptr},
      {"abort", "abort", 0, "a", 128 + SIGABRT, nullptr},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    TmuxTerminal term(probe({w.mode}));
    if (std::string(w.mode) != "fatal") {
      ASSERT_TRUE(term.waitFor("READY")) << term.screen();
      if (std::string(w.mode) == "mouse") {
        EXPECT_TRUE(term.mouseReporting());
      }
    }
    if (w.signal != 0) {
      int pid = term.programPid();
      ASSERT_GT(pid, 0);
      ::kill(pid, w.signal);
    }
    if (w.keys != nullptr) term.sendKeys({w.keys});
    ASSERT_TRUE(term.waitForEnd()) << term.screen();
    EXPECT_EQ(term.exitStatus(), w.status);
    if (w.shown != nullptr) {
      EXPECT_NE(term.screen().find(w.shown), std::string::npos) << term.screen();
    }
    EXPECT_FALSE(term.settingsBefore().empty());
    EXPECT_EQ(term.settingsAfter(), term.settingsBefore());
    EXPECT_FALSE(term.mouseReporting());
  }
}

TEST_F(HostInTerminal, ChildProgramGetsTheTerminalAsItWasAtStart) {
  TmuxTerminal term(probe({"run", "stty", "-g"}));
  ASSERT_TRUE(term.waitFor("READY")) << term.screen();
  std::string before = term.settingsBefore();
  ASSERT_FALSE(before.empty());
  // The child's own view of the terminal: the settings from before the start.
  EXPECT_NE(term.screen().find(before.substr(0, 40)), std::string::npos) << term.screen();
  EXPECT_NE(term.screen().find("ran 0"), std::string::npos);
  // Afterwards the keys arrive raw again.
  term.sendKeys({"Left"});
  ASSERT_TRUE(term.waitFor("key 001D")) << term.screen();
  term.sendText("q");
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_EQ(term.settingsAfter(), before);
}

TEST_F(HostInTerminal, DosProgramIsFoundBesideTheRunningOne) {
  TmuxTerminal term(probe({"run", "Console_Probe.EXE", "mouse"}));
  ASSERT_TRUE(term.waitFor("mouse y=0 x=0 b=0")) << term.screen();
  term.sendText("q");
  ASSERT_TRUE(term.waitFor("ran 0")) << term.screen();
  // The parent had not asked for the mouse, and gets raw keys back.
  EXPECT_FALSE(term.mouseReporting());
  term.sendKeys({"Up"});
  ASSERT_TRUE(term.waitFor("key 001E")) << term.screen();
  term.sendText("q");
  ASSERT_TRUE(term.waitForEnd());
  EXPECT_EQ(term.exitStatus(), 0);
}

TEST_F(HostInTerminal, WaitingAtAPromptUsesAlmostNoProcessor) {
  TmuxTerminal term(probe({"keys"}));
  ASSERT_TRUE(term.waitFor("READY")) << term.screen();
  int pid = term.programPid();
  ASSERT_GT(pid, 0);
  auto runTime = [&] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
  };
  auto wall = [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
  };
  // How often the program woke up: this does not depend on how busy the
  // machine is, unlike the processor time a wake-up costs.
  auto wakeUps = [&] {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    long long n = -1;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n = std::stoll(line.substr(24));
    }
    return n;
  };
  long long cpu0 = runTime(), wall0 = wall(), woken0 = wakeUps();
  ASSERT_GE(cpu0, 0);
  ASSERT_GE(woken0, 0);
  timespec second{2, 0};
  nanosleep(&second, nullptr);  // the span measured, not a wait for output
  long long cpu = runTime() - cpu0, elapsed = wall() - wall0, woken = wakeUps() - woken0;
  double seconds = static_cast<double>(elapsed) / 1e9;
  // A loop that only polls waits for the next key without a timeout, so it
  // does not wake at all (a poll of 25 ms would wake 40 times a second, a
  // spinning loop thousands of times). The processor share gets a margin
  // for a loaded test machine.
  EXPECT_LE(static_cast<double>(woken) / seconds, 2.0);
  EXPECT_LT(static_cast<double>(cpu) / static_cast<double>(elapsed), 0.02);
  term.sendText("q");
  ASSERT_TRUE(term.waitForEnd());
}

// ---- On pipes -------------------------------------------------------------

struct PipeRun {
  std::string output;
  int status = -1;
};

// Runs the probe (or a copy of it at program) with input from a pipe and
// output to a pipe; standard error goes to errorFile when one is named.
PipeRun runOnPipes(const std::vector<std::string>& args, const std::string& input,
               const std::vector<std::string>& environment = {}, const std::string& directory = "",
               const std::string& errorFile = "", const std::string& program = "") {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (!errorFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> all = probe(args);
  if (!program.empty()) all[0] = program;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.push_back(*e);
  envStrings.insert(envStrings.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  PipeRun run;
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return run;
  }
  std::size_t written = 0;
  while (written < input.size()) {
    ssize_t n = write(in[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(in[1]);
  char buf[4096];
  while (true) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, testing::kDeadlineMs) <= 0) {
      kill(pid, SIGKILL);  // stuck: the test fails on the output
      break;
    }
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(HostOnPipes, OutputIsTheProgramsBytesUnchanged) {
  PipeRun run = runOnPipes({"screen"}, "q");
  EXPECT_EQ(run.status, 0);
  std::string expected = "garbage\x1b[2JHOME\x1b[3;1H" + std::string("◆◇◇◆X"_sj) +
                         "\x1b[4;1H\x87\xe9\x87\xea\x86\xbf\x86\xc3\x86\xc0|\x1b[5;1H" +
                         std::string("ゴール森ｱ"_sj) + "|\x1b[6;1H\x1b\x88\x1b\x8a\x1b\x8c\x1b\x8e|\x1b[7;1HREADY\r\n";
  EXPECT_EQ(run.output, expected);
}

TEST(HostOnPipes, InputBytesAreConsoleBytes) {
  // ESC M and ESC W are the console's own escape pairs for right and f5.
  PipeRun run = runOnPipes({"keys"}, "\x1bM\x1bW\x08x\x82\x50q");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "READY\r\nesc 001C\r\nesc 0035\r\nkey 0008\r\nkey 0078\r\nkey 8250\r\n");
}

TEST(HostOnPipes, MouseReportsInTheStreamAndEndOfInput) {
  PipeRun run = runOnPipes({"mouse"}, "\x1b[<0;3;4M\x1b[<0;3;4m");
  // The input ends without q: the program ends by itself.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "READY\r\nmouse y=0 x=0 b=0\r\nmouse y=56 x=20 b=1\r\nmouse y=56 x=20 b=0\r\n");
}

TEST(HostOnPipes, ProgramResults) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {{"run", "NOSUCH.COM"}, "q", "ran 2\r\nREADY\r\n"},
      {{"run", "no-such-program-here"}, "q", "ran 2\r\nREADY\r\n"},
      {{"run", "/no/such/directory/program"}, "q", "ran 3\r\nREADY\r\n"},
      {{"run", "echo", "ゴール"}, "q", "ゴール\nran 0\r\nREADY\r\n"},
      // The child reads its keys from the same pipe, and the parent the rest.
      {{"run", "CONSOLE_PROBE.COM", "keys"}, "xqyq", "READY\r\nkey 0078\r\nran 0\r\nREADY\r\nkey 0079\r\n"},
  };
  for (const Case& c : cases) {
    PipeRun run = runOnPipes(c.args, c.input);
    EXPECT_EQ(run.status, 0) << c.args[1];
    EXPECT_EQ(run.output, c.output) << c.args[1];
  }
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HostOnPipes, PrinterDestinations) {
  std::string dir = ::testing::TempDir() + "printer-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/jobs");
  const std::string pages = "page one\r\n\fpage two";

  // The default: PRN.TXT in the current directory, appended to.
  EXPECT_EQ(runOnPipes({"print"}, "q", {}, dir).status, 0);
  EXPECT_EQ(runOnPipes({"print"}, "q", {}, dir).status, 0);
  EXPECT_EQ(readAll(dir + "/PRN.TXT"), pages + pages);

  // A command: one job per page, the last one closed at the end.
  PipeRun run = runOnPipes({"print"}, "q", {"KESIMO_PRINTER=|cat > \"$(mktemp -p " + dir + "/jobs)\"; echo noise"});
  EXPECT_EQ(run.output, "READY\r\n");  // the command's own output stays off the screen
  std::vector<std::string> jobs;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/jobs")) jobs.push_back(readAll(entry.path()));
  std::sort(jobs.begin(), jobs.end());
  EXPECT_EQ(jobs, (std::vector<std::string>{"page one\r\n\f", "page two"}));

  // A destination that cannot be opened: the pages are lost, the game goes on.
  run = runOnPipes({"print"}, "q", {"KESIMO_PRINTER=" + dir + "/missing/PRN.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "READY\r\n");
  std::filesystem::remove_all(dir);
}

// On pipes nothing can show a printer failure on the screen and wait for a
// key: the line goes to standard error, once for each page (the probe's
// second page ends with the run), and the program goes on.
TEST(HostOnPipes, APageThePrinterDoesNotTakeIsToldOnStandardError) {
  namespace fs = std::filesystem;
  const std::string dir = ::testing::TempDir() + "printer-failure-" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir + "/folder");
  fs::create_directories(dir + "/bin");
  ASSERT_EQ(mkfifo((dir + "/prn.fifo").c_str(), 0600), 0);
  // A copy of the probe without the PDF drawing program beside it is a
  // build without cairo and pango.
  fs::copy_file(probePath(), dir + "/bin/console_probe");
  struct Case {
    std::string destination;
    std::string program;
    std::string reason;
  };
  const Case cases[] = {
      {dir + "/folder", "", "フォルダです (Is a directory)"},
      {dir + "/prn.fifo", "", "受け取る相手がいません (No such device or address)"},
      {"|exit 3", "", "コマンドが失敗しました (exit status 3)"},
      {dir + "/out.pdf", dir + "/bin/console_probe", "PDF を作れません (cairo/pango なしでビルド)"},
  };
  for (const Case& c : cases) {
    const std::string errors = dir + "/errors";
    PipeRun run = runOnPipes({"print"}, "q", {"KESIMO_PRINTER=" + c.destination}, "", errors, c.program);
    EXPECT_EQ(run.status, 0) << c.destination;
    EXPECT_EQ(run.output, "READY\r\n") << c.destination;
    // The destination named as far as it fits beside the whole reason.
    const std::string line = printerFailureLine(c.destination, c.reason) + "\n";
    EXPECT_EQ(line.rfind("印刷できません: " + c.destination.substr(0, 5), 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - c.reason.size() - 3), ": " + c.reason + "\n") << line;
    EXPECT_EQ(readAll(errors), line + line) << c.destination;
  }
  EXPECT_FALSE(fs::exists(dir + "/out.pdf")) << "a build without PDF drawing wrote the page's bytes";
  fs::remove_all(dir);
}

// A destination's name of 100 KB is cut to what fits one screen line beside
// the whole reason (16 columns before the name, 39 after it).
TEST(HostOnPipes, AHundredKilobytePrinterNameIsCutToOneScreenLine) {
  const std::string dir = ::testing::TempDir() + "printer-long-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string destination = dir + "/" + std::string(100 * 1024, 'n');
  const std::string errors = dir + "/errors";
  PipeRun run = runOnPipes({"print"}, "q", {"KESIMO_PRINTER=" + destination}, "", errors);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "READY\r\n");
  // The name keeps the 24 columns the reason leaves, "..." in them.
  const std::string line = "印刷できません: " + destination.substr(0, 21) + "...: 名前が長すぎます (File name too long)\n";
  EXPECT_EQ(readAll(errors), line + line);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kesimo
