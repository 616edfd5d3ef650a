/*
 * Checks the exact bytes a Terminal sends for cursor moves, text and colours, and the helpers that
 * turn numbers, command-line words and the MDELAY setting into values. Output tests go through the
 * fixture's written(), and bytes pile up in the scripted platform until a test clears them. The
 * parsing tests mostly call free or static functions with tables of input. The delay tests set
 * MDELAY first and then build a Terminal.
 */
#include "dos/terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "dos/console.h"
#include "tests/support/scripted_platform.h"

namespace kesimo {
namespace {

using testing::ScriptedPlatform;

struct TerminalTest : ::testing::Test {
  ScriptedPlatform platform;
  Terminal term{platform, ""};
  // Flushes first so that pending writes reach the platform, then returns a copy of everything
  // since platform.screen was last cleared.
  std::string written() {
    term.flush();
    return platform.screen;
  }
};

TEST_F(TerminalTest, CursorAndSimpleWrites) {
  term.moveCursor(23, 5);
  EXPECT_EQ(written(), "\x1b[23;5H");
  platform.screen.clear();
  // A two-byte code goes out high byte first, as 82 4F, while 13 goes out as the single byte CR.
  // writeSpaces(0) adds nothing, so just two blanks follow.
  term.writeChar(0x824F);
  term.writeChar(13);
  term.writeSpaces(0);
  term.writeSpaces(2);
  term.newLine();
  term.beep();
  term.clearScreen();
  EXPECT_EQ(written(), std::string("\x82\x4f\r  \r\n\a\x1b[2J"));
}

TEST_F(TerminalTest, ColourTable) {
  struct Case {
    Colour colour;
    const char* background;
    const char* reverse;
  };
  // With background colours on, a Back colour is sent as 40 plus its number; with them off, as 30
  // plus the number and reverse video, so YellowBack is 43 or 33;7. The other colours come out the
  // same either way.
  const Case cases[] = {
      {Colour::Red, "[31m", "[31m"},          {Colour::Cyan, "[36m", "[36m"},
      {Colour::BlueBack, "[44m", "[34;7m"},   {Colour::MagentaBack, "[45m", "[35;7m"},
      {Colour::YellowBack, "[43m", "[33;7m"}, {Colour::BrightWhite, "[1;37m", "[1;37m"},
      {Colour::BrightMagenta, "[1;35m", "[1;35m"}, {Colour::BrightRedBack, "[1;41m", "[1;31;7m"},
      {Colour::BrightGreenBack, "[1;42m", "[1;32;7m"}, {Colour::BrightYellowBack, "[1;43m", "[1;33;7m"},
      {Colour::BrightCyanBack, "[1;46m", "[1;36;7m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Terminal::colourSequence(c.colour, true), std::string("\x1b") + c.background);
    EXPECT_EQ(Terminal::colourSequence(c.colour, false), std::string("\x1b") + c.reverse);
  }
  term.setBackgroundColours(true);
  term.writeColoured("abc", Colour::YellowBack);
  term.setBackgroundColours(false);
  term.writeColoured("abc", Colour::YellowBack);
  term.writeReverse("x");
  EXPECT_EQ(written(), "\x1b[43mabc\x1b[0m\x1b[33;7mabc\x1b[0m\x1b[7mx\x1b[0m");
}

TEST_F(TerminalTest, NumbersToText) {
  EXPECT_EQ(numberToText(0), "0");
  EXPECT_EQ(numberToText(-45), "-45");
  // The magnitude 2147483648 does not fit in a signed 32-bit number, so simply negating the value
  // would overflow.
  EXPECT_EQ(numberToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(numberToText(10, Digits::FullWidth), "\x82\x50\x82\x4f");
  EXPECT_EQ(numberToText(-7, Digits::FullWidth), "\x81\x7c\x82\x56");
}

TEST(StringToNumber, Cases) {
  struct Case {
    std::string text;
    std::int32_t value;
    bool ok;
  };
  // A refusal gives value 0 beside ok false. By default the arithmetic wraps: 4294967297 is 2^32 +
  // 1 and gives 1.
  const Case cases[] = {
      {"123", 123, true},
      {"\x82\x50\x82\x51\x82\x52", 123, true},  // full-width 123
      {"-5", -5, true},
      {"\x81\x7c" "5", -5, true},               // full-width minus
      {"\x82\x4f\x82\x56", 7, true},            // full-width 0 7
      {"1\x82\x51", 12, true},                  // mixed widths
      {"", 0, false},
      {"-", 0, false},
      {"12a", 0, false},
      {" 1", 0, false},
      {"7 ", 0, false},
      {"+2", 0, false},
      {"--2", 0, false},
      {"4294967297", 1, true},  // wraps as 32-bit arithmetic
  };
  for (const Case& c : cases) {
    NumberResult r = stringToNumber(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
}

// A setting beyond 32 bits is refused rather than read as its low bits.
TEST(StringToNumber, OverflowRefused) {
  // 4294967646 is 2^32 + 350 and would pass as 350 if it wrapped. 18446744073709551617 is 2^64 + 1
  // and would become 1 even in 64-bit arithmetic, so a range check on a wrapped total is not
  // enough. Leading zeros do not count towards the limit.
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0000000000002147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},
      {"4294967646", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"\x82\x52\x82\x53\x82\x58\x82\x54\x82\x58\x82\x56\x82\x56\x82\x58\x82\x56\x82\x57", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    NumberResult r = stringToNumber(text, Overflow::Refused);
    EXPECT_EQ(r.ok, value.has_value()) << text;
    EXPECT_EQ(r.value, value.value_or(0)) << text;
  }
}

TEST(NextToken, SeparatorsAndWords) {
  ScriptedPlatform platform;
  Terminal term(platform, "  /M,/f  /L350");
  EXPECT_EQ(term.nextToken(), "/M");
  EXPECT_EQ(term.nextToken(), "/f");
  EXPECT_EQ(term.nextToken(), "/L350");
  EXPECT_EQ(term.nextToken(), "");
  // Full-width blank, ideographic comma and half-width comma separate too;
  // a double-byte character whose trail byte looks like a comma does not.
  std::string text = "\x81\x40" "a\x81\x41" "b\xa4" "c\x81\x43" "\x83\x2c" "d";
  // takeToken() removes what it returns from text, so these calls walk through it from left to
  // right.
  EXPECT_EQ(takeToken(text), "a");
  EXPECT_EQ(takeToken(text), "b");
  EXPECT_EQ(takeToken(text), "c");
  EXPECT_EQ(takeToken(text), "\x83\x2c" "d");
}

TEST(ProgramFrame, TickLengthsFromMdelay) {
  // Accepted values are 1 to 100000. 4294967796 is 2^32 + 500, which would look valid after
  // wrapping.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"1", 1}, {"532", 532}, {"100000", 100000}, {"１００", 100},
      {"0", std::nullopt}, {"-1", std::nullopt}, {"100001", std::nullopt}, {"999999999", std::nullopt},
      {"99999999999", std::nullopt}, {"abc", std::nullopt}, {"5 ", std::nullopt}, {"", std::nullopt},
      {"18446744073709551617", std::nullopt}, {"4294967297", std::nullopt}, {"4294967796", std::nullopt},
  };
  for (const auto& [value, ticks] : cases) {
    EXPECT_EQ(Terminal::delayTickSetting(sjis::fromUtf8(value)), ticks) << value;
  }
}

TEST(ProgramFrame, DelayAndFatalError) {
  ScriptedPlatform platform;
  platform.env["MDELAY"] = "100";
  Terminal term(platform, "");
  EXPECT_EQ(term.delayLoopCount(), 100);
  std::int64_t before = platform.now;
  // Five ticks of 100 move the scripted clock on by 500; the negative count below moves it by
  // nothing.
  term.delayTicks(5);
  EXPECT_EQ(platform.now - before, 500);
  term.delayTicks(-3);
  EXPECT_EQ(platform.now - before, 500);
  platform.env["MDELAY"] = "0";
  Terminal other(platform, "");
  EXPECT_EQ(other.delayLoopCount(), 532);
  platform.env["MDELAY"] = "999999999";
  Terminal slow(platform, "");
  EXPECT_EQ(slow.delayLoopCount(), 532);
  // fatalError() leaves by throwing ProgramExit, so reaching FAIL() means it returned. The screen
  // is compared without a flush here, so the message must have gone out before the throw.
  try {
    term.fatalError("boom");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(platform.screen, "boom\r\n\a");
}

}  // namespace
}  // namespace kesimo
