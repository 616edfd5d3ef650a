// Which escape sequences reach the terminal: the console's own commands with
// plain decimal parameters, and nothing that would switch the terminal into
// another mode, whatever bytes a collection or settings file puts on the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/output_converter.h"

namespace kesimo {
namespace {

std::string convertAll(std::string_view bytes, bool consoleColours = false) {
  OutputConverter c;
  c.setConsoleColours(consoleColours);
  std::string out = c.convert(bytes);
  return out + c.finish();
}

struct Case {
  const char* what;
  std::string input;
  std::string output;
};

TEST(ConverterSequences, OnlyPlainConsoleCommandsPass) {
  const Case cases[] = {
      {"cursor placement", "\x1b[23;5HA", "\x1b[23;5HA"},
      {"colours", "\x1b[1;33;7mA\x1b[0m", "\x1b[1;33;7mA\x1b[0m"},
      {"cursor save and restore", "\x1b[sA\x1b[u", "\x1b[sA\x1b[u"},
      {"clear also homes the cursor", "\x1b[2J", "\x1b[2J\x1b[H"},
      {"keyboard protocol switch", "A\x1b[>1uB", "AB"},
      {"key modifier reports", "A\x1b[>4;2mB", "AB"},
      {"private colour form", "A\x1b[?1mB", "AB"},
      {"equals marker", "A\x1b[=5uB", "AB"},
      {"intermediate byte", "A\x1b[1 AB", "AB"},
      {"mouse reports on", "A\x1b[?1003hB", "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertAll(c.input), c.output) << c.what;
  }
}

// With the console's colours the default attributes are light grey on black
// on any terminal theme; everything else passes as before.
TEST(ConverterConsoleColours, ResetsBecomeGreyOnBlack) {
  // Each output comes after the leading ESC [0;37;40m.
  const Case cases[] = {
      {"plain reset", "\x1b[0mA", "\x1b[0;37;40mA"},
      {"empty reset", "\x1b[mA", "\x1b[0;37;40mA"},
      {"reset among others", "\x1b[0;1;33mA", "\x1b[0;37;40;1;33mA"},
      {"empty parameter is a reset", "\x1b[1;;44mA", "\x1b[1;0;37;40;44mA"},
      {"written with leading zeros", "\x1b[00mA", "\x1b[0;37;40mA"},
      {"default foreground and background", "\x1b[39;49mA", "\x1b[37;40mA"},
      {"colours unchanged", "\x1b[1;33;7mA", "\x1b[1;33;7mA"},
      {"bright white text", "\x1b[1;37mA\x1b[0m", "\x1b[1;37mA\x1b[0;37;40m"},
      {"other commands unchanged", "\x1b[2J\x1b[K\x1b[3;5H", "\x1b[2J\x1b[H\x1b[K\x1b[3;5H"},
      {"no console command still dropped", "A\x1b[?1mB", "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertAll(c.input, true), "\x1b[0;37;40m" + c.output) << c.what;
  }
}

// With the terminal's own colours, the console's white text is drawn in the
// terminal's default foreground, so it shows on a light theme; every other
// colour stays.
TEST(ConverterTerminalColours, WhiteIsTheTerminalsForeground) {
  const Case cases[] = {
      {"bright white text", "\x1b[1;37mA\x1b[0m", "\x1b[1;39mA\x1b[0m"},
      {"white text", "\x1b[37mA", "\x1b[39mA"},
      {"bright white by its own number", "\x1b[97mA", "\x1b[39mA"},
      {"white background stays", "\x1b[47mA", "\x1b[47mA"},
      {"other colours stay", "\x1b[1;33;7mA\x1b[36m", "\x1b[1;33;7mA\x1b[36m"},
      {"an extended colour's numbers stay", "\x1b[38;5;37mA\x1b[48;2;37;97;0;37m",
       "\x1b[38;5;37mA\x1b[48;2;37;97;0;39m"},
      {"... in every form", "\x1b[38;2;97;37;37;37;48;5;97mA\x1b[48;5;37;38;2;0;0;97;97m",
       "\x1b[38;2;97;37;37;39;48;5;97mA\x1b[48;5;37;38;2;0;0;97;39m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertAll(c.input), c.output) << c.what;
  }
}

TEST(ConverterConsoleColours, DefaultAttributesComeFirstOnce) {
  OutputConverter converter;
  converter.setConsoleColours(true);
  EXPECT_EQ(converter.convert("A"), "\x1b[0;37;40mA");
  EXPECT_EQ(converter.convert("B"), "B");
  EXPECT_EQ(converter.defaultAttributes(), "\x1b[0;37;40m");
  // The terminal's own colours: nothing is added or changed.
  OutputConverter plain;
  EXPECT_EQ(plain.convert("\x1b[0mA\x1b[m\x1b[39m"), "\x1b[0mA\x1b[m\x1b[39m");
  EXPECT_EQ(plain.defaultAttributes(), "\x1b[0m");
}

// The lowest row in use, followed through text, line feeds and cursor
// commands, for leaving the cursor below it.
TEST(ConverterUsedRows, FollowsTheScreen) {
  struct Case {
    const char* what;
    std::string bytes;
    int used;
  };
  const Case cases[] = {
      {"nothing written", "", 0},
      {"cursor moved only", "\x1b[12;5H", 0},
      {"text at a place", "\x1b[12;5HA", 12},
      {"lines of text", "A\r\nB\r\nC", 3},
      {"line feeds without text", "A\r\n\r\n\r\n", 1},
      {"a full line wraps on the next character", std::string(80, 'x') + "y", 2},
      {"a full line alone does not", std::string(80, 'x'), 1},
      {"double-byte text", "\x1b[20;1H\x82\xa0", 20},
      {"cleared", "\x1b[20;1HA\x1b[2J", 0},
      {"cleared, then written", "\x1b[20;1HA\x1b[2JB", 1},
      {"up and down", "\x1b[5;1H\x1b[2A" "A\x1b[10B" "B", 13},
      {"erased below", "\x1b[20;1HA\x1b[10;1H\x1b[J", 10},
      {"saved and restored", "\x1b[3;1H\x1b[s\x1b[22;1H\x1b[uA", 3},
      {"line feeds stop at the last row", std::string(40, '\n') + "A", 25},
      {"a position past the screen", "\x1b[99;99HA", 25},
      // Tab stops every eight columns, the last one at column 80.
      {"a tab goes on to the next tab stop", "\t" + std::string(72, 'x') + "y", 2},
      {"a tab from a tab stop", "\x1b[1;9H\t" + std::string(64, 'x') + "y", 2},
      {"a tab short of a tab stop", "\x1b[1;8H\t" + std::string(72, 'x'), 1},
      {"a tab stops at the last column", "\x1b[1;75H\tyz", 2},
  };
  for (const Case& c : cases) {
    OutputConverter converter;
    converter.convert(c.bytes);
    EXPECT_EQ(converter.usedRows(), c.used) << c.what;
  }
  // Whether the screen was cleared and is still empty.
  for (const auto& [bytes, cleared] : {std::pair{"", false}, {"A\x1b[2J", true}, {"\x1b[2JA", false},
                                        {"\x1b[2J\x1b[5;5H", true}, {"\x1b[2J\r\n", true}}) {
    OutputConverter converter;
    converter.convert(bytes);
    EXPECT_EQ(converter.clearedLast(), cleared) << bytes;
  }
}

}  // namespace
}  // namespace kesimo
