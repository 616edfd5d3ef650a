// The classes of a Shift-JIS byte, at the edges of every range, and the
// places that show a byte asking them.
#include <gtest/gtest.h>

#include <string>

#include "text/shown_glyphs.h"
#include "text/text.h"

namespace kesimo {
namespace {

struct ByteClasses {
  unsigned char byte;
  bool ascii, control, printable, lead, trail, kana, character, leadFromEnd;
};

// byte       ascii  ctrl   print  lead   trail  kana   char   leadFromEnd
constexpr ByteClasses kEdges[] = {
    {0x00, true, true, false, false, false, false, false, false},
    {0x1F, true, true, false, false, false, false, false, false},
    {0x20, true, false, true, false, false, false, true, false},
    {0x3F, true, false, true, false, false, false, true, false},
    {0x40, true, false, true, false, true, false, true, false},
    {0x7E, true, false, true, false, true, false, true, false},
    {0x7F, true, true, false, false, false, false, false, false},
    {0x80, false, false, false, false, true, false, false, false},
    {0x81, false, false, false, true, true, false, false, true},
    {0x9F, false, false, false, true, true, false, false, true},
    {0xA0, false, false, false, false, true, false, false, false},
    {0xA1, false, false, false, false, true, true, true, false},
    {0xDF, false, false, false, false, true, true, true, false},
    {0xE0, false, false, false, true, true, false, false, true},
    {0xFC, false, false, false, true, true, false, false, true},
    {0xFD, false, false, false, false, false, false, false, true},
    {0xFF, false, false, false, false, false, false, false, true},
};

TEST(ByteClasses, EveryClassAtTheEdgesOfItsRanges) {
  for (const ByteClasses& c : kEdges) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte});
    EXPECT_EQ(sjis::isAsciiByte(c.byte), c.ascii);
    EXPECT_EQ(sjis::isControlByte(c.byte), c.control);
    EXPECT_EQ(sjis::isPrintableAscii(c.byte), c.printable);
    EXPECT_EQ(sjis::isLeadByte(c.byte), c.lead);
    EXPECT_EQ(sjis::isLeadByte(static_cast<char>(c.byte)), c.lead);
    EXPECT_EQ(sjis::isTrailByte(c.byte), c.trail);
    EXPECT_EQ(sjis::isTrailByte(static_cast<char>(c.byte)), c.trail);
    EXPECT_EQ(sjis::isHalfWidthKatakana(c.byte), c.kana);
    EXPECT_EQ(sjis::isSingleByteCharacter(c.byte), c.character);
    EXPECT_EQ(sjis::isLeadByteFromEnd(c.byte), c.leadFromEnd);
  }
}

TEST(ByteClasses, HalfWidthKatakanaAreTheirUnicodeCharacters) {
  EXPECT_EQ(sjis::halfWidthKatakanaCodePoint(0xA1), U'\uFF61');  // ｡
  EXPECT_EQ(sjis::halfWidthKatakanaCodePoint(0xB1), U'\uFF71');  // ｱ
  EXPECT_EQ(sjis::halfWidthKatakanaCodePoint(0xDF), U'\uFF9F');  // ﾟ
}

// A pair is shown as a character only when it is a lead byte and a trail
// byte; DEL after a lead byte is no second byte.
TEST(ByteClasses, ShownDoubleByteTakesOnlyTrailBytes) {
  struct Case {
    unsigned char lead, trail;
    const char* shown;
  };
  const Case cases[] = {
      {0x81, 0x3F, "〓"}, {0x81, 0x40, "\u3000"}, {0x81, 0x7E, "×"}, {0x81, 0x7F, "〓"},
      {0x81, 0x80, "÷"},  {0x81, 0xFC, "◯"},      {0x81, 0xFD, "〓"}, {0x83, 0x5C, "ソ"},
      {0x88, 0x9F, "亜"}, {0x9F, 0xFC, "滌"},     {0xE0, 0x40, "漾"}, {0xFC, 0x4B, "黑"},
      {0x80, 0x40, "〓"}, {0xA0, 0x40, "〓"},     {0xFD, 0x40, "〓"}, {0x20, 0x7F, "〓"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.lead} << ' ' << int{c.trail});
    EXPECT_EQ(std::string(shownDoubleByte(c.lead, c.trail)), c.shown);
    // Every one of them fills two cells where ambiguous characters do; no
    // pair reaches beyond the table, whatever its bytes.
    EXPECT_TRUE(shownDoubleByteIsWide(c.lead, c.trail, AmbiguousWidth::Wide));
  }
}

TEST(ByteClasses, ShownSingleByteFollowsTheClasses) {
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<unsigned char>(b);
    if (sjis::isLeadByte(byte)) continue;
    SCOPED_TRACE(b);
    std::string shown(shownSingleByte(byte));
    if (sjis::isPrintableAscii(byte)) {
      EXPECT_EQ(shown, std::string(1, static_cast<char>(b)));
    } else if (sjis::isHalfWidthKatakana(byte)) {
      EXPECT_EQ(shown, utf8::encode(sjis::halfWidthKatakanaCodePoint(byte)));
    } else if (sjis::isControlByte(byte)) {
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_EQ(shown, "?");
    }
  }
}

}  // namespace
}  // namespace kesimo

namespace kesimo {
namespace {

// ASCII letters change case; every other byte, and so every byte of a UTF-8
// character beyond ASCII, stays.
TEST(AsciiCase, OnlyAsciiLettersChange) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"kuku.vex", "KUKU.VEX", "kuku.vex"},
      {"Sansu_1.Vet", "SANSU_1.VET", "sansu_1.vet"},
      {"@[`{", "@[`{", "@[`{"},  // the bytes either side of the letters
      {"ａｂさんすう.vex", "ａｂさんすう.VEX", "ａｂさんすう.vex"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ascii::upperCase(c.text), c.upper);
    EXPECT_EQ(ascii::lowerCase(c.text), c.lower);
    EXPECT_TRUE(ascii::equalIgnoringCase(c.text, c.upper));
  }
  EXPECT_FALSE(ascii::equalIgnoringCase("KUKU.VEX", "KUKU.VEZ"));
  EXPECT_FALSE(ascii::equalIgnoringCase("KUKU", "KUKU."));
  EXPECT_TRUE(ascii::isLetter('A') && ascii::isLetter('z'));
  EXPECT_FALSE(ascii::isLetter('@') || ascii::isLetter('[') || ascii::isLetter('`') || ascii::isLetter('{'));
}

}  // namespace
}  // namespace kesimo
