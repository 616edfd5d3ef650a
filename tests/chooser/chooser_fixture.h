// Runs the chooser on a scripted console in a directory of its own, with
// collection files and VEX.CFG made by the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chooser/chooser.h"
#include "tests/support/console_screen.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"

namespace kesimo::testing {

// One run of the chooser in a fresh directory.
class ChooserRun {
 public:
  ChooserRun(const ChooserRun&) = delete;
  ChooserRun& operator=(const ChooserRun&) = delete;
  ChooserRun() = default;

  // A host file below the test directory; the name is UTF-8.
  void writeFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir / std::filesystem::u8path(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A collection file; its content names it, so a copy shows where it came from.
  void collection(const std::string& name) { writeFile(name, "※" + name + "\r\n"); }
  void makeDirectory(const std::string& name) {
    std::filesystem::create_directories(dir / std::filesystem::u8path(name));
  }
  std::string readFile(const std::string& name) const {
    std::ifstream f(dir / std::filesystem::u8path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir / std::filesystem::u8path(name)); }
  void setModified(const std::string& name, time_t when) {
    utimbuf times{when, when};
    utime((dir / std::filesystem::u8path(name)).c_str(), &times);
  }
  time_t modified(const std::string& name) const {
    struct stat st {};
    stat((dir / std::filesystem::u8path(name)).c_str(), &st);
    return st.st_mtime;
  }
  // VEX.CFG from UTF-8 lines: a title and a comment line, then the genre lines.
  void config(const std::vector<std::string>& genreLines) {
    std::string text = "VEXC settings\r\n; label directory name\r\n";
    for (const std::string& line : genreLines) text += sjis::fromUtf8(line) + "\r\n";
    writeFile("VEX.CFG", text);
  }

  // Queues input once the UTF-8 text has appeared on the screen.
  ChooserRun& when(const std::string& shown, const std::string& input) {
    platform.when(sjis::fromUtf8(shown), input);
    return *this;
  }
  // Queues inputs to be delivered each on its own: the first once the UTF-8
  // text has appeared, each later one right after the one before it.
  ChooserRun& whenInTurn(const std::string& shown, const std::vector<std::string>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) when(i == 0 ? shown : "", inputs[i]);
    return *this;
  }

  // Runs the chooser to its end and returns its exit code.
  int run(const std::string& commandLine = "/L350") {
    console = std::make_unique<Console>(platform, commandLine, dir.string());
    chooser = std::make_unique<Chooser>(*console);
    return runMainSequence(console->terminal, [&] { chooser->chooserMain(); });
  }

  // The screen as it stood when the n-th script step was delivered (0 = the
  // first), or at the end.
  ConsoleScreen screenAtStep(std::size_t n) const {
    return ConsoleScreen(std::string_view(platform.screen).substr(0, platform.deliveredAt.at(n)));
  }
  ConsoleScreen screenAtEnd() const { return ConsoleScreen(platform.screen); }
  std::string screenText() const { return sjis::toUtf8(platform.screen); }

  TempDir folder{"vexc-test"};
  std::filesystem::path dir = folder.path();
  ScriptedPlatform platform;
  std::unique_ptr<Console> console;
  std::unique_ptr<Chooser> chooser;

  // The highlighted cell of the page (row, column of the grid), or (0, 0).
  static std::pair<int, int> highlighted(const ConsoleScreen& screen);
  // The numbers of the chooser's messages in the order they were shown.
  std::vector<int> messagesShown() const;
};

class ChooserTest : public ::testing::Test, public ChooserRun {};

// Names of the grid cells as shown: entry (r, c) of the page.
inline int cellRow(int r) { return r + 9; }
inline int cellColumn(int c) { return (c - 1) * 15 + 5; }

// A line of the genre box or menu: bars at columns 54 and 77, the text
// (UTF-8) from column 56.
inline std::string boxLine(const std::string& text) {
  std::string sj = sjis::fromUtf8(text);
  return "| " + text + std::string(21 - sjis::columns(sj), ' ') + "|";
}

constexpr const char* kBanner = "VEXC  v1.05";
constexpr const char* kHighlight = "1;46";
inline const std::string kEsc = "\x1b";
inline const std::string kEnter = "\r";
inline const std::string kF5 = "\x1bW";
inline const std::string kRight = "\x1bM";
inline const std::string kLeft = "\x1bK";
inline const std::string kUp = "\x1bH";
inline const std::string kDown = "\x1bP";

}  // namespace kesimo::testing

namespace kesimo::testing {

inline std::pair<int, int> ChooserRun::highlighted(const ConsoleScreen& screen) {
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 5; ++c)
      if (screen.attribute(cellRow(r), cellColumn(c)) == kHighlight) return {r, c};
  return {0, 0};
}

inline std::vector<int> ChooserRun::messagesShown() const {
  const std::string texts[] = {
      sjis::fromUtf8("       問題集がありません。     "),
      sjis::fromUtf8("  指定ディレクトリがありません。"),
      sjis::fromUtf8("  ディレクトリの指定が異常です。"),
  };
  std::vector<int> shown;
  std::size_t pos = 0;
  while (true) {
    std::size_t best = std::string::npos;
    int which = 0;
    for (int n = 0; n < 3; ++n) {
      std::size_t at = platform.screen.find("\x1b[13;19H" + texts[n], pos);
      if (at < best) {
        best = at;
        which = n + 1;
      }
    }
    if (best == std::string::npos) return shown;
    shown.push_back(which);
    pos = best + 1;
  }
}

}  // namespace kesimo::testing
