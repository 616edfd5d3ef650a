// Helpers for the question tests: a game on a scripted console in a folder
// of its own, question collections built from lines, the messages of the
// loader's box, and a small model of the screen that tells what a player
// would see and whether anything was drawn where it does not belong.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"
#include "game/game.h"
#include "tests/support/console_screen.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide_digits.h"

namespace kesimo::testing {

// The folder a question test's game runs in.
class QuestionDir : public TempDir {
 public:
  QuestionDir() : TempDir("kesimo-questions") {}
};

// A scripted console that can also place the mouse pointer at an exact
// pixel, the way a mouse driver reports it (terminal reports only give the
// middle of a cell).
class PointerPlatform : public ScriptedPlatform {
 public:
  std::function<void()> afterPoll;
  InputEvent nextInput(int waitMilliseconds) override {
    InputEvent e = ScriptedPlatform::nextInput(waitMilliseconds);
    if (afterPoll) afterPoll();
    return e;
  }
};

inline std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }
inline std::string esc(std::string_view sequence) { return "\x1b" + std::string(sequence); }
inline std::string at(int row, int column) {
  return esc("[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}
inline std::string coloured(std::string_view sgr, std::string_view text) {
  return esc("[" + std::string(sgr) + "m") + std::string(text) + esc("[0m");
}
inline std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}


// The lines of a record, in Shift-JIS.
inline std::vector<std::string> record(std::string_view question, std::string_view c1, std::string_view c2,
                                       std::string_view c3, std::string_view answer) {
  return {sj(question), sj(c1), sj(c2), sj(c3), sj(answer)};
}

// Records from..to of a plain collection; record q has the answer (q % 3) + 1.
inline std::vector<std::string> plainRecords(int from, int to) {
  std::vector<std::string> lines;
  for (int q = from; q <= to; ++q) {
    std::string n = std::to_string(q);
    for (auto& line : record("もんだい" + n, "こたえ" + n + "の1", "こたえ" + n + "の2", "こたえ" + n + "の3",
                             std::to_string(q % 3 + 1))) {
      lines.push_back(line);
    }
  }
  return lines;
}
inline int plainAnswer(int q) { return q % 3 + 1; }

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lines joined with CR LF; the last line gets one too unless told otherwise.
inline std::string fileOf(const std::vector<std::string>& lines, bool lastLineEnd = true) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || lastLineEnd) out += "\r\n";
  }
  return out;
}

// The loader's messages, by code.
inline std::string loadMessage(int code) {
  switch (code) {
    case 1: return sj("    問題集の問題が足りません。  ");
    case 2: return sj("問題集の答が数字ではありません。");
    case 3: return sj("  問題集の答の数字が範囲外です。");
    case 4: return sj(" 問題ﾌｧｲﾙ\"VEX.DAT\"がありません。");
    case 5: return sj("    問題集の一行が長すぎます。  ");
    default: return {};
  }
}

// The texts shown in the message box (at row 13, column 19), in order.
inline std::vector<std::string> boxMessages(const std::string& screen) {
  std::vector<std::string> found;
  const std::string mark = at(13, 19);
  for (std::size_t pos = screen.find(mark); pos != std::string::npos; pos = screen.find(mark, pos + 1)) {
    std::size_t start = pos + mark.size();
    std::size_t end = screen.find_first_of("\x1b\a", start);
    found.push_back(screen.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return found;
}

inline std::vector<std::string> messagesOf(std::initializer_list<int> codes) {
  std::vector<std::string> out;
  for (int code : codes) out.push_back(loadMessage(code));
  return out;
}


// A game on a scripted console, in its own folder, with the question store
// in use and pauses that take fake time only. The script does not end the
// input when it is used up, so several scripts can be played in a row.
struct QuestionWorld {
  QuestionDir dir;
  PointerPlatform platform;
  Console console{platform, "/L350", dir.path().string()};
  Game game{console};

  QuestionWorld() {
    game.setQuestionsEnabled(true);
    game.pauses().setDelayCalibration(350);
    console.terminal.setBackgroundColours(true);
    platform.endWhenDone = false;
  }

  void writeQuestions(std::string_view bytes) { dir.write("VEX.DAT", bytes); }

  std::string screen() {
    console.terminal.flush();
    return platform.screen;
  }
  void clearScreen() {
    console.terminal.flush();
    platform.screen.clear();
  }
  ConsoleScreen seen() { return ConsoleScreen(screen()); }

  // Fills question q of the store.
  void setQuestion(int q, std::string_view question, std::string_view c1, std::string_view c2, std::string_view c3,
                   int answer) {
    game.questions().setQuestion(q, sj(question), sj(c1), sj(c2), sj(c3), answer);
  }

  void useMouse(int rowHeight) {
    // "/M" gives rows of 16 pixels, "/T" of 19.
    game.applyOptions(ProgramOptions::parse(rowHeight == 16 ? "/M" : "/T", kGameOptionLetters));
    ASSERT_EQ(game.rowHeight(), rowHeight);
  }
};

struct QuestionsTest : ::testing::Test, QuestionWorld {};

}  // namespace kesimo::testing
