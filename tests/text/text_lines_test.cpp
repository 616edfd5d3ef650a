/*
 * Runs TextLines over the case table shared with the buffered file reader, then checks what that
 * table leaves out. Each case is read with next() until its expected lines are used up, then past
 * the end. The other two tests set the shortened text against the whole line and call
 * textline::keptLength directly.
 */
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include "tests/text/text_line_cases.h"

namespace kesimo {
namespace {

TEST(TextLines, EveryRuleOfALine) {
  for (const testing::TextLineCase& c : testing::textLineCases()) {
    SCOPED_TRACE(c.what);
    TextLines lines(c.content);
    int number = 0;
    for (const std::string& expected : c.lines) {
      TextLine line = lines.next();
      EXPECT_TRUE(line.present);
      EXPECT_EQ(line.kept, expected);
      EXPECT_EQ(line.number, ++number);
      // Still false behind the last line: only a next() that finds no line sets it.
      EXPECT_FALSE(lines.atEnd());
    }
    // Reading twice shows that the end is stable: for "abc\r\ndef" both extra reads report number
    // 3.
    for (int past = 0; past < 2; ++past) {
      TextLine line = lines.next();
      EXPECT_FALSE(line.present);
      EXPECT_EQ(line.kept, "");
      EXPECT_EQ(line.whole, "");
      EXPECT_EQ(line.number, number + 1);
      EXPECT_TRUE(lines.atEnd());
    }
  }
}

TEST(TextLines, TheWholeLineIsThereBesideWhatIsKept) {
  const std::string data = std::string(1500, 'y') + "\r\x1a\nshort\r\n";
  TextLines lines(data);
  TextLine first = lines.next();
  EXPECT_EQ(first.kept, std::string(1024, 'y'));
  // The 1024-byte cut spares whole, but CR and Ctrl-Z before the LF are gone, so 1500 bytes and
  // not 1502.
  EXPECT_EQ(first.whole, std::string(1500, 'y'));
  TextLine second = lines.next();
  EXPECT_EQ(second.kept, "short");
  EXPECT_EQ(second.whole, "short");
}

TEST(TextLines, KeptLengthOfACutNeverEndsOnALeadByte) {
  const std::string lead("\x82", 1);
  struct Case {
    const char* what;
    std::string first;
    bool cut;
    std::size_t kept;
  };
  const Case cases[] = {
      {"a lead byte last in a cut line is dropped", "ab" + lead, true, 2},
      {"a lead byte last in a whole line stays", "ab" + lead, false, 3},
      {"a whole character last in a cut line stays", "a" + lead + "\xa0", true, 3},
      {"line-end bytes before the dropped lead byte go too", std::string("a\r\0", 3) + lead, true, 1},
      {"nothing", "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textline::keptLength(c.first, c.cut), c.kept);
  }
}

}  // namespace
}  // namespace kesimo
