/*
 * Sends pages through a PrinterPort to real files, FIFOs and shell commands, then checks what
 * arrived, what was reported and how long it took. The port gathers bytes until a form feed ends
 * the page and then hands that page to its device. Text after the last form feed goes out at
 * endOfRun or when the port is destroyed, so the tests do one or the other before they read such
 * text back. A page the device does not take comes back as one line through the onFailure handler,
 * whose wording and width the last test checks without any device.
 */
#include "print/printer_device.h"

#include "text/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kesimo {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder. The process id in the name keeps test programs running side by
// side apart, and SetUp clears the folder first because an id can be used again while files of an
// earlier, aborted run are still there.
struct PrinterTest : ::testing::Test {
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("printer-unit-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // mktemp -p in jobCommand does not create its folder, so this one has to exist before a
    // command runs.
    fs::create_directories(dir / "jobs");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A file that cannot be opened reads as an empty string, so a missing result shows up as a
  // failed comparison.
  static std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sorted by content: mktemp picks random names and a directory is listed in no fixed order, so
  // the result says which jobs ran but not in which order.
  std::vector<std::string> jobs() const {
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(dir / "jobs")) texts.push_back(readAll(entry.path()));
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  // A command that stores each job in a file of its own.
  std::string jobCommand() const { return "cat > \"$(mktemp -p '" + (dir / "jobs").string() + "')\""; }

  fs::path dir;
};

TEST_F(PrinterTest, PagesAreAppendedToAFile) {
  std::string path = (dir / "PRN.TXT").string();
  {
    PrinterPort port(std::make_unique<FilePrinter>(path));
    port.write("one\r\n");
    // "two" has no form feed, so it reaches the file only because the port's end sends the
    // unfinished page. The second port then has to append: "three" follows "two" directly.
    port.write("\ftwo");
  }
  {
    PrinterPort port(std::make_unique<FilePrinter>(path));
    port.write("three\f");
  }
  EXPECT_EQ(readAll(path), "one\r\n\ftwothree\f");
}

TEST_F(PrinterTest, EachPageIsOnePrintJob) {
  PrinterPort port(std::make_unique<CommandPrinter>(jobCommand()));
  port.write("a\fb");
  // This form feed completes the "b" held from the write before, giving the job "b\f"; "c" stays
  // behind until endOfRun. The port is still alive when the jobs are read, so endOfRun may return
  // only once the last command has stored its text.
  port.write("\fc");
  port.endOfRun();
  EXPECT_EQ(jobs(), (std::vector<std::string>{"a\f", "b\f", "c"}));
}

TEST_F(PrinterTest, CommandsThatFailOrHangDoNotHoldTheProgram) {
  // One MiB is more than a pipe holds by default, so a command that does not read it leaves the
  // writer with a full or broken pipe; "page\f" fits and tests only the wait for the command's
  // end.
  const std::string bigPage = std::string(1 << 20, 'x') + "\f";
  struct Case {
    const char* what;
    std::string command;
    std::string page;
  };
  const Case cases[] = {
      {"ends without reading", "true", bigPage},
      {"never ends", "exec sleep 30", "page\f"},
      {"never reads a long page", "exec sleep 30", bigPage},
      {"cannot be found", "no-such-printer-command-here", "page\f"},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    PrinterPort port(std::make_unique<CommandPrinter>(c.command, 300));
    port.write(c.page);
    port.write("next\f");
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Two pages, each given 300 ms to finish at most.
    EXPECT_LT(elapsed, std::chrono::seconds(3)) << c.what;
  }
}

// No failure handler is set here: the calls just have to return, and the missing folder must not
// be created on the way.
TEST_F(PrinterTest, DestinationsThatCannotBeOpenedDropThePage) {
  PrinterPort file(std::make_unique<FilePrinter>((dir / "missing" / "PRN.TXT").string()));
  file.write("lost\f");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  PrinterPort command(std::make_unique<CommandPrinter>("  "));
  command.write("lost\f");
  command.endOfRun();
}

// Every page a destination does not take is told once, as one line naming
// the destination and the reason; a page it takes is not.
TEST_F(PrinterTest, APageTheDestinationDoesNotTakeIsReportedWithTheReason) {
  fs::create_directories(dir / "folder");
  std::string fifo = (dir / "prn.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string bigPage = std::string(1 << 20, 'x') + "\f";
  struct Case {
    const char* what;
    // A factory, so that each device is made only when its case runs and is owned by that case's
    // port.
    std::function<std::unique_ptr<PrinterDevice>()> device;
    std::string name;
    std::string page;
    std::string reason;  // empty: the page is taken
  };
  const std::string folder = (dir / "folder").string();
  const std::string missing = (dir / "missing" / "PRN.TXT").string();
  // The failures arise at different steps. /dev/full opens but refuses the write, while a FIFO
  // without a reader already refuses a non-blocking open. "exit 3" comes after cat has read the
  // whole page, so only the exit status tells of it; 127 is the shell's own status for a command
  // it cannot find.
  const Case cases[] = {
      {"a folder", [&] { return std::make_unique<FilePrinter>(folder); }, folder, "page\f", "フォルダです (Is a directory)"},
      {"a missing folder", [&] { return std::make_unique<FilePrinter>(missing); }, missing, "page\f",
       "見つかりません (No such file or directory)"},
      {"a full device", [] { return std::make_unique<FilePrinter>("/dev/full"); }, "/dev/full", "page\f",
       "空きがありません (No space left on device)"},
      {"a FIFO nobody reads", [&] { return std::make_unique<FilePrinter>(fifo, 300); }, "prn.fifo", "page\f",
       "受け取る相手がいません (No such device or address)"},
      {"a file", [&] { return std::make_unique<FilePrinter>((dir / "PRN.TXT").string()); }, "PRN.TXT", bigPage, ""},
      {"a command that is not there", [] { return std::make_unique<CommandPrinter>("no-such-printer-command", 300); },
       "|no-such-printer-command", "page\f", "コマンドが見つかりません (exit status 127)"},
      {"a command that fails", [] { return std::make_unique<CommandPrinter>("cat >/dev/null; exit 3", 300); },
       "|cat >/dev/null; exit 3", bigPage, "コマンドが失敗しました (exit status 3)"},
      {"a command that is killed", [] { return std::make_unique<CommandPrinter>("kill -9 $$", 300); }, "|kill",
       "page\f", "コマンドが止められました (Killed)"},
      {"a command that never ends", [] { return std::make_unique<CommandPrinter>("exec sleep 30", 300); },
       "|sleep", "page\f", "時間内に終わりませんでした (timed out)"},
      {"a command that never reads", [] { return std::make_unique<CommandPrinter>("exec sleep 30", 300); },
       "|sleep", bigPage, "時間内に終わりませんでした (timed out)"},
      {"no command", [] { return std::make_unique<CommandPrinter>("  "); }, "|  ", "page\f", "コマンドがありません (no command)"},
      {"a command", [] { return std::make_unique<CommandPrinter>("cat >/dev/null"); }, "|cat", bigPage, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    // A destination that blocks would hold the test for good: it ends it.
    alarm(60);
    {
      // The inner block destroys the port before the alarm is cleared and the lines are compared,
      // so a wait in its destructor is also covered by the alarm.
      PrinterPort port(c.device(), c.name);
      port.onFailure([&](const std::string& line) { lines.push_back(line); });
      // The page comes in two pieces with the form feed in the second, "pa" and "ge\f" for the
      // short one, and still has to count as one page with at most one report.
      port.write(c.page.substr(0, c.page.size() / 2));
      port.write(c.page.substr(c.page.size() / 2));
    }
    alarm(0);
    // The line names the destination (cut to fit beside the reason, as
    // printerFailureLine cuts it) and gives the reason whole.
    std::vector<std::string> expected;
    if (!c.reason.empty()) expected.push_back(printerFailureLine(c.name, c.reason));
    EXPECT_EQ(lines, expected) << c.what;
    for (const std::string& line : lines) {
      // The length is reason plus 2 for ": "; min keeps substr in range if the line is shorter
      // than that.
      EXPECT_EQ(line.substr(line.size() - std::min(line.size(), c.reason.size() + 2)), ": " + c.reason) << c.what;
      EXPECT_EQ(line.rfind("印刷できません: " + c.name.substr(0, 8), 0), 0u) << c.what;
    }
  }
  EXPECT_EQ(readAll(dir / "PRN.TXT"), bigPage);
}

TEST_F(PrinterTest, AFifoWithAReaderThatTakesNothingIsGivenUpInBoundedTime) {
  std::string fifo = (dir / "prn.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return although nobody writes yet; without it the test would hang
  // here. The open reader lets the printer's own open succeed, so the time limit is met while
  // writing into the full FIFO.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> lines;
  alarm(60);
  {
    PrinterPort port(std::make_unique<FilePrinter>(fifo, 300), "prn.fifo");
    port.onFailure([&](const std::string& line) { lines.push_back(line); });
    port.write(std::string(1 << 20, 'x') + "\f");
  }
  alarm(0);
  ::close(reader);
  EXPECT_EQ(lines, std::vector<std::string>{"印刷できません: prn.fifo: 時間内に終わりませんでした (timed out)"});
}

TEST_F(PrinterTest, DestinationNames) {
  fs::path old = fs::current_path();
  // PRN.TXT and named.txt are relative names, so they land in the current folder. It belongs to
  // the whole process and is put back before TearDown deletes this one.
  fs::current_path(dir);
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    PrinterPort port(makePrinterDevice(value));
    port.write("default\f");
  }
  {
    PrinterPort port(makePrinterDevice(("|" + jobCommand()).c_str()));
    port.write("piped\f");
  }
  {
    PrinterPort port(makePrinterDevice("named.txt"));
    port.write("named\f");
  }
  fs::current_path(old);
  EXPECT_EQ(readAll(dir / "PRN.TXT"), "default\fdefault\f");
  EXPECT_EQ(jobs(), std::vector<std::string>{"piped\f"});
  EXPECT_EQ(readAll(dir / "named.txt"), "named\f");
  EXPECT_EQ(printerDestinationName(nullptr), "PRN.TXT");
  EXPECT_EQ(printerDestinationName(""), "PRN.TXT");
  EXPECT_EQ(printerDestinationName("|lpr"), "|lpr");
}

// A name too long for one screen line is cut to what fits beside the rest
// of the line, and the line is the same on the screen and on standard error.
TEST(PrinterFailureLine, LongNamesAreCutToOneScreenLine) {
  const std::string prefix = "印刷できません: ";  // 16 columns
  struct Case {
    const char* what;
    std::string destination;
    std::string reason;
    std::string line;
  };
  const std::string huge(100 * 1024, 'p');
  // The line has 79 columns: 16 for the prefix, 2 for ": ", and 61 shared by name and reason. With
  // a reason of 17 the name gets 44, so 45 columns become 41 and "...". The name keeps at least 8
  // columns even when the line then grows past 79: a reason of 70 gives 16 + 8 + 2 + 70 = 96.
  const Case cases[] = {
      {"a short name", "PRN.TXT", "Permission denied", prefix + "PRN.TXT: Permission denied"},
      {"a name that just fits", std::string(61 - 17, 'n'), "Permission denied",
       prefix + std::string(44, 'n') + ": Permission denied"},
      {"one column more", std::string(45, 'n'), "Permission denied",
       prefix + std::string(41, 'n') + "...: Permission denied"},
      {"100 KB", huge, "File name too long", prefix + std::string(40, 'p') + "...: File name too long"},
      {"a long reason leaves the name 8 columns", huge, std::string(70, 'r'),
       prefix + std::string(5, 'p') + "...: " + std::string(70, 'r')},
      {"a name of 8 columns is never cut", std::string(8, 'n'), std::string(70, 'r'),
       prefix + std::string(8, 'n') + ": " + std::string(70, 'r')},
      // The reason stays whole on the line; the name gives way to it.
      {"a reason that leaves 12 columns", std::string(60, 'n'), std::string(49, 'r'),
       prefix + std::string(9, 'n') + "...: " + std::string(49, 'r')},
      {"a reason that leaves 8 columns", std::string(60, 'n'), std::string(53, 'r'),
       prefix + std::string(5, 'n') + "...: " + std::string(53, 'r')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printerFailureLine(c.destination, c.reason), c.line) << c.what;
  }
  // Full-width characters take two columns and are never split: beside
  // 16 + 11 columns, 52 are left, 24 characters and "...".
  std::string kana;
  for (int i = 0; i < 40; ++i) kana += "も";
  std::string line = printerFailureLine(kana, "timed out");
  std::string expected = prefix;
  // 24 characters and "..." fill 51 of the 52 columns; a 25th would need 53, so one column stays
  // unused.
  for (int i = 0; i < 24; ++i) expected += "も";
  EXPECT_EQ(line, expected + "...: timed out");
  // The screen shows the same line, in Shift-JIS.
  EXPECT_EQ(printerLineForScreen(line), sjis::fromUtf8(line));
  EXPECT_EQ(printerLineForScreen(printerFailureLine(huge, "File name too long")),
            sjis::fromUtf8(prefix) + std::string(40, 'p') + "...: File name too long");
  // Bytes that are no UTF-8 count a column each and show as "?".
  EXPECT_EQ(printerLineForScreen(printerFailureLine("a\xff\x1b" "b", "x")), sjis::fromUtf8(prefix) + "a? b: x");
}

}  // namespace
}  // namespace kesimo
