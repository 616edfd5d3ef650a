// The mouse number pad: the button under the pointer, digits by click and
// by key, the keys that move the pointer, the end of the input, and the
// ways to the chooser.
#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

const std::string kPadShown = sj("ＯＫ　　　");

struct PadWorld : QuestionWorld {
  PadWorld() {
    useMouse(16);
    writeQuestions(fileOf(plainRecords(1, 25)));
  }

  // The button drawn lit last: its label in bright yellow back on row 23.
  int litButton() {
    const std::string s = screen();
    const std::string lit = esc("[1;43m");
    int found = -1;
    std::size_t best = 0;
    for (int k = 0; k <= 11; ++k) {
      std::size_t pos = s.rfind(at(23, 18 + 4 * k) + lit);
      if (pos != std::string::npos && (found < 0 || pos > best)) {
        found = k;
        best = pos;
      }
    }
    return found;
  }
  // Every button that was lit at some time.
  std::vector<int> everLit() {
    const std::string s = screen();
    std::vector<int> lit;
    for (int k = 0; k <= 11; ++k)
      if (s.find(at(23, 18 + 4 * k) + esc("[1;43m")) != std::string::npos) lit.push_back(k);
    return lit;
  }
  // The digits as last written on row 24.
  std::string digitsShown() {
    const std::string s = screen();
    const std::string mark = at(24, 2) + esc("[1;36m");
    std::size_t pos = s.rfind(mark);
    if (pos == std::string::npos) return "";
    pos += mark.size();
    return sjis::toUtf8(s.substr(pos, s.find('\x1b', pos) - pos));
  }
};

struct NumberPadTest : ::testing::Test, PadWorld {};

TEST_F(NumberPadTest, ScreenAndCleanUp) {
  platform.when(kPadShown, "\x1b");
  EXPECT_EQ(game.numberPadInput(), 0);
  ConsoleScreen model = seen();
  EXPECT_EQ(model.row(23), "");
  EXPECT_EQ(model.row(24), "");
  const std::string s = screen();
  EXPECT_EQ(s.substr(0, s.find(esc("[0m"), s.find(esc("[33m"))) + 4),
            at(23, 2) + coloured("1;37", sj("◆マウス入力")) +
                coloured("33", sj("　　０  １  ２  ３  ４  ５  ６  ７  ８  ９  ←  ＯＫ　　　")));
  EXPECT_NE(s.find(at(23, 2) + std::string(65, ' ') + at(24, 2) + repeat(sj("　"), 8)), std::string::npos);
}

TEST_F(NumberPadTest, ButtonUnderThePointer) {
  const std::pair<int, int> cases[] = {{100, 0}, {159, 0}, {160, 1}, {200, 2}, {479, 10},
                                       {480, 11}, {1000, 11}, {0, 0}, {-40, 0}};
  for (const auto& [x, button] : cases) {
    SCOPED_TRACE(x);
    PadWorld w;
    w.platform.afterPoll = [&w, x = x] { w.console.input.mouseSetPosition(w.console.input.mouseY(), x); };
    w.platform.when(kPadShown, "\x1b");
    EXPECT_EQ(w.game.numberPadInput(), 0);
    EXPECT_EQ(w.litButton(), button);
  }
}

