// Both programs under faults, each on a pseudo-terminal of its own: ending
// signals at a prompt, in a pause and in the walk's animation; the terminal
// hung up; the chooser killed while it copies a collection; mouse reports in
// the old X10 coding; a megabyte of random input; standard input on
// /dev/zero; a huge VEX.DAT, sparse
// files of 64 GiB and a KESMO.CFG of binary data. Every wait is
// for the programs' output or their end, bounded in time.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "print/printer_device.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/file_replacement.h"
#include "tests/support/deadline.h"
#include "tests/support/pty_process.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::peakKiB;
using testing::monotonicMicros;
using testing::ProcessOptions;
using testing::PtyProcess;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Every wait for what a test checks ends at this deadline (see
// tests/support/deadline.h): a program that does not end or answer is hung.
constexpr int kDeadline = testing::kDeadlineMs;

std::string buildDir() {
  const char* dir = std::getenv("KESIMO_BUILD_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return KESIMO_BUILD_DIR;
}

std::string programPath(const std::string& name) { return buildDir() + "/" + name; }

// Screen texts as they reach the terminal (UTF-8).
const std::string kCoursePrompt = "ゲームする";
// The console's reset: light grey on black, drawn explicitly on a terminal.
const std::string kReset = "\x1b[0;37;40m";
const std::string kPromptEnd = "？ " + kReset;
const std::string kDirectionPrompt = "どのみちにする";
const std::string kHighlight = "\x1b[1;46m";

// A test's folder (removed afterwards), as host paths for the programs.
class Folder {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void withSamples() const { fs::copy(std::string(KESIMO_SOURCE_DIR) + "/samples", path_, fs::copy_options::recursive); }

  // Names in the folder that begin with a dot (temporary files).
  std::vector<std::string> hiddenNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      std::string name = entry.path().filename().string();
      if (!name.empty() && name[0] == '.') names.push_back(name);
    }
    return names;
  }

 private:
  testing::TempDir dir_{"kesimo-fault"};
  std::string path_ = dir_.path().string();
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ProcessOptions optionsFor(const Folder& folder, const std::string& mdelay = "1000") {
  ProcessOptions o;
  o.directory = folder.path();
  o.environment = {{"KESIMO_AMBIGUOUS", "narrow"},
                   {"MDELAY", mdelay},
                   {"KESIMO_PRINTER", folder / "PRN.TXT"},
                   {"TERM", "xterm-256color"}};
  return o;
}

// Presses a key until the program answers with output containing `answer`
// (or any output when it is empty): a prompt discards keys typed before it
// is ready, and such a key is sent again.
bool pressUntil(PtyProcess& p, const std::string& key, const std::string& answer = "") {
  std::size_t before = p.mark();
  bool written = true;
  return testing::retryUntil(
      [&] {
        before = p.mark();
        written = p.write(key);
      },
      [&](int ms) {
        return written && (answer.empty() ? p.waitForOutputAfter(before, ms) : p.waitFor(answer, ms, before));
      },
      250);
}

// The course prompt is complete once its last text has arrived.
bool waitForCoursePrompt(PtyProcess& p) {
  if (!p.waitFor(kCoursePrompt, kDeadline)) return false;
  return p.waitFor(kPromptEnd, kDeadline, p.output().find(kCoursePrompt));
}

// The chooser's list is drawn once its first collection is highlighted.
bool waitForChooserList(PtyProcess& p) { return p.waitFor(kHighlight + "あまり", kDeadline); }

// The first prompt of the game (its course prompt) or of the chooser (its list).
bool waitForFirstPrompt(PtyProcess& p, bool game) { return game ? waitForCoursePrompt(p) : waitForChooserList(p); }

// A process is gone once it no longer exists or only waits to be reaped.
bool processGone(pid_t pid) {
  char state = testing::processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// A child of parent (0 when it has none); processes that end while the
// list is read are passed over.
pid_t childOf(pid_t parent) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* e = readdir(proc)) {
    int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    const std::string text = testing::procText(pid, "stat");
    std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 >= text.size()) continue;
    if (std::atoi(text.c_str() + close + 4) == parent) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

// ---- Ending signals ---------------------------------------------------------

enum class Moment { Prompt, Pause, Animation };

struct SignalCase {
  const char* name;
  bool game;
  Moment moment;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, EndsPromptlyAndLeavesTheTerminalAsItWas) {
  const SignalCase& c = GetParam();
  Folder folder;
  // The mouse is in use, so that its reports are on when the signal comes.
  std::vector<std::string> command;
  if (c.game) {
    command = {programPath("kesimo"), c.moment == Moment::Prompt ? "/L20" : "/L200", "/T"};
    if (c.moment != Moment::Pause) folder.withSamples();  // without VEX.DAT the loader pauses
  } else {
    command = {programPath("vexc"), c.moment == Moment::Prompt ? "/L20" : "/L200", "/M"};
    if (c.moment == Moment::Prompt) folder.withSamples();  // without collections: a message and its pause
  }
  PtyProcess p(command, optionsFor(folder));

  switch (c.moment) {
    case Moment::Prompt:
      ASSERT_TRUE(waitForFirstPrompt(p, c.game)) << p.output();
      break;
    case Moment::Pause:
      ASSERT_TRUE(p.waitFor(c.game ? "がありません" : "問題集がありません", kDeadline)) << p.output();
      break;
    case Moment::Animation: {
      ASSERT_TRUE(waitForCoursePrompt(p));
      ASSERT_TRUE(p.write("1\r"));
      ASSERT_TRUE(p.waitFor(kDirectionPrompt, kDeadline)) << p.output();
      // The lane is taken once the chosen lane starts to scroll up.
      ASSERT_TRUE(pressUntil(p, "\x1b[B"));
      break;
    }
  }
  ASSERT_NE(p.output().find("\x1b[?1003h"), std::string::npos) << "mouse reports were never on";
  std::size_t before = p.mark();
  std::int64_t sent = monotonicMicros();
  p.signal(c.signal);
  ASSERT_TRUE(p.waitForEnd(kDeadline)) << "still running after the signal";
  EXPECT_LT(p.end().endedAtUs - sent, kDeadline * 1000LL);
  EXPECT_TRUE(p.end().signalled) << "exit code " << p.end().code;
  EXPECT_EQ(p.end().code, c.signal);
  if (c.moment == Moment::Pause) {
    // The signal came during the pause: nothing after it was drawn.
    EXPECT_EQ(p.output().find(c.game ? kCoursePrompt : "\x1b[2J", before), std::string::npos);
  }
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
  EXPECT_FALSE(testing::leavesMouseReporting(p.output()));
  EXPECT_TRUE(folder.hiddenNames().empty()) << folder.hiddenNames().front();
}

std::string signalCaseName(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Faults, EndingSignal,
    ::testing::Values(SignalCase{"GamePromptTerm", true, Moment::Prompt, SIGTERM},
                      SignalCase{"GamePromptHup", true, Moment::Prompt, SIGHUP},
                      SignalCase{"GamePromptInt", true, Moment::Prompt, SIGINT},
                      SignalCase{"GamePauseTerm", true, Moment::Pause, SIGTERM},
                      SignalCase{"GamePauseHup", true, Moment::Pause, SIGHUP},
                      SignalCase{"GamePauseInt", true, Moment::Pause, SIGINT},
                      SignalCase{"GameAnimationTerm", true, Moment::Animation, SIGTERM},
                      SignalCase{"GameAnimationHup", true, Moment::Animation, SIGHUP},
                      SignalCase{"GameAnimationInt", true, Moment::Animation, SIGINT},
                      SignalCase{"ChooserPromptTerm", false, Moment::Prompt, SIGTERM},
                      SignalCase{"ChooserPromptHup", false, Moment::Prompt, SIGHUP},
                      SignalCase{"ChooserPromptInt", false, Moment::Prompt, SIGINT},
                      SignalCase{"ChooserPauseTerm", false, Moment::Pause, SIGTERM},
                      SignalCase{"ChooserPauseHup", false, Moment::Pause, SIGHUP},
                      SignalCase{"ChooserPauseInt", false, Moment::Pause, SIGINT}),
    signalCaseName);

// ---- The terminal hung up -----------------------------------------------------

struct HangUpCase {
  const char* name;
  bool game;
  bool ignoreHangup;  // started as by nohup: only the dead terminal tells
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, ProgramEndsWithinASecond) {
  const HangUpCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  ProcessOptions options = optionsFor(folder);
  options.ignoreHangup = c.ignoreHangup;
  PtyProcess p({programPath(c.game ? "kesimo" : "vexc"), "/L20"}, options);
  ASSERT_TRUE(waitForFirstPrompt(p, c.game)) << p.output();
  std::int64_t start = monotonicMicros();
  p.hangUp();
  ASSERT_TRUE(p.waitForEnd(kDeadline)) << "still waiting on a terminal that hung up";
  EXPECT_LT(p.end().endedAtUs - start, kDeadline * 1000LL);
  if (c.ignoreHangup) {
    EXPECT_FALSE(p.end().signalled) << "signal " << p.end().code;
  } else {
    EXPECT_TRUE(!p.end().signalled || p.end().code == SIGHUP) << "signal " << p.end().code;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, HangUp,
                         ::testing::Values(HangUpCase{"Game", true, false}, HangUpCase{"Chooser", false, false},
                                           HangUpCase{"GameIgnoringHup", true, true},
                                           HangUpCase{"ChooserIgnoringHup", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, HangUpWhileTheGameRunsTheChooserEndsBoth) {
  Folder folder;
  folder.withSamples();
  PtyProcess p({programPath("kesimo"), "/L20"}, optionsFor(folder));
  ASSERT_TRUE(waitForCoursePrompt(p));
  ASSERT_TRUE(p.write("\t"));
  ASSERT_TRUE(waitForChooserList(p)) << p.output();
  pid_t chooser = childOf(p.pid());
  ASSERT_GT(chooser, 0);
  std::int64_t start = monotonicMicros();
  p.hangUp();
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  while (!processGone(chooser) && monotonicMicros() - start < kDeadline * 1000LL) {
    timespec nap{0, 5000000};
    nanosleep(&nap, nullptr);
  }
  EXPECT_TRUE(processGone(chooser)) << "the chooser still waits on the dead terminal";
}

// ---- Stopping the game while it runs the chooser ------------------------------

// The terminal's restoring sequence: mouse reports off, scrolling over the
// whole window, attributes and cursor back.
const std::string kTerminalRestored =
    "\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[?1002l\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";

std::size_t occurrences(const std::string& text, const std::string& part, std::size_t from) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct StopCase {
  const char* name;
  int signal;  // sent to the game; 0: Ctrl-C typed in the chooser
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopWithChooser : public ::testing::TestWithParam<StopCase> {};

// Whatever stops the game stops the chooser it runs, and Ctrl-C in the
// chooser stops both: both end, the terminal is given back once, as it was
// before the game, and the game's exit status is the shell's for the signal
// (130 for Ctrl-C).
TEST_P(StopWithChooser, EndsBothAndRestoresTheTerminalOnce) {
  const StopCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  // Started from a shell that stays, as from a user's shell: the game is
  // not the terminal's session leader, whose end would hang the terminal up
  // and so end the chooser anyway.
  PtyProcess p({"/bin/sh", "-c", "\"$@\"; echo \"ENDED $?\"; read line", "sh", programPath("kesimo"), "/L20", "/M"},
               optionsFor(folder));
  ASSERT_TRUE(p.waitFor(kCoursePrompt, kDeadline)) << p.output();
  ASSERT_TRUE(pressUntil(p, "\t", kHighlight));
  ASSERT_TRUE(waitForChooserList(p)) << p.output();
  pid_t game = childOf(p.pid());
  ASSERT_GT(game, 0);
  pid_t chooser = childOf(game);
  ASSERT_GT(chooser, 0);
  std::size_t before = p.mark();
  if (c.signal != 0) {
    ::kill(game, c.signal);
  } else {
    ASSERT_TRUE(p.write("\x03"));
  }
  const std::string ended = "ENDED " + std::to_string(c.signal != 0 ? 128 + c.signal : 130);
  ASSERT_TRUE(p.waitFor("ENDED ", kDeadline, before)) << "the game still runs";
  EXPECT_NE(p.output().find(ended, before), std::string::npos) << p.output().substr(before);
  EXPECT_TRUE(processGone(chooser)) << "the chooser still runs";
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
  EXPECT_FALSE(testing::leavesMouseReporting(p.output()));
  EXPECT_EQ(occurrences(p.output(), kTerminalRestored, before), 1u) << p.output().substr(before);
}

INSTANTIATE_TEST_SUITE_P(Faults, StopWithChooser,
                         ::testing::Values(StopCase{"TermToTheGame", SIGTERM}, StopCase{"HupToTheGame", SIGHUP},
                                           StopCase{"IntToTheGame", SIGINT}, StopCase{"CtrlCInTheChooser", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, CtrlCEndsEitherProgramWithTheShellsStatusForAnInterrupt) {
  for (bool game : {true, false}) {
    SCOPED_TRACE(game ? "kesimo" : "vexc");
    Folder folder;
    folder.withSamples();
    PtyProcess p({programPath(game ? "kesimo" : "vexc"), "/L20"}, optionsFor(folder));
    ASSERT_TRUE(waitForFirstPrompt(p, game)) << p.output();
    ASSERT_TRUE(p.write("\x03"));
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    EXPECT_FALSE(p.end().signalled);
    EXPECT_EQ(p.end().code, 130);
    EXPECT_EQ(p.settingsNow(), p.settingsBefore());
  }
}

// ---- The chooser killed while it copies ---------------------------------------

std::string patternFile(std::size_t size, char fill) {
  std::string bytes;
  bytes.reserve(size);
  std::size_t line = 0;
  while (bytes.size() < size) {
    std::string text = std::string(1, fill) + std::to_string(line++) + std::string(50, fill) + "\r\n";
    bytes += text;
  }
  bytes.resize(size);
  return bytes;
}

TEST(Faults, ChooserKilledWhileCopyingLeavesTheOldOrTheNewCollection) {
  Folder folder;
  const std::string oldData = patternFile(2 * 1024 * 1024, 'o');
  const std::string newData = patternFile(3 * 1024 * 1024 + 321, 'n');
  writeFile(folder / "A.VEX", "first\r\n");
  writeFile(folder / "BIG.VEX", newData);

  std::mt19937 random(20261220);
  std::int64_t copyTime = 0;  // microseconds from Enter to the chooser's end
  int oldSeen = 0, newSeen = 0, kills = 0;
  // Up to 31 rounds in 20 seconds, but on a slow machine as many as the
  // kills asked for below, however long they take.
  const int fewestKills = kSanitized ? 5 : 10;
  std::int64_t deadline = monotonicMicros() + 20LL * 1000000;
  for (int round = 0; round < 31 && (monotonicMicros() < deadline || kills < fewestKills); ++round) {
    // The old collection is put back whole before each round.
    ASSERT_TRUE(replaceFileWhole(folder / "VEX.DAT", oldData).done());
    PtyProcess p({programPath("vexc"), "/L20"}, optionsFor(folder));
    ASSERT_TRUE(p.waitFor(kHighlight + "A" + kReset, kDeadline)) << p.output();
    ASSERT_TRUE(pressUntil(p, "\x1b[C", kHighlight + "BIG")) << p.output();
    std::int64_t enter = monotonicMicros();
    ASSERT_TRUE(p.write("\r"));
    if (round == 0) {
      // The first round copies to the end and measures how long that takes.
      ASSERT_TRUE(p.waitForEnd(kDeadline));
      copyTime = std::max<std::int64_t>(p.end().endedAtUs - enter, 1000);
      ASSERT_EQ(readFile(folder / "VEX.DAT"), newData);
      continue;
    }
    std::int64_t delay = std::uniform_int_distribution<std::int64_t>(0, copyTime * 13 / 10)(random);
    while (monotonicMicros() - enter < delay && !p.checkEnded()) {
    }
    p.signal(SIGKILL);
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    ++kills;
    std::string now = readFile(folder / "VEX.DAT");
    if (now == oldData) {
      ++oldSeen;
    } else if (now == newData) {
      ++newSeen;
    } else {
      FAIL() << "VEX.DAT is neither the old nor the new collection after a kill at " << delay << " us ("
             << now.size() << " bytes)";
    }
  }
  EXPECT_GE(kills, fewestKills);
  RecordProperty("old", oldSeen);
  RecordProperty("new", newSeen);

  // Temporary files of killed copies may remain; the listing never shows them.
  testing::ScriptedPlatform platform;
  Console console(platform, "", folder.path());
  std::set<std::string> listed;
  for (bool found = console.files.findFirst("*.VE*"); found; found = console.files.findNext()) {
    listed.insert(console.files.foundEntry().baseName.str());
  }
  EXPECT_EQ(listed, (std::set<std::string>{"A", "BIG"}));
  PtyProcess p({programPath("vexc"), "/L20"}, optionsFor(folder));
  ASSERT_TRUE(p.waitFor(kHighlight + "A" + kReset, kDeadline));
  EXPECT_NE(p.output().find("BIG"), std::string::npos);
  EXPECT_EQ(p.output().find("tmp"), std::string::npos) << p.output();
}

// ---- Tick lengths out of range ------------------------------------------------

// A piped course: course 7, the middle lane, then the end of the input.
// MDELAY outside 1 to 100000 microseconds (or no number) gives the usual
// tick, said once on standard error; the screen bytes are those of the
// usual tick.
TEST(Faults, MdelayOutOfRangeIsSaidOnceAndTheUsualTickIsUsed) {
  Folder folder;
  folder.withSamples();
  const std::string input = "7\r\x1bP";
  auto run = [&](const std::string& mdelay, std::string& errors) {
    ProcessOptions options = optionsFor(folder, mdelay);
    options.errorFile = folder / "errors.txt";
    testing::PipeRun r = testing::runOnPipes({programPath("kesimo"), "/L10"}, input, kDeadline, options);
    errors = readFile(folder / "errors.txt");
    EXPECT_FALSE(r.timedOut) << "MDELAY=" << mdelay << ": took " << r.elapsedUs / 1000 << " ms";
    EXPECT_EQ(r.end.shellStatus(), 0) << "MDELAY=" << mdelay;
    return r.output;
  };
  std::string errors;
  const std::string usual = run("532", errors);
  EXPECT_EQ(errors, "");
  ASSERT_NE(usual.find(sjis::fromUtf8("どのみちにする")), std::string::npos);
  const std::string said =
      "MDELAY は 1 から 100000 まで (マイクロ秒) の数にしてください。既定の 532 で動きます (MDELAY is a tick of 1 "
      "to 100000 microseconds; running with the usual 532)\n";
  for (const char* mdelay : {"999999999", "99999999999", "18446744073709551617", "4294967297", "100001", "0", "-5", "abc", "12ms", ""}) {
    EXPECT_EQ(run(mdelay, errors), usual) << "MDELAY=" << mdelay;
    EXPECT_EQ(errors, said) << "MDELAY=" << mdelay;
  }
  for (const char* mdelay : {"1", "100000"}) {
    run(mdelay, errors);
    EXPECT_EQ(errors, "") << "MDELAY=" << mdelay;
  }
}

// ---- A calibration that cannot be kept -----------------------------------------

// Without a folder to keep the measured calibration in, the game says so
// once on standard error, and the screen bytes are those of any start.
TEST(Faults, ACalibrationThatCannotBeKeptIsSaidOnce) {
  Folder folder;
  folder.withSamples();
  ProcessOptions options = optionsFor(folder, "532");
  options.environment.push_back({"HOME", ""});
  options.environment.push_back({"XDG_STATE_HOME", ""});
  options.errorFile = folder / "errors.txt";
  testing::PipeRun r = testing::runOnPipes({programPath("kesimo")}, "7\r\x1bP", 20000, options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.end.shellStatus(), 0);
  EXPECT_NE(r.output.find(sjis::fromUtf8("どのみちにする")), std::string::npos);
  EXPECT_EQ(readFile(folder / "errors.txt"),
            "測った待ち時間を覚えておく場所がありません。起動のたびに測ります (the measured pause calibration cannot "
            "be kept: neither XDG_STATE_HOME nor HOME names a folder; it is measured at every start)\n");
}

// ---- Input that is never answered ---------------------------------------------

// Standard input on /dev/zero gives NUL bytes for ever, which every prompt
// ignores: both programs take them as the end of their input once a flood
// of them has gone unanswered, and end as they do there.
TEST(Faults, EndlessIgnoredInputEndsAsTheEndOfTheInput) {
  Folder folder;
  folder.withSamples();
  fs::copy_file(folder / "VEX.DAT", folder / "A.VEX");
  for (const char* program : {"kesimo", "vexc"}) {
    for (bool mouse : {false, true}) {
      ProcessOptions options = optionsFor(folder);
      options.inputFile = "/dev/zero";
      std::vector<std::string> command = {programPath(program), "/L20"};
      if (mouse) command.push_back("/M");
      testing::PipeRun r = testing::runOnPipes(command, "", 60000, options);
      EXPECT_FALSE(r.timedOut) << program << (mouse ? " /M" : "");
      EXPECT_EQ(r.end.shellStatus(), 0) << program << (mouse ? " /M" : "");
    }
  }
}

// Pasted keys come faster than the game answers them, and many of them are
// ignored (digits beyond the course prompt's six): they are still keys.
TEST(Faults, PastedKeysAreStillTaken) {
  Folder folder;
  folder.withSamples();
  const std::string input = "7" + std::string(20000, '1') + "\r\x1bP";
  testing::PipeRun r = testing::runOnPipes({programPath("kesimo"), "/L10"}, input, 30000, optionsFor(folder));
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.end.shellStatus(), 0);
  EXPECT_NE(r.output.find(sjis::fromUtf8("どのみちにする")), std::string::npos);
}

// ---- Mouse reports in the X10 coding -------------------------------------------

// What a terminal without the SGR coding sends for a mouse event: ESC [ M,
// then the button code, the column and the row, each + 32.
std::string x10Report(int button, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

std::string x10Click(int column, int row) { return x10Report(0, column, row) + x10Report(3, column, row); }

// Under /T the course number is typed while the mouse reports: a click at
// the prompt types nothing, and on a question a click on a choice row (19
// pixels to a row) answers it.
TEST(Faults, X10MouseReportsArePointerEventsAndNeverKeys) {
  Folder folder;
  folder.withSamples();
  PtyProcess p({programPath("kesimo"), "/T", "/L20"}, optionsFor(folder));
  ASSERT_TRUE(waitForCoursePrompt(p)) << p.output();
  std::size_t prompt = p.mark();
  // Column 21, row 9: its bytes as keys would be " 5)#5)", six characters
  // that fill the entry.
  ASSERT_TRUE(p.write(x10Click(21, 9) + x10Report(35, 17, 9)));
  ASSERT_TRUE(pressUntil(p, "7", "7")) << p.output().substr(prompt);
  EXPECT_EQ(p.output().find(")", prompt), std::string::npos) << p.output().substr(prompt);
  ASSERT_TRUE(p.write("\r"));
  // The middle lane at every step, until a step asks its question.
  std::size_t step = p.mark();
  bool asked = false;
  for (int n = 1; n <= 25 && !asked; ++n) {
    ASSERT_TRUE(p.waitFor(kDirectionPrompt, kDeadline, step)) << "step " << n << p.output().substr(step);
    std::size_t before = p.mark();
    ASSERT_TRUE(pressUntil(p, "\x1b[B")) << p.output().substr(before);
    int next = p.waitForAny({"なぞをといて", kDirectionPrompt}, 10000, before);
    ASSERT_GE(next, 0) << p.output().substr(before);
    asked = next == 0;
    step = p.output().find(asked ? "なぞをといて" : kDirectionPrompt, before);
  }
  ASSERT_TRUE(asked) << "no question on the middle lane";
  // The question is shown whole once the cursor waits below its frame.
  ASSERT_TRUE(p.waitFor("\x1b[13;78H", 10000, step)) << p.output().substr(step);
  // A motion report over the first choice's row answers nothing; a click on
  // the third choice's row (column 20: its bytes " 4+" are no choice keys) does.
  std::size_t question = p.mark();
  ASSERT_TRUE(p.write(x10Report(35, 17, 7)));
  bool answered = testing::retryUntil([&] { p.write(x10Click(20, 11)); },
                                      [&](int ms) { return p.waitForAny({"あ　た　り", "は　ず　れ"}, ms, question) >= 0; });
  ASSERT_TRUE(answered) << p.output().substr(question);
  std::string judged = p.output().substr(question);
  EXPECT_NE(judged.find("\x1b[11;14H"), std::string::npos) << "not the third choice: " << judged;
  p.signal(SIGTERM);
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
}

// What a process has open in folder besides source (the folder's own
// names, or "folder/#123 (deleted)" for a file without a name).
std::vector<std::string> openIn(pid_t pid, const Folder& folder, const std::string& source) {
  std::vector<std::string> targets;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr) return targets;
  while (dirent* e = readdir(dir)) {
    char target[4096];
    ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string path(target, static_cast<std::size_t>(n));
    if (path.rfind(folder.path() + "/", 0) == 0 && path != folder / source) targets.push_back(path);
  }
  closedir(dir);
  return targets;
}

bool stopped(pid_t pid) {
  char state = testing::processState(pid);
  return state == 'T' || state == 't';
}

// A collection that cannot be read to its end (the disk fails partway, here
// by a library that makes reads of that file fail with EIO past byte 5000):
// the copy is no success. VEX.DAT keeps the collection in use, the chooser
// says what went wrong and why, and ends with exit code 1.
TEST(Faults, ReadErrorDuringTheCopyKeepsVexDatAndSaysSo) {
  Folder folder;
  const std::string oldData = "the collection in use\r\n";
  writeFile(folder / "VEX.DAT", oldData);
  writeFile(folder / "A.VEX", "first\r\n");
  writeFile(folder / "BAD.VEX", patternFile(64 * 1024, 'b'));
  ProcessOptions options = optionsFor(folder);
  options.environment.push_back({"LD_PRELOAD", KESIMO_FAILING_READ});
  options.environment.push_back({"KESIMO_FAILING_READ_FILE", folder / "BAD.VEX"});
  options.environment.push_back({"KESIMO_FAILING_READ_AFTER", "5000"});
  if (kSanitized) {
    // The library comes before the sanitizers' runtime in the list of
    // libraries loaded first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment.push_back({"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"});
  }
  PtyProcess p({programPath("vexc"), "/L20"}, options);
  ASSERT_TRUE(p.waitFor(kHighlight + "A" + kReset, kDeadline)) << p.output();
  ASSERT_TRUE(pressUntil(p, "\x1b[C", kHighlight + "BAD")) << p.output();
  std::size_t before = p.mark();
  ASSERT_TRUE(p.write("\r"));
  ASSERT_TRUE(p.waitFor("ファイルの書き込みで異常が発生しました。", kDeadline, before)) << p.output().substr(before);
  EXPECT_TRUE(p.waitFor("装置が読み書きできません", kDeadline, before)) << p.output().substr(before);
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.end().shellStatus(), 1);
  EXPECT_EQ(readFile(folder / "VEX.DAT"), oldData);
  EXPECT_TRUE(folder.hiddenNames().empty()) << folder.hiddenNames().front();
}

// The chooser is stopped while its copy's file is open, then killed. Where
// the file system gives unnamed files that file has no name yet and nothing
// is left; elsewhere it is left, and the next copy removes it.
TEST(Faults, ChooserKilledDuringItsCopyLeavesNoTemporaryFile) {
  Folder folder;
  const std::string oldData = "the collection in use\r\n";
  const std::string newData = patternFile(32 * 1024 * 1024, 'n');
  writeFile(folder / "A.VEX", "first\r\n");
  writeFile(folder / "BIG.VEX", newData);
  writeFile(folder / "VEX.DAT", oldData);
  auto startCopy = [&](PtyProcess& p) {
    ASSERT_TRUE(p.waitFor(kHighlight + "A" + kReset, kDeadline)) << p.output();
    ASSERT_TRUE(pressUntil(p, "\x1b[C", kHighlight + "BIG")) << p.output();
    ASSERT_TRUE(p.write("\r"));
  };
  bool caught = false;
  for (int round = 0; round < 5 && !caught; ++round) {
    PtyProcess p({programPath("vexc"), "/L20"}, optionsFor(folder));
    startCopy(p);
    while (!p.checkEnded() && openIn(p.pid(), folder, "BIG.VEX").empty()) p.pump(1);
    if (p.checkEnded()) continue;  // done before it was seen copying
    p.signal(SIGSTOP);
    while (!p.checkEnded() && !stopped(p.pid())) p.pump(1);
    std::vector<std::string> writing = p.checkEnded() ? std::vector<std::string>{} : openIn(p.pid(), folder, "BIG.VEX");
    p.signal(SIGKILL);
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    if (writing.size() != 1) continue;  // the copy was over before it stopped
    caught = true;
    EXPECT_EQ(readFile(folder / "VEX.DAT"), oldData);
    bool unnamed = writing[0].size() > 10 && writing[0].substr(writing[0].size() - 10) == " (deleted)";
    RecordProperty("unnamed", unnamed ? 1 : 0);
    if (unnamed) {
      EXPECT_EQ(folder.hiddenNames(), std::vector<std::string>{}) << writing[0];
    }
  }
  ASSERT_TRUE(caught) << "no copy was caught while it wrote";
  PtyProcess p({programPath("vexc"), "/L20"}, optionsFor(folder));
  startCopy(p);
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(readFile(folder / "VEX.DAT"), newData);
  EXPECT_EQ(folder.hiddenNames(), std::vector<std::string>{});
}

// ---- Random input -----------------------------------------------------------

enum class Bytes {
  Any,        // every byte value
  NoBreak,    // no Ctrl-C, which would end the program at once
  Printable,  // no control bytes at all: the program keeps reading to the end
};

std::string randomBytes(std::size_t size, unsigned seed, Bytes kind) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    auto v = static_cast<unsigned char>(random() & 0xFF);
    if (kind == Bytes::NoBreak && v == 3) v = 'x';
    if (kind == Bytes::Printable && (v < 0x20 || v == 0x7F)) v = static_cast<unsigned char>('a' + v % 26);
    b = static_cast<char>(v);
  }
  return bytes;
}

struct RandomCase {
  const char* name;
  bool game;
  Bytes kind;
};

void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }

class RandomInput : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomInput, OnAPipeTheProgramEndsAtTheEndOfInput) {
  const RandomCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  std::string input = randomBytes(1 << 20, 7 + static_cast<unsigned>(c.kind), c.kind);
  testing::PipeRun run =
      testing::runOnPipes({programPath(c.game ? "kesimo" : "vexc"), "/L10"}, input, kDeadline, optionsFor(folder, "100"));
  EXPECT_FALSE(run.timedOut) << "took " << run.elapsedUs / 1000 << " ms";
  EXPECT_TRUE(run.end.ended);
  EXPECT_FALSE(run.end.signalled) << "signal " << run.end.code;
  if (!kSanitized) {
    EXPECT_LT(run.end.usage.ru_maxrss, 64 * 1024);
  }
}

TEST_P(RandomInput, OnATerminalTheProgramEndsAndLeavesTheTerminalAsItWas) {
  const RandomCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  std::string input = randomBytes(1 << 20, 13 + static_cast<unsigned>(c.kind), c.kind);
  PtyProcess p({programPath(c.game ? "kesimo" : "vexc"), "/L10"}, optionsFor(folder, "100"));
  // Typing starts once the program shows its first screen, as a player's
  // would; before that the terminal is still the shell's.
  ASSERT_TRUE(waitForFirstPrompt(p, c.game)) << p.output();
  std::int64_t start = monotonicMicros();
  p.write(input, 5000);
  bool endedByItself = p.waitForEnd(2000);
  if (endedByItself) {
    EXPECT_EQ(p.settingsNow(), p.settingsBefore());
    EXPECT_FALSE(testing::leavesMouseReporting(p.output()));
  } else {
    p.hangUp();
    ASSERT_TRUE(p.waitForEnd(kDeadline)) << "still running after the terminal hung up";
  }
  EXPECT_LT(monotonicMicros() - start, 30LL * 1000000);
  // In raw mode no byte makes a signal. Bytes that arrive once the program
  // has given the terminal back to the shell's settings, on its way out,
  // are the shell's: a Ctrl-C or Ctrl-\ among them may end it there (and
  // the terminal throws away output not yet read, so the program's last
  // bytes cannot tell when that was).
  bool keyboardSignal = p.end().code == SIGINT || p.end().code == SIGQUIT;
  EXPECT_TRUE(!p.end().signalled || p.end().code == SIGHUP || keyboardSignal) << "signal " << p.end().code;
  if (!kSanitized) {
    EXPECT_LT(p.end().usage.ru_maxrss, 64 * 1024);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RandomInput,
                         ::testing::Values(RandomCase{"Game", true, Bytes::Any},
                                           RandomCase{"GameNoBreak", true, Bytes::NoBreak},
                                           RandomCase{"GamePrintable", true, Bytes::Printable},
                                           RandomCase{"Chooser", false, Bytes::Any},
                                           RandomCase{"ChooserNoBreak", false, Bytes::NoBreak},
                                           RandomCase{"ChooserPrintable", false, Bytes::Printable}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A flood of typing ----------------------------------------------------------

struct FloodCase {
  const char* name;
  bool game;
  const char* option;  // the game's input option, or nothing
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

class KeyFlood : public ::testing::TestWithParam<FloodCase> {};

// Keys typed far faster than a prompt takes them are dropped beyond a small
// buffer, as a full keyboard buffer drops them: memory stays bounded.
TEST_P(KeyFlood, AHundredMegabytesTypedAtAPromptKeepMemorySmall) {
  const FloodCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  std::vector<std::string> command{programPath(c.game ? "kesimo" : "vexc"), "/L20"};
  if (*c.option) command.push_back(c.option);
  PtyProcess p(command, optionsFor(folder));
  ASSERT_TRUE(waitForFirstPrompt(p, c.game)) << p.output();
  // Under the sanitizers the programs are too slow for the whole flood and
  // their memory is the sanitizers'; the flood is shorter and only survived.
  const int megabytes = kSanitized ? 4 : 100;
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < megabytes; ++i) ASSERT_TRUE(p.write(chunk, 20000)) << "stopped taking keys after " << i << " MB";
  if (!kSanitized) {
    EXPECT_LT(peakKiB(p.pid()), 8 * 1024);
  }
  EXPECT_FALSE(p.checkEnded());
  p.signal(SIGTERM);
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyFlood,
                         ::testing::Values(FloodCase{"GameWithMouse", true, "/M"},
                                           FloodCase{"GameWithLanes", true, "/T"},
                                           FloodCase{"GameWithKeys", true, ""},
                                           FloodCase{"Chooser", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A printer that does not take the page -----------------------------------------

struct PrinterCase {
  const char* name;
  std::string destination;  // a name in the test's folder, or a command
  std::string reason;
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterFailure : public ::testing::TestWithParam<PrinterCase> {};

// Course -1 prints a page. A destination that does not take it is told on
// row 25 until a key; then the game goes on to its title, where Esc ends it.
TEST_P(PrinterFailure, IsToldOnTheLastRowUntilAKeyAndTheGameGoesOn) {
  const PrinterCase& c = GetParam();
  Folder folder;
  folder.withSamples();
  fs::create_directory(folder / "folder");
  ASSERT_EQ(mkfifo((folder / "prn.fifo").c_str(), 0600), 0);
  std::string destination = c.destination[0] == '|' ? c.destination : folder / c.destination;
  ProcessOptions options = optionsFor(folder);
  for (auto& [name, value] : options.environment) {
    if (name == "KESIMO_PRINTER") value = destination;
  }
  PtyProcess p({programPath("kesimo"), "/L20"}, options);
  ASSERT_TRUE(waitForCoursePrompt(p)) << p.output();
  ASSERT_TRUE(p.write("-1\r"));
  ASSERT_TRUE(p.waitFor("Ｂ５縦用紙をセットして", kDeadline)) << p.output();
  // A name too long for one screen line is cut to what fits beside the
  // whole reason (printerFailureLine), and the reason is shown to its end.
  const std::string line = printerFailureLine(destination, c.reason);
  ASSERT_EQ(line.substr(line.size() - c.reason.size() - 2), ": " + c.reason);
  ASSERT_TRUE(pressUntil(p, "\r", line)) << p.output().substr(0, 4000);
  std::size_t shown = p.output().find(line);
  std::size_t row = p.output().rfind("\x1b[25;1H", shown);
  ASSERT_NE(row, std::string::npos);
  EXPECT_LT(shown - row, 24u) << "the line is not at the start of row 25";
  EXPECT_EQ(p.output().find(kCoursePrompt, shown), std::string::npos) << "the game went on without a key";

  std::size_t key = p.mark();
  ASSERT_TRUE(p.write("x"));
  ASSERT_TRUE(p.waitFor(kCoursePrompt, kDeadline, key)) << p.output().substr(key);
  std::string after = p.output().substr(key);
  // The row is cleared and the cursor put back before the game draws again.
  std::size_t cleared = after.find("\x1b[25;1H");
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_LT(after.find("\x1b[K", cleared), after.find(kCoursePrompt));
  ASSERT_TRUE(p.waitFor(kPromptEnd, kDeadline, key + after.find(kCoursePrompt)));
  ASSERT_TRUE(pressUntil(p, "\x1b"));
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.end().shellStatus(), 0);
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterFailure,
    ::testing::Values(PrinterCase{"Folder", "folder", "フォルダです (Is a directory)"},
                      PrinterCase{"FifoWithoutReader", "prn.fifo", "受け取る相手がいません (No such device or address)"},
                      PrinterCase{"MissingCommand", "|no-such-printer-command", "コマンドが見つかりません (exit status 127)"},
                      PrinterCase{"FailingCommand", "|cat >/dev/null; exit 4", "コマンドが失敗しました (exit status 4)"},
                      PrinterCase{"HundredKilobyteName", std::string(100 * 1024, 'n'), "名前が長すぎます (File name too long)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Huge and binary files ------------------------------------------------------

// A program that cleared the screen last (the chooser after Esc) clears it
// once more after giving the attributes back, so no black screen is left on
// a light terminal theme; with the terminal's own colours nothing needs it.
TEST(Faults, ClearedScreenIsLeftInTheTerminalsOwnColours) {
  const std::string restored = "\x1b[0m\x1b[?25h";
  for (const auto& [colours, ending] : {std::pair{"", restored + "\x1b[2J\x1b[H"}, {"terminal", restored}}) {
    SCOPED_TRACE(colours);
    Folder folder;
    folder.withSamples();
    ProcessOptions options = optionsFor(folder);
    if (*colours) options.environment.push_back({"KESIMO_COLOURS", colours});
    PtyProcess p({programPath("vexc"), "/L20"}, options);
    ASSERT_TRUE(waitForChooserList(p)) << p.output();
    ASSERT_TRUE(pressUntil(p, "\x1b"));
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    const std::string& out = p.output();
    ASSERT_GE(out.size(), ending.size());
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  }
}

// The last SGR sequence (ESC [...m) that begins before pos.
std::string lastAttributesBefore(const std::string& out, std::size_t pos) {
  std::size_t at = pos;
  while (at > 0) {
    at = out.rfind("\x1b[", at - 1);
    if (at == std::string::npos) return {};
    std::size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 'm') return out.substr(at, end - at + 1);
  }
  return {};
}

// The farewell is the last screen: it, and the erase before it when there
// is one, is drawn in the terminal's own attributes, so a light terminal
// theme is not left black when the shell goes on.
TEST(Faults, FarewellIsDrawnInTheTerminalsOwnAttributes) {
  const std::string kTitle = "Ｋｅｓｉｍｏ";
  for (bool atCoursePrompt : {true, false}) {
    SCOPED_TRACE(atCoursePrompt ? "course 0" : "Esc at the lane prompt");
    Folder folder;
    folder.withSamples();
    PtyProcess p({programPath("kesimo"), "/L20"}, optionsFor(folder));
    ASSERT_TRUE(waitForCoursePrompt(p)) << p.output();
    if (atCoursePrompt) {
      ASSERT_TRUE(p.write("0\r"));
    } else {
      ASSERT_TRUE(p.write("1\r"));
      ASSERT_TRUE(p.waitFor(kDirectionPrompt, kDeadline)) << p.output();
      ASSERT_TRUE(pressUntil(p, "\x1b", "ま た ね"));
    }
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    const std::string& out = p.output();
    std::size_t title = out.rfind(kTitle);
    ASSERT_NE(title, std::string::npos);
    std::size_t from = title;
    if (atCoursePrompt) {
      std::size_t erase = out.rfind("\x1b[2J");
      ASSERT_NE(erase, std::string::npos);
      ASSERT_LT(erase, title);
      from = erase;
    }
    EXPECT_EQ(lastAttributesBefore(out, from), "\x1b[0m");
    EXPECT_EQ(out.find(kReset, from), std::string::npos) << "the console's grey on black after the farewell began";
    EXPECT_EQ(out.find("40m", from), std::string::npos);
  }
}

TEST(Faults, HundredMegabyteQuestionLineIsCutAndReportedInBoundedTimeAndMemory) {
  Folder folder;
  folder.withSamples();
  {
    std::ofstream out(folder / "VEX.DAT", std::ios::binary | std::ios::trunc);
    const std::string chunk(1 << 20, 'A');
    for (int i = 0; i < 100; ++i) out << chunk;
  }
  PtyProcess p({programPath("kesimo"), "/L20"}, optionsFor(folder));
  std::int64_t start = monotonicMicros();
  ASSERT_TRUE(p.waitFor("問題集の一行が長すぎます。", kDeadline)) << p.output();
  EXPECT_TRUE(p.waitFor("問題集の問題が足りません。", kDeadline));
  ASSERT_TRUE(waitForCoursePrompt(p));
  EXPECT_LT(monotonicMicros() - start, (kSanitized ? 20 : 5) * 1000000LL);
  if (!kSanitized) {
    EXPECT_LT(peakKiB(p.pid()), 32 * 1024);
  }
  ASSERT_TRUE(p.write("\x1b"));
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.end().shellStatus(), 0);
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
}

// Sparse files of 64 GiB without a line end (nothing but NUL bytes, which
// cost no disk): the game reads each line only as far as it can use, so the
// title comes at once; the chooser does the same with its VEX.CFG.
TEST(Faults, SparseFilesWithoutLineEndsAreReadOnlyAsFarAsTheyCanBeUsed) {
  constexpr std::uintmax_t kSparseSize = std::uintmax_t{64} << 30;
  {
    Folder folder;
    folder.withSamples();
    for (const char* name : {"VEX.DAT", "KESMO.CFG"}) {
      writeFile(folder / name, "");
      fs::resize_file(folder / name, kSparseSize);
    }
    PtyProcess p({programPath("kesimo"), "/L20"}, optionsFor(folder));
    ASSERT_TRUE(waitForCoursePrompt(p)) << p.output();
    ASSERT_TRUE(pressUntil(p, "\x1b"));
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    EXPECT_EQ(p.end().shellStatus(), 0);
    EXPECT_EQ(fs::file_size(folder / "KESMO.CFG"), kSparseSize) << "the settings file was rewritten";
  }
  {
    Folder folder;
    folder.withSamples();
    fs::copy_file(folder / "VEX.DAT", folder / "A.VEX");
    writeFile(folder / "VEX.CFG", "");
    fs::resize_file(folder / "VEX.CFG", kSparseSize);
    PtyProcess p({programPath("vexc"), "/L20"}, optionsFor(folder));
    // No genre: the current folder is listed.
    ASSERT_TRUE(p.waitFor(kHighlight + "A", kDeadline)) << p.output();
    ASSERT_TRUE(pressUntil(p, "\x1b"));
    ASSERT_TRUE(p.waitForEnd(kDeadline));
    EXPECT_EQ(p.end().shellStatus(), 0);
  }
}

TEST(Faults, BinarySettingsFileStillGivesAPlayableGame) {
  Folder folder;
  folder.withSamples();
  writeFile(folder / "KESMO.CFG", randomBytes(64 * 1024, 23, Bytes::Any));
  const std::string settingsBefore = readFile(folder / "KESMO.CFG");
  PtyProcess p({programPath("kesimo"), "/L20", "/T"}, optionsFor(folder));
  std::int64_t start = monotonicMicros();
  ASSERT_TRUE(waitForCoursePrompt(p)) << p.output();
  EXPECT_LT(monotonicMicros() - start, (kSanitized ? 10 : 3) * 1000000LL);
  if (!kSanitized) {
    EXPECT_LT(peakKiB(p.pid()), 32 * 1024);
  }
  ASSERT_TRUE(p.write("1\r"));
  ASSERT_TRUE(p.waitFor(kDirectionPrompt, kDeadline)) << p.output();
  // One step with the file's marks and message on the screen, then Esc at
  // the next prompt (or at the question) ends the game.
  std::size_t step = p.mark();
  ASSERT_TRUE(pressUntil(p, "\x1b[B"));
  int next = p.waitForAny({kDirectionPrompt, "なぞをといて"}, 10000, step);
  ASSERT_GE(next, 0) << p.output().substr(step);
  if (next == 1) {
    ASSERT_TRUE(pressUntil(p, "1"));
    ASSERT_TRUE(p.waitFor(kDirectionPrompt, kDeadline, step));
  }
  ASSERT_TRUE(pressUntil(p, "\x1b"));
  ASSERT_TRUE(p.waitForEnd(kDeadline));
  EXPECT_EQ(p.end().shellStatus(), 0);
  EXPECT_EQ(p.settingsNow(), p.settingsBefore());
  EXPECT_FALSE(testing::leavesMouseReporting(p.output()));
  EXPECT_EQ(readFile(folder / "KESMO.CFG"), settingsBefore) << "the settings file was rewritten";
}

}  // namespace
}  // namespace kesimo
