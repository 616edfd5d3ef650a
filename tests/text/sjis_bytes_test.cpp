// The Shift-JIS character rules every text goes through: where a
// double-byte character begins, what it counts and its code, at the edges of
// the lead-byte ranges and at the end of a text.
#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace kesimo {
namespace {

TEST(SjisCharacters, LengthCodeAndColumnsAtTheLeadByteEdges) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t length;  // of the character at the text's start
    std::uint16_t code;
    std::size_t columns;  // of the whole text
  };
  const Case cases[] = {
      {"0x80 is a single byte", "\x80" "A", 1, 0x80, 2},
      {"0x81 begins a pair", "\x81\x40", 2, 0x8140, 2},
      {"0x9F begins a pair", "\x9F\xFC", 2, 0x9FFC, 2},
      {"0xA0 is a single byte", "\xA0" "A", 1, 0xA0, 2},
      {"0xDF (half-width katakana) is a single byte", "\xDF\x40", 1, 0xDF, 2},
      {"0xE0 begins a pair", "\xE0\x40", 2, 0xE040, 2},
      {"0xFC begins a pair", "\xFC\x4B", 2, 0xFC4B, 2},
      {"0xFD is a single byte", "\xFD" "A", 1, 0xFD, 2},
      {"a pair's second byte may be a lead byte", "\x81\x81\x81", 2, 0x8181, 3},
      {"0x81 alone at the end", "\x81", 1, 0x81, 1},
      {"0x9F alone at the end", "\x9F", 1, 0x9F, 1},
      {"0xE0 alone at the end", "\xE0", 1, 0xE0, 1},
      {"0xFC alone at the end", "\xFC", 1, 0xFC, 1},
      {"an empty text", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sjis::columns(c.text), c.columns);
    if (c.text.empty()) continue;
    EXPECT_EQ(sjis::charLength(c.text, 0), c.length);
    EXPECT_EQ(sjis::charCode(c.text, 0), c.code);
  }
}

// A lead byte that ends a text is one character of one column, wherever it
// stands; the character before it keeps its own length.
TEST(SjisCharacters, ALoneLeadByteAtTheEndIsOneByte) {
  const std::string texts[] = {"A\x81", "\x82\xA0\x9F", "AB\xE0", "\x81\x40\xFC"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::size_t last = text.size() - 1;
    EXPECT_EQ(sjis::charLength(text, last), 1u);
    EXPECT_EQ(sjis::charCode(text, last), static_cast<unsigned char>(text[last]));
    EXPECT_EQ(sjis::columns(text), text.size());
    EXPECT_TRUE(sjis::endsInLoneLeadByte(text));
    std::string shown = text;
    sjis::makeDisplayable(shown);
    EXPECT_EQ(shown, text.substr(0, last));
  }
}

}  // namespace
}  // namespace kesimo
