// The terminal's character set from the locale, and text converted to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_charset.h"

namespace kesimo {
namespace {

TEST(TerminalCharset, ChosenFromTheLocalesCodeset) {
  struct Case {
    const char* codeset;  // as nl_langinfo(CODESET) gives it
    const char* chosen;   // "" for UTF-8
  };
  const Case cases[] = {
      {"UTF-8", ""},           {"utf8", ""},             {"EUC-JP", "EUC-JP"}, {"eucJP", "EUC-JP"},
      {"SHIFT_JIS", "CP932"},  {"SJIS", "CP932"},        {"CP932", "CP932"},   {"WINDOWS-31J", "CP932"},
      {"ANSI_X3.4-1968", ""},  {"ISO-8859-1", ""},       {"KOI8-R", ""},       {"ISO-2022-JP", ""},
      {"", ""},                {"no such set", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalCharset::chooseFor(c.codeset), c.chosen) << c.codeset;
}

TEST(TerminalCharset, TextInTheTerminalsSet) {
  struct Case {
    const char* set;
    std::string utf8;
    std::string out;
  };
  const Case cases[] = {
      {"", "\xe3\x81\x82\xe2\x97\x86 A", "\xe3\x81\x82\xe2\x97\x86 A"},  // UTF-8: as it is
      {"EUC-JP", "\xe3\x81\x82\xe2\x97\x86 A", "\xa4\xa2\xa2\xa1 A"},     // あ◆
      {"CP932", "\xe3\x81\x82\xe2\x97\x86 A", "\x82\xa0\x81\x9f A"},
      // Escape sequences, "\" and "~" stay themselves.
      {"CP932", "\x1b[1;37m\\~\x1b[0m", "\x1b[1;37m\\~\x1b[0m"},
      {"EUC-JP", "\x1b[2J\x1b[H", "\x1b[2J\x1b[H"},
      // Half-width katakana ｱ: one cell in both.
      {"EUC-JP", "\xef\xbd\xb1", "\x8e\xb1"},
      {"CP932", "\xef\xbd\xb1", "\xb1"},
      // Not in the set: the decoration ▚ (one cell) becomes "?", a wide
      // character (한) "〓".
      {"EUC-JP", "a\xe2\x96\x9a" "b", "a?b"},
      {"CP932", "\xed\x95\x9c!", "\x81\xac!"},
      {"EUC-JP", "\xed\x95\x9c!", "\xa2\xae!"},
  };
  for (const Case& c : cases) {
    TerminalCharset charset(c.set);
    EXPECT_EQ(charset.encode(c.utf8), c.out) << c.set << " " << c.utf8;
  }
}

TEST(TerminalCharset, TypedTextToUtf8) {
  struct Case {
    const char* set;
    std::vector<std::string> reads;  // as they arrive
    std::string utf8;
  };
  const Case cases[] = {
      {"", {"\xe3\x81", "\x82"}, "\xe3\x81\x82"},                              // UTF-8: as it is
      {"EUC-JP", {"\xa3\xb1\xa3\xb2\r"}, "\xef\xbc\x91\xef\xbc\x92\r"},        // １２ Enter
      {"EUC-JP", {"\xa3", "\xb1", "\x1b[A"}, "\xef\xbc\x91\x1b[A"},           // split; a key's sequence
      {"CP932", {"\x82\xa0", "\x82", "\xa2"}, "\xe3\x81\x82\xe3\x81\x84"},     // あい
      {"CP932", {"\xb1" "a"}, "\xef\xbd\xb1" "a"},                             // ｱ
      {"EUC-JP", {"\xff" "a\xa4\xa2"}, "a\xe3\x81\x82"},                       // no character: dropped
  };
  for (const Case& c : cases) {
    TerminalCharset charset(c.set);
    std::string out;
    for (const std::string& r : c.reads) out += charset.decode(r);
    EXPECT_EQ(out, c.utf8) << c.set;
  }
}

TEST(TerminalCharset, LongTextConvertsWhole) {
  TerminalCharset charset("EUC-JP");
  std::string utf8, euc;
  for (int i = 0; i < 2000; ++i) {
    utf8 += "\xe6\xa3\xae" "x";  // 森x
    euc += "\xbf\xb9x";
  }
  EXPECT_EQ(charset.encode(utf8), euc);
  EXPECT_EQ(charset.name(), "EUC-JP");
  EXPECT_TRUE(TerminalCharset("").isUtf8());
}

}  // namespace
}  // namespace kesimo
