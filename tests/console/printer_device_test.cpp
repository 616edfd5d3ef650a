/*
 * Sends text through a PrinterPort to a file or to a shell command and checks what arrives in a
 * scratch folder. A form feed ends a page and stays part of it. Text after the last form feed
 * waits in the port until endOfRun or until the port is destroyed, so the tests do one of these
 * before they read such a remainder back. Commands store each job as a file of its own, which
 * shows where one job ends and the next begins.
 */
#include "console/printer_device.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kesimo {
namespace {

namespace fs = std::filesystem;

struct PrinterTest : ::testing::Test {
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart; a folder left by an earlier
    // process with the same id is removed first.
    dir = fs::path(::testing::TempDir()) / ("printer-unit-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "jobs");
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> jobs() const {
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(dir / "jobs")) texts.push_back(readAll(entry.path()));
    // mktemp names are random and a folder is listed in no fixed order, so the jobs are sorted by
    // content; the result says nothing about the order of printing.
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
    // No form feed follows "two"; it reaches the file when the port goes out of scope, and the
    // second port appends right behind it.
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
  // A page may be spread over several writes: "b" from the first call and this form feed make one
  // job.
  port.write("\fc");
  port.endOfRun();
  EXPECT_EQ(jobs(), (std::vector<std::string>{"a\f", "b\f", "c"}));
}

TEST_F(PrinterTest, CommandsThatFailOrHangDoNotHoldTheProgram) {
  // One MiB is far more than a pipe normally holds, so a plain blocking write to a command that
  // does not read would wait.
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
    // The time is taken before the port is destroyed. Two pages of 300 ms make 600 ms; the bound
    // of 3 s leaves room for a slow machine and is still far below the 30 s sleep.
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Two pages, each given 300 ms to finish at most.
    EXPECT_LT(elapsed, std::chrono::seconds(3)) << c.what;
  }
}

TEST_F(PrinterTest, DestinationsThatCannotBeOpenedDropThePage) {
  PrinterPort file(std::make_unique<FilePrinter>((dir / "missing" / "PRN.TXT").string()));
  file.write("lost\f");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // A command of blanks has nothing to start; the test asks no more than that these calls return.
  PrinterPort command(std::make_unique<CommandPrinter>("  "));
  command.write("lost\f");
  command.endOfRun();
}

TEST_F(PrinterTest, DestinationNames) {
  fs::path old = fs::current_path();
  // The default PRN.TXT and the relative "named.txt" are opened in the current folder, so the test
  // moves into its own and goes back before TearDown deletes it.
  fs::current_path(dir);
  // The cast gives both elements one type; nullptr beside a literal would leave the list's type
  // undeduced.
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
}

}  // namespace
}  // namespace kesimo
