/*
 * Feeds scripted keyboard and mouse bytes to Input and checks the key codes, edited lines, echo,
 * mouse state and poll timeouts that come out. Bytes queued with send on the platform are read by
 * Input through the Terminal, and the echo travels back through the Terminal to the platform's
 * screen, so a test flushes the terminal before it compares the screen. The end of the program
 * shows up as a ProgramExit exception carrying the exit code.
 */
#include "dos/input.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/scripted_platform.h"

namespace kesimo {
namespace {

using testing::ScriptedPlatform;

// Declaration order matters: term is built on platform and in on term, and members are constructed
// from top to bottom.
struct InputTest : ::testing::Test {
  ScriptedPlatform platform;
  Terminal term{platform, ""};
  Input in{term};
  // With endWhenDone off, running out of scripted bytes does not end the program, so a test may
  // poll or read past its last key.
  InputTest() {
    platform.idlePolls = 0;
    platform.endWhenDone = false;
  }
  // translateKey works on the key that readKey has just fetched and may take one more key, so the
  // result is picked up from lastKey.
  KeyCode translated() {
    in.readKey();
    in.translateKey();
    return in.lastKey();
  }
  std::string line(int width) {
    std::string text = in.readLine(width);
    term.flush();
    return text;
  }
};

// A poll waits without a timeout only when the same poll comes round again
// with nothing but polls since: a loop that only polls.
TEST_F(InputTest, OnlyALoopThatOnlyPollsWaitsWithoutATimeout) {
  struct Case {
    const char* name;
    std::function<void(Input&, Terminal&)> polls;
    // Expected timeouts in the order of the polls; -1 means waiting without one.
    std::vector<int> waits;
  };
  // Three rounds of a loop of one poll and something else done after it.
  auto pollThenDo = [](void (*something)(Terminal&)) {
    // something is captured by value because the returned lambda runs after pollThenDo has
    // returned.
    return [something](Input& in, Terminal& term) {
      for (int i = 0; i < 3; ++i) {
        in.keyAvailable();
        something(term);
      }
    };
  };
  const Case cases[] = {
      {"a loop of one poll", [](Input& in, Terminal&) { for (int i = 0; i < 3; ++i) in.keyAvailable(); },
       {25, -1, -1}},
      {"different polls one after the other",
       [](Input& in, Terminal&) {
         // These stay three separate calls: folded into a loop they would become the same poll
         // coming round again, as in the first case.
         in.keyAvailable();
         in.keyAvailable();
         in.keyAvailable();
       },
       {25, 25, 25}},
      {"output between the polls", pollThenDo([](Terminal& term) { term.writeText("x"); }), {25, 25, 25}},
      {"the clock between the polls", pollThenDo([](Terminal& term) { term.getTime(); }), {25, 25, 25}},
      {"a pause between the polls", pollThenDo([](Terminal& term) { term.delayTicks(1); }), {25, 25, 25}},
      {"a loop of a key poll and mouse reads",
       [](Input& in, Terminal&) {
         // The first round waits 25 on the key poll and 0 on both mouse reads. In the second round
         // all three come round again with only polls between, so all give -1.
         for (int i = 0; i < 2; ++i) {
           in.keyAvailable();
           in.mouseLeftDown();
           in.mouseRightDown();
         }
       },
       {25, 0, 0, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh platform, terminal and input per case keep earlier polls and recorded waits from
    // leaking into the next one.
    ScriptedPlatform p;
    p.endWhenDone = false;
    p.recordWaits = true;
    Terminal t{p, ""};
    Input input{t};
    // Needed for the case that reads the mouse, since a mouse read without it is fatal.
    input.mouseInit();
    c.polls(input, t);
    EXPECT_EQ(p.waits, c.waits);
  }
}

TEST_F(InputTest, KeysAsDelivered) {
  // The explicit length keeps the zero byte, where a plain literal would end. The last two bytes
  // form one key, 0x82 as the high byte and 0x50 as the low one.
  platform.send(std::string("a\x7f\x00\x82\x50", 5));
  EXPECT_EQ(in.readKey(), 'a');
  EXPECT_EQ(in.readKey(), 27);  // DEL is Esc
  EXPECT_EQ(in.readKey(), 27);  // a 0 prefix is Esc
  EXPECT_EQ(in.readKey(), 0x8250);
}

TEST_F(InputTest, EscapePairs) {
  struct Case {
    std::string bytes;
    KeyCode code;
  };
  // An unknown second key, such as X, turns the pair into a plain Esc, yet it is still swallowed.
  const Case cases[] = {
      {"\x1bH", keys::Up},  {"\x1bP", keys::Down}, {"\x1bK", keys::Left}, {"\x1bM", keys::Right},
      {"\x1bS", '1'},       {"\x1bW", '5'},        {"\x1b\x1b", 27},      {"\x1bX", 27},
  };
  for (const Case& c : cases) {
    platform.send(c.bytes + "z");
    EXPECT_EQ(translated(), c.code) << c.bytes;
    EXPECT_EQ(in.readKey(), 'z') << "second key of the pair is consumed: " << c.bytes;
  }
  // A lone Esc stays Esc.
  platform.send("\x1b");
  EXPECT_EQ(translated(), 27);
}

TEST_F(InputTest, CtrlCEndsTheProgram) {
  platform.send("\x03");
  // Caught by hand because EXPECT_THROW would check only the type, not the code. 130 is 128 plus
  // 2, the usual shell code for an end by SIGINT.
  try {
    in.readKey();
    ADD_FAILURE() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 130);
  }
  term.flush();
  EXPECT_EQ(platform.screen, "^C");
}

TEST_F(InputTest, EndOfInputAnswersNoKeyOnceThenEnds) {
  platform.endWhenDone = true;
  EXPECT_FALSE(in.keyAvailable());
  EXPECT_EQ(in.lastKey(), 0);
  EXPECT_THROW(in.keyAvailable(), ProgramExit);
}

TEST_F(InputTest, ReadLineEditing) {
  struct Case {
    std::string keys;
    // Counted in columns, and a double-byte character takes two: three of them fill a width of 6
    // and the fourth is dropped without echo.
    int width;
    std::string text;
    // Erasing goes column by column as "\b \b", so a double-byte character needs it twice.
    std::string echo;
  };
  // Some literals are split because a hex escape takes in all hex digits after it: "\x18" joined
  // to "5" would be read as one number.
  const Case cases[] = {
      {"12\r", 6, "12", "12\r\n"},
      {"1234567\r", 6, "123456", "123456\r\n"},
      {"\x82\x50\x82\x51\x82\x52\x82\x53\r", 6, "\x82\x50\x82\x51\x82\x52", "\x82\x50\x82\x51\x82\x52\r\n"},
      {"12345\x82\x50\r", 6, "12345", "12345\r\n"},  // a double-byte char needing columns 6 and 7
      {"12\b3\r", 6, "13", "12\b \b3\r\n"},
      {"\x82\x50\b\r", 6, "", "\x82\x50\b \b\b \b\r\n"},
      {"12\x18" "5\r", 6, "5", "12\b \b\b \b5\r\n"},
      {"1\t\r", 6, "1", "1\r\n"},            // the tab stop does not fit
      {"\tx\r", 8, "        ", "        \r\n"},  // blanks to column 8; x no longer fits
      {"12\x1b", 6, "", "12\b \b\b \b\r\n"},  // lone Esc cancels
      {"1\x1bH2\r", 6, "12", "12\r\n"},       // an escape pair is ignored
      {"1\x03\x01" "2\r", 6, "12", "12\r\n"},
  };
  // Otherwise the case with \x03 would end the program; here it is ignored like \x01.
  in.setBreakChecking(false);
  // One Input serves all cases, so a key left unread by one would show up in the next.
  for (const Case& c : cases) {
    platform.screen.clear();
    platform.send(c.keys);
    EXPECT_EQ(line(c.width), c.text) << c.keys;
    EXPECT_EQ(platform.screen, c.echo) << c.keys;
  }
}

TEST_F(InputTest, PushedBackKeyStartsTheLine) {
  // A pushed-back key comes before the bytes waiting on the platform, so '1' is read ahead of the
  // Enter sent after it.
  in.pushBackKey('1');
  platform.send("\r");
  EXPECT_EQ(line(6), "1");
  EXPECT_EQ(platform.screen, "1\r\n");
  // A double-byte key is pushed back as one code, and keyAvailable reports it with no bytes
  // waiting.
  in.pushBackKey(0x8250);
  EXPECT_TRUE(in.keyAvailable());
  EXPECT_EQ(in.lastKey(), 0x8250);
}

// The exit code when action ends the program, -1 when it returns.
int exitCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST_F(InputTest, ReadLineWidthZeroIsFatal) {
  EXPECT_EQ(exitCodeOf([&] { in.readLine(0); }), 1);
}

TEST_F(InputTest, MouseWithoutInitIsFatal) {
  EXPECT_EQ(exitCodeOf([&] { in.mouseRead(); }), 1);
  term.flush();
  EXPECT_NE(platform.screen.find("\xef\xbd\xa2"), 0u);  // message written
}

TEST_F(InputTest, MouseReportsToPixelsAndButtons) {
  in.mouseInit();
  EXPECT_TRUE(platform.mouseReporting);
  platform.send(ScriptedPlatform::press(13, 17) + ScriptedPlatform::release(13, 17) +
                ScriptedPlatform::press(3, 2, 2) + ScriptedPlatform::press(3, 2, 0));
  // The order of these calls matters. The reports arrive together but are taken step by step, so
  // the first test still sees the left button down although its release is already queued.
  EXPECT_TRUE(in.mouseLeftDown());
  // Reports count cells from 1 and the result is the middle of the cell: column 13 gives 104 - 4 =
  // 100, row 17 gives 272 - 8 = 264.
  EXPECT_EQ(in.mouseX(), 8 * 13 - 4);
  EXPECT_EQ(in.mouseY(), 16 * 17 - 8);
  EXPECT_FALSE(in.mouseLeftDown());  // the release of the same quick click
  EXPECT_TRUE(in.mouseRightDown());
  EXPECT_FALSE(in.mouseLeftDown());  // both held: neither counts
  EXPECT_FALSE(in.mouseRightDown());
  EXPECT_EQ(in.mouseButtons(), 3);
}

TEST_F(InputTest, QuickClickIsSeenByTheTestOfItsOwnButton) {
  in.mouseInit();
  // Press and release arrive together; the program tests the right button
  // first, then the left one: the left test still sees the click.
  platform.send(ScriptedPlatform::click(5, 5));
  EXPECT_FALSE(in.mouseRightDown());
  EXPECT_TRUE(in.mouseLeftDown());
  // A click counts once, so a second test of the same button finds nothing.
  EXPECT_FALSE(in.mouseLeftDown());
  platform.send(ScriptedPlatform::click(5, 5, 2));
  EXPECT_FALSE(in.mouseLeftDown());
  EXPECT_TRUE(in.mouseRightDown());
  EXPECT_FALSE(in.mouseRightDown());
}

TEST_F(InputTest, MouseSetPositionHoldsUntilTheNextReport) {
  in.mouseInit();
  in.setPixelsPerRow(19);
  // The arguments are y first, then x.
  in.mouseSetPosition(368, 144);
  in.mouseRead();
  EXPECT_EQ(in.mouseY(), 368);
  EXPECT_EQ(in.mouseX(), 144);
  platform.send(ScriptedPlatform::motion(1, 1));
  in.mouseRead();
  EXPECT_EQ(in.mouseX(), 4);
  // The row height set above applies: row 1 gives 19 less half of 19 rounded down, which is 10.
  EXPECT_EQ(in.mouseY(), 19 - 9);
  EXPECT_EQ(in.mouseButtons(), 0);
}

TEST_F(InputTest, KeysTypedBetweenMouseReportsAreKept) {
  in.mouseInit();
  // To reach the mouse report, the button test has to read past 'a', which must then still be
  // delivered ahead of 'b'.
  platform.send("a" + ScriptedPlatform::press(1, 1) + "b");
  EXPECT_TRUE(in.mouseLeftDown());
  EXPECT_EQ(in.readKey(), 'a');
  EXPECT_EQ(in.readKey(), 'b');
}

}  // namespace
}  // namespace kesimo