TEST_F(NumberPadTest, Keys) {
  struct Case {
    const char* keys;
    int number;
    const char* shown;  // the digits on row 24 when the pad ended
  };
  const Case cases[] = {
      {"123456", 123456, "１２３４５６"},   // the sixth digit ends the input
      {"9999999", 999999, "９９９９９９"},
      {"12\x1b", 0, "１２"},                 // Esc, whatever was entered
      {"007\r", 7, "００７"},                // typed digits move the pointer to "ＯＫ"
      {"3\r", 3, "３"},
      {"12\b\x1b", 0, "１"},                 // Backspace deletes the last digit
      {"12\b\r\x1b", 0, ""},                // ... and moves to "←", which Enter presses
      {"\b\x1b", 0, ""},                     // nothing to delete: the row is written again
      {"12345\b67", 123467, "１２３４６７"},    // a deleted digit no longer counts
      {"\r\r\x1b", 0, "００"},               // Enter presses the selected button, "０"
      {"\x1c\x1c\x1c\r\x1b", 0, "３"},        // cursor right moves one button on
      {"\x1c\x1c\x1d\r\x1b", 0, "１"},        // cursor left one back
      {"\t\x1b", 0, ""},                     // with questions off, Tab is just a key
      {"ab\x1b", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PadWorld w;
    w.game.setQuestionsEnabled(false);
    w.platform.when(kPadShown, c.keys);
    EXPECT_EQ(w.game.numberPadInput(), c.number);
    EXPECT_EQ(w.digitsShown(), c.shown);
  }
}

TEST_F(NumberPadTest, FullWidthDigitKeys) {
  platform.when(kPadShown, sj("４２") + "\r");
  EXPECT_EQ(game.numberPadInput(), 42);
}

TEST_F(NumberPadTest, TypedDigitLightsOkNotItsButton) {
  platform.when(kPadShown, "3");
  platform.send("\r");
  EXPECT_EQ(game.numberPadInput(), 3);
  EXPECT_EQ(everLit(), (std::vector<int>{0, 11}));
}

TEST_F(NumberPadTest, CursorKeysStopAtTheEnds) {
  platform.when(kPadShown, "\x1d");
  platform.send("\x1b");
  game.numberPadInput();
  EXPECT_EQ(console.input.mouseX(), 96);
  EXPECT_EQ(litButton(), 0);

  PadWorld w;
  w.platform.when(kPadShown, std::string(12, '\x1c'));
  w.platform.send("\x1b");
  w.game.numberPadInput();
  EXPECT_EQ(w.console.input.mouseX(), 512);
  EXPECT_EQ(w.litButton(), 11);
}

TEST_F(NumberPadTest, Clicks) {
  auto clickButton = [this](int column) {
    platform.send(ScriptedPlatform::motion(column, 23));
    platform.send(ScriptedPlatform::press(column, 23));
    platform.send(ScriptedPlatform::release(column, 23));
  };
  platform.when(kPadShown, "");
  clickButton(22);  // "１"
  clickButton(29);  // "３"
  clickButton(59);  // "←"
  clickButton(50);  // "８"
  clickButton(10);  // left of the pad: "０"
  clickButton(64);  // "ＯＫ"
  EXPECT_EQ(game.numberPadInput(), 180);
}

// Terminal multiplexers and touch screens send a press without a motion
// report before it: the press's own cell is the button pressed.
TEST_F(NumberPadTest, ClicksWithoutMotionPressTheirOwnCell) {
  platform.when(kPadShown, "");
  for (int column : {22, 26, 10, 59, 50, 34, 64}) platform.send(ScriptedPlatform::click(column, 23));
  EXPECT_EQ(game.numberPadInput(), 1284);  // "１" "２" "０" "←" "８" "４" "ＯＫ"
  EXPECT_EQ(digitsShown(), "１２８４");
}

// A real pointer (a terminal's, a finger's) acts on the pad only on its own
// rows: a click elsewhere on the screen neither presses nor lights a button.
// Where only the pointer's movements count, every row belongs to the pad.
TEST_F(NumberPadTest, ARealPointerActsOnlyOnThePadsRows) {
  struct Case {
    bool real;
    int rowHeight;
    std::vector<std::pair<int, int>> clicks;  // (column, row)
    int number;
    const char* shown;
    std::vector<int> lit;  // every button lit at some time
  };
  const Case cases[] = {
      {true, 16, {{38, 23}, {63, 4}, {38, 15}, {22, 24}, {63, 23}}, 51, "５１", {0, 1, 5, 11}},
      {true, 19, {{38, 23}, {63, 4}, {38, 24}, {63, 23}}, 55, "５５", {0, 5, 11}},
      {true, 16, {{38, 1}, {42, 22}, {46, 25}, {63, 23}}, 0, "", {0, 11}},
      {false, 16, {{38, 23}, {38, 15}, {63, 4}}, 55, "５５", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "real " << c.real << ", row height " << c.rowHeight);
    PadWorld w;
    w.useMouse(c.rowHeight);
    w.platform.pointerReal = c.real;
    w.platform.when(kPadShown, "");
    for (const auto& [column, row] : c.clicks) w.platform.send(ScriptedPlatform::click(column, row));
    EXPECT_EQ(w.game.numberPadInput(), c.number);
    EXPECT_EQ(w.digitsShown(), c.shown);
    if (c.real) {
      EXPECT_EQ(w.everLit(), c.lit);
    }
  }
}

TEST_F(NumberPadTest, KeysTypedDuringAClickCountAfterIt) {
  platform.when(kPadShown, ScriptedPlatform::motion(22, 23));
  platform.send(ScriptedPlatform::press(22, 23) + "23");
  platform.send(ScriptedPlatform::release(22, 23));
  platform.send("\r");
  EXPECT_EQ(game.numberPadInput(), 123);
}

TEST_F(NumberPadTest, InputEndingWhileTheButtonIsHeldEndsTheProgram) {
  platform.endWhenDone = true;
  platform.when(kPadShown, ScriptedPlatform::motion(22, 23));
  platform.send(ScriptedPlatform::press(22, 23) + "12");
  EXPECT_THROW(game.numberPadInput(), ProgramExit);
}

TEST_F(NumberPadTest, OkWithoutDigits) {
  platform.when(kPadShown, ScriptedPlatform::motion(70, 23));
  platform.send(ScriptedPlatform::press(70, 23));
  EXPECT_EQ(game.numberPadInput(), 0);
  EXPECT_EQ(digitsShown(), "");
}

// The chooser: by Tab or by the right button held about 1.5 seconds, only
// while questions are on.
TEST_F(NumberPadTest, ChooserFromThePad) {
  struct Case {
    const char* name;
    bool questions;
    bool tab;        // otherwise the right button
    int holdPolls;   // how long the right button stays down
    bool launched;
  };
  const Case cases[] = {
      {"Tab", true, true, 0, true},
      {"Tab with questions off", false, true, 0, false},
      {"long right press", true, false, 0, true},
      {"long right press with questions off", false, false, 400, false},
      {"short right press", true, false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadWorld w;
    w.game.setQuestionsEnabled(c.questions);
    bool releasedFirst = false;
    w.platform.onRunProgram = [&](const std::vector<std::string>&) {
      releasedFirst = w.console.input.mouseButtons() == 0;
      return 0;
    };
    if (c.tab) {
      w.platform.when(kPadShown, "\t");
      w.platform.send("\x1b");
    } else {
      w.platform.when(kPadShown, ScriptedPlatform::press(40, 23, 2));
      if (c.launched) {
        // Let go only once the chooser is about to start.
        w.platform.when("\x1b[2J", ScriptedPlatform::release(40, 23, 2));
      } else {
        w.platform.idlePolls = c.holdPolls;
        w.platform.send(ScriptedPlatform::release(40, 23, 2));
        w.platform.send("\x1b");
      }
    }
    bool restarted = false;
    try {
      EXPECT_EQ(w.game.numberPadInput(), 0);
    } catch (const RestartGame&) {
      restarted = true;
    }
    EXPECT_EQ(restarted, c.launched);
    EXPECT_EQ(w.platform.programsRun.size(), c.launched ? 1u : 0u);
    if (c.launched) {
      EXPECT_EQ(w.platform.programsRun[0], (std::vector<std::string>{"VEXC.COM", "/M", "/L350"}));
      EXPECT_TRUE(releasedFirst);
    }
  }
}

}  // namespace
}  // namespace kesimo::testing
