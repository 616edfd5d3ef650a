/*
 * Tests the checking and converting of question collections, first as functions on byte strings,
 * then through the command line on real files in a temporary folder, and last the check of a
 * settings file. Inputs are built as lists of UTF-8 lines, spoiled by line number, and encoded to
 * Shift-JIS, UTF-8 or EUC-JP only as the last step, so the expected line numbers can be worked out
 * from the list. Converted bytes are fed back to the checker, and the report of a conversion is
 * compared with that of a plain check.
 */
#include "collection/collection_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "text/text.h"
#include "dos/files.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"

namespace kesimo::collection {
namespace {

// ---- Fixtures: collections written as UTF-8 lines, stored in Shift-JIS.

std::string sj(const std::string& utf8) { return sjis::fromUtf8(utf8); }

// Record q of a plain collection: a question, three choices and answer 1.
std::vector<std::string> record(int q, const std::string& answer = "1") {
  return {"もんだい " + std::to_string(q), "あ", "い", "う", answer};
}

// A complete collection takes a count of 25, which gives 125 lines. Smaller counts make a file
// with missing records, and 26 makes one with lines left over.
std::vector<std::string> records(int count) {
  std::vector<std::string> lines;
  for (int q = 1; q <= count; ++q)
    for (const std::string& line : record(q)) lines.push_back(line);
  return lines;
}

// Shift-JIS bytes of the lines, each followed by CR LF (or LF).
std::string file(const std::vector<std::string>& utf8Lines, const char* lineEnd = "\r\n") {
  // The line end follows the last line too, so a file built here never ends in an unfinished line.
  std::string bytes;
  for (const std::string& line : utf8Lines) bytes += sj(line) + lineEnd;
  return bytes;
}

// The lines as a UTF-8 text, each followed by LF: the input of a conversion.
std::string utf8Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Replaces line n (1-based) of a list of lines.
std::vector<std::string> with(std::vector<std::string> lines, std::size_t n, const std::string& text) {
  // The list is a copy, so calls can be nested to spoil several lines and the caller's list stays
  // as it was. at() throws for a line the list lacks, so a wrong number in a test shows up at
  // once.
  lines.at(n - 1) = text;
  return lines;
}

// Offset of line n (1-based) in the bytes of a file.
std::size_t lineStart(const std::string& bytes, int n) {
  std::size_t pos = 0;
  // n must be a line the bytes have: past the last LF, find gives npos, and npos + 1 is 0, the
  // start of the file. Searching raw Shift-JIS for LF is sound because a second byte is never
  // below 0x40.
  for (int line = 1; line < n; ++line) pos = bytes.find('\n', pos) + 1;
  return pos;
}

// Cuts a file off inside a record: 52 lines of 11 records end after the first choice of record 11.
// An n beyond the list would add empty lines instead.
std::vector<std::string> firstLines(std::vector<std::string> lines, std::size_t n) {
  lines.resize(n);
  return lines;
}

std::vector<std::string> withHeader(const std::string& header, std::vector<std::string> lines) {
  lines.insert(lines.begin(), header);
  return lines;
}

// Records whose choices are the digits 1, 2 and 3.
std::vector<std::string> digitRecords(int count) {
  std::vector<std::string> lines;
  for (int q = 1; q <= count; ++q)
    for (const std::string& line : {"もんだい " + std::to_string(q), std::string("1"), std::string("2"),
                                    std::string("3"), std::string("1")})
      lines.push_back(line);
  return lines;
}

std::vector<std::string> blankAfterRecord2(std::vector<std::string> lines) {
  lines.insert(lines.begin() + 10, "");
  return lines;
}

// The lines in EUC-JP (JIS X 0208 row and cell, each plus 0xA0), each
// followed by LF: made from their Shift-JIS bytes by the inverse of the
// arithmetic both codings share.
std::string eucJp(const std::vector<std::string>& utf8Lines) {
  std::string out;
  for (const std::string& line : utf8Lines) {
    std::string s = sj(line);
    for (std::size_t i = 0; i < s.size(); ++i) {
      unsigned s1 = static_cast<unsigned char>(s[i]);
      if (s1 < 0x80) {
        out += s[i];
        continue;
      }
      if (s1 >= 0xA1 && s1 <= 0xDF) {  // half-width katakana
        out += '\x8E';
        out += s[i];
        continue;
      }
      // Takes the second byte as well, so the loop's own step moves on to the next character. The
      // input has to be whole Shift-JIS, which fromUtf8 supplies for the lines used here.
      unsigned s2 = static_cast<unsigned char>(s[++i]);
      // One first byte covers two JIS rows, and the second byte tells which: below 0x9F is the odd
      // row, otherwise the even one. For "あ", 82 A0: (0x82 - 0x70) * 2 = 0x24 and 0xA0 - 0x7E =
      // 0x22, which with 0x80 added are A4 A2. First bytes from 0xE0 on take 0xB0 off, so the rows
      // carry on after 0x9F without a gap.
      unsigned j1 = (s1 - (s1 >= 0xE0 ? 0xB0u : 0x70u)) * 2 - (s2 < 0x9F ? 1u : 0u);
      // In the lower half the second bytes skip 0x7F, hence 0x20 from 0x80 on and 0x1F before it.
      // For "ー", 81 5B: the row is 0x11 * 2 - 1 = 0x21 and the cell 0x5B - 0x1F = 0x3C, giving A1
      // BC.
      unsigned j2 = s2 < 0x9F ? s2 - (s2 >= 0x80 ? 0x20u : 0x1Fu) : s2 - 0x7Eu;
      out += static_cast<char>(j1 + 0x80);
      out += static_cast<char>(j2 + 0x80);
    }
    out += '\n';
  }
  return out;
}

// A finding cut down to what a table can state. The message text is left out and tested on its
// own, so a change of wording does not disturb the tables.
struct Found {
  Issue issue;
  int line;
  bool operator==(const Found&) const = default;
};

// Keeps the order of the report, so comparing two lists also tests the order in which problems are
// given.
std::vector<Found> found(const CheckResult& r) {
  std::vector<Found> out;
  for (const Problem& p : r.problems) out.push_back({p.issue, p.line});
  return out;
}

// Lets gtest print a Found in a failed comparison. It has to stand in the namespace of Found to be
// picked up by argument lookup. The issue shows as its enumerator's number.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "{issue " << static_cast<int>(f.issue) << ", line " << f.line << "}";
}

// The test for text that is fit to be printed: LF is the one control character let through, and
// every lead byte must be followed by as many continuation bytes as it announces.
bool validUtf8WithoutControls(const std::string& s) {
  std::string ignored;
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  // A round trip through the converter fails on broken UTF-8 only when the
  // text holds characters Shift-JIS lacks, so check the structure by hand.
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and 0 marks a byte that cannot begin a character: 0x80 to
    // 0xBF only continue one, and 0xC0 and 0xC1 could only begin overlong forms. "も", E3 82 82,
    // has a length of 3.
    std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// ---- Checking

TEST(CollectionCheck, FaultyFilesAreReportedWithTheirLines) {
  // One byte over the limit for a question, which is 62.
  const std::string q63(63, 'a');
  std::string dbl29;
  // Two bytes each make 58, one over the 57 bytes a choice may have.
  for (int i = 0; i < 29; ++i) dbl29 += "あ";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Found> expected;
    // Kept apart from the findings because some of them are only notes: a question that is never
    // asked, an unassigned code, a header mark in a record, equal choices or lines after record 25
    // do not by themselves make a file fail.
    bool passes;
  };
  const Case cases[] = {
      {"clean file with a header", file(withHeader("※1 たしざん 1ねんせい もりのはかせ", records(25))), {}, true},
      {"LF line ends are as good as CR LF", file(records(25), "\n"), {}, true},
      {"empty file", "", {{Issue::MissingRecords, 1}}, false},
      {"header lines only", file({"※1 たしざん", "※2 ひきざん"}), {{Issue::MissingRecords, 3}}, false},
      {"ten records", file(records(10)), {{Issue::MissingRecords, 51}}, false},
      {"a record cut short", file(firstLines(records(11), 52)),
       {{Issue::MissingRecords, 51}}, false},
      {"last choice is the file's last line", file(firstLines(records(3), 14)),
       {{Issue::AnswerMissing, 15}}, false},
      {"answers not a number and out of range, all reported",
       file(with(with(records(25), 15, "2a"), 35, "4")),
       {{Issue::AnswerNotNumber, 15}, {Issue::LoadingStops, 15}, {Issue::AnswerOutOfRange, 35}}, false},
      {"question over 62 bytes", file(with(records(25), 6, q63)), {{Issue::LineTooLong, 6}}, false},
      {"choice over 57 bytes", file(with(records(25), 9, dbl29)), {{Issue::LineTooLong, 9}}, false},
      {"title and author too long", file(withHeader("※1 たしざんです 1 もりのはかせです", records(25))),
       {{Issue::TitleTooLong, 1}, {Issue::AuthorTooLong, 1}}, false},
      {"lone first byte", file(records(25)).replace(file(records(1)).size() - 2, 0, "\x82"),
       {{Issue::InvalidShiftJis, 5}, {Issue::AnswerNotNumber, 5}, {Issue::LoadingStops, 5}}, false},
      {"bad second byte", file(records(25)).replace(file(records(2)).size(), 0, "\x82 "),
       {{Issue::InvalidShiftJis, 11}}, false},
      {"byte that is no character", file(records(25)).insert(lineStart(file(records(25)), 4), "\xA0"),
       {{Issue::InvalidShiftJis, 4}}, false},
      {"UTF-8 file", std::string("\xEF\xBB\xBF") + "※1 たしざん\n" + "もんだい\n", {{Issue::Utf8File, 0}}, false},
      {"UTF-8 file without a byte order mark", "もんだい\nあ\nい\nう\n1\n", {{Issue::Utf8File, 0}}, false},
      {"UTF-16 file", std::string("\xFF\xFE\x31\x00", 4), {{Issue::Utf16File, 0}}, false},
      {"question ending in the closing bracket", file(with(records(25), 11, "〔れい〕")),
       {{Issue::NeverAsked, 11}}, true},
      {"closing bracket does not excuse a faulty answer", file(with(with(records(25), 11, "〔れい〕"), 15, "x")),
       {{Issue::AnswerNotNumber, 15}, {Issue::LoadingStops, 15}}, false},
      {"unassigned double-byte code", file(records(25)).replace(0, 0, "\x85\x40"), {{Issue::UnassignedCode, 1}},
       true},
      {"header mark inside the records", file(with(records(25), 2, "※ちゅうい")), {{Issue::HeaderMarkInRecord, 2}},
       true},
      {"lines after record 25", file(records(26)), {{Issue::LinesAfterLastRecord, 126}}, true},
      {"line over 1024 bytes", file(with(records(25), 1, std::string(1100, 'x'))),
       {{Issue::LineOver1024, 1}, {Issue::LineTooLong, 1}}, false},
      // The lines after a blank line read one line later and still make
      // well-formed records when the choices are digits: the blank line is
      // the one finding, where it stands.
      {"blank line between records, digit choices", file(blankAfterRecord2(digitRecords(25))),
       {{Issue::BlankLine, 11}, {Issue::LinesAfterLastRecord, 126}}, false},
      {"empty question", file(with(records(25), 6, "")), {{Issue::BlankLine, 6}}, false},
      {"a step that asks nothing has empty lines",
       file(with(with(with(with(with(records(25), 6, ""), 7, ""), 8, ""), 9, ""), 10, "0")), {}, true},
      {"empty choice with a valid answer", file(with(records(25), 8, "")), {{Issue::BlankLine, 8}}, false},
      {"two choices the same", file(with(records(25), 9, "い")), {{Issue::SameChoices, 9}}, true},
      {"choices 1 and 3 the same", file(with(records(25), 9, "あ")), {{Issue::SameChoices, 9}}, true},
      {"EUC-JP file", eucJp(withHeader("※1 どうぶつ 1 もり", records(25))), {{Issue::EucJpFile, 0}}, false},
      // Control characters inside a line: the game cannot show them.
      {"NUL inside a question", file(with(records(25), 1, std::string("ab\0cd", 5))),
       {{Issue::ControlCharacter, 1}}, false},
      {"BEL in a choice", file(with(records(25), 3, "い\a")), {{Issue::ControlCharacter, 3}}, false},
      {"ESC sequence in a question", file(with(records(25), 6, "\x1b[31mあか\x1b[0m")),
       {{Issue::ControlCharacter, 6}}, false},
      {"Ctrl-Z inside a choice", file(with(records(25), 4, "う\x1aう")), {{Issue::ControlCharacter, 4}}, false},
      {"tab in a question", file(with(records(25), 11, "1\t+ 2")), {{Issue::ControlCharacter, 11}}, false},
      {"CR inside a line", file(with(records(25), 2, "あ\rい")), {{Issue::ControlCharacter, 2}}, false},
      {"DEL in a choice", file(with(records(25), 8, "a\x7f")), {{Issue::ControlCharacter, 8}}, false},
      {"ESC in the header", file(withHeader("※1 たし\x1b[2J 1", records(25))), {{Issue::ControlCharacter, 1}},
       false},
      // What the reading drops at a line's end is no part of the line.
      {"NUL, Ctrl-Z and CR at a line's end", file(with(records(25), 1, "もんだい" + std::string("\0\x1a\r", 3))), {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckResult r = checkCollection(c.bytes);
    // Whole lists are compared, so an extra finding fails a case just as a missing one does.
    EXPECT_EQ(found(r), c.expected);
    EXPECT_EQ(r.passes(), c.passes);
  }
}

// The title without the records is the title the whole check reads.
TEST(CollectionTitle, IsTheChecksTitle) {
  // The list covers titles that are absent, too long, in a second header line or followed by too
  // few records, since a reader of the title alone could part from the full check in each of
  // these.
  const std::vector<std::string> files = {
      file(withHeader("※1 どうぶつ わたし", records(25))),
      file(withHeader("※1 どうぶつ", records(3))),
      file(records(25)),
      file(withHeader("※2 よこ", withHeader("※1 たて せんせい", records(25)))),
      file(withHeader("※1 " + std::string(40, 'x') + " わたし", records(25))),
      file(withHeader("※1 どうぶつ わたし", records(25)), "\n"),
      file({"※1 だけ"}),
      "",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.substr(0, 40));
    EXPECT_EQ(collectionTitle(bytes), checkCollection(bytes).title);
  }
  // A fixed value besides the comparison above, which would also hold if both functions gave the
  // same wrong title.
  EXPECT_EQ(collectionTitle(file(withHeader("※1 どうぶつ わたし", records(25)))), sj("どうぶつ"));
}

TEST(CollectionCheck, ABlankLineIsPointedAtItself) {
  // Records 1 and 2, a blank line (line 11), then the rest: record 3 takes
  // the blank line for its question, and its answer line is the choice "う".
  std::vector<std::string> lines = records(25);
  lines.insert(lines.begin() + 10, "");
  CheckResult r = checkCollection(file(lines));
  // Stops the test here on an empty list, since the next lines index into it.
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(r.problems[0].issue, Issue::BlankLine);
  EXPECT_EQ(r.problems[0].line, 11);
  EXPECT_NE(r.problems[0].text.find("line 11 is empty; records have no blank lines between them"), std::string::npos)
      << r.problems[0].text;
  EXPECT_EQ(r.problems[1].issue, Issue::LoadingStops);
  // Record 3's answer line is not reported as such: the blank line is why.
  for (const Problem& p : r.problems) EXPECT_FALSE(p.issue == Issue::AnswerNotNumber && p.line <= 16) << p.line;
  EXPECT_FALSE(r.passes());
}

TEST(CollectionCheck, TheLoadersMessagesInOrder) {
  const std::string q63(63, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    // The numbers the loader would show, in order: 1 for missing records, 2 for an answer that is
    // no number, 3 for one out of range, and 5 once for each line it has to cut.
    std::vector<int> messages;
  };
  const Case cases[] = {
      {"clean", file(records(25)), {}},
      {"ten records", file(records(10)), {1}},
      {"two long lines, then an answer that is no number",
       file(with(with(with(records(25), 1, q63), 6, q63), 10, "x")), {5, 5, 2}},
      {"out of range, then a long line the game never reads", file(with(with(records(25), 5, "7"), 11, q63)), {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkCollection(c.bytes).loadMessages, c.messages);
  }
}

TEST(CollectionCheck, AnswerLinesFollowTheLoadersNumberRule) {
  struct Case {
    const char* answer;
    Issue issue;  // Issue::NeverAsked stands for "no problem"
    // The answer the record keeps; a refused one leaves 0 there.
    int stored;
  };
  // A number here is an optional minus, half-width or full-width, and digits; a plus, a blank or
  // any other character makes it no number. The big values guard against wrapping: 256 would be 0
  // in one byte, and 4294967298 is 2 to the power of 32 plus 2, which would be a valid 2 in 32
  // bits.
  const Case cases[] = {
      {"2", Issue::NeverAsked, 2},          {"２", Issue::NeverAsked, 2},
      {"0", Issue::NeverAsked, 0},          {"-0", Issue::NeverAsked, 0},
      {"－０", Issue::NeverAsked, 0},       {"003", Issue::NeverAsked, 3},
      {"", Issue::AnswerNotNumber, 0},      {" 2", Issue::AnswerNotNumber, 0},
      {"2 ", Issue::AnswerNotNumber, 0},    {"+2", Issue::AnswerNotNumber, 0},
      {"2a", Issue::AnswerNotNumber, 0},    {"-", Issue::AnswerNotNumber, 0},
      {"4", Issue::AnswerOutOfRange, 0},    {"-1", Issue::AnswerOutOfRange, 0},
      {"256", Issue::AnswerOutOfRange, 0},  {"300", Issue::AnswerOutOfRange, 0},
      {"4294967298", Issue::AnswerOutOfRange, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    CheckResult r = checkCollection(file(with(records(25), 5, c.answer)));
    if (c.issue == Issue::NeverAsked) {
      EXPECT_TRUE(r.problems.empty());
    } else {
      ASSERT_FALSE(r.problems.empty());
      EXPECT_EQ(r.problems[0].issue, c.issue);
      EXPECT_EQ(r.problems[0].line, 5);
      // The game stops at the first faulty answer: nothing is asked at all.
      EXPECT_EQ(r.questionsAsked(), 0);
    }
    // Tested in both branches, so the first record must exist in the result even when loading
    // stopped at its answer.
    EXPECT_EQ(r.records[0].answer, c.stored);
  }
}

TEST(CollectionCheck, LongLinesAreCutWithoutSplittingACharacter) {
  // Built at the limits: 31 characters are the 62 bytes of a full question, 32 are one character
  // too many, and 28 are 56 bytes, the most whole characters within a choice's 57.
  std::string dbl32, dbl31, dbl28;
  for (int i = 0; i < 32; ++i) dbl32 += "あ";
  for (int i = 0; i < 31; ++i) dbl31 += "あ";
  for (int i = 0; i < 28; ++i) dbl28 += "あ";
  struct Case {
    std::size_t line;
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {1, std::string(63, 'a'), std::string(62, 'a')},
      {1, dbl32, dbl31},
      {1, dbl31 + "b", dbl31},
      {2, dbl28 + "あ", dbl28},
  };
  for (const Case& c : cases) {
    CheckResult r = checkCollection(file(with(records(25), c.line, c.text)));
    // Exactly one problem, so a cut line does not also set off a complaint about a split
    // character.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.records[0].lines[c.line - 1], sj(c.kept));
    // The report shows what remains and what is cut off.
    EXPECT_NE(r.problems[0].text.find("\"" + c.kept + "\""), std::string::npos) << r.problems[0].text;
  }
}

TEST(CollectionCheck, HeaderFieldsGiveTitleAndAuthor) {
  struct Case {
    std::vector<std::string> headers;
    std::string title, author;
  };
  // A run of blanks and commas, half-width or full-width, counts as one separator, so the second
  // case has no empty fields between title and grade. A mark without its number gives no title.
  // With two header lines the title stays that of ※1 and the author of the later line takes over.
  const Case cases[] = {
      {{"※1 たしざん 1ねんせい もりのはかせ"}, "たしざん", "もりのはかせ"},
      {{"※1、たしざん，，　1"}, "たしざん", ""},
      {{"※ たしざん"}, "", ""},
      {{"※1 たしざん 1 もりのはかせ", "※2 ながすぎるだい 2 やまだ"}, "たしざん", "やまだ"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = records(25);
    lines.insert(lines.begin(), c.headers.begin(), c.headers.end());
    CheckResult r = checkCollection(file(lines));
    EXPECT_EQ(r.title, sj(c.title));
    EXPECT_EQ(r.author, sj(c.author));
  }
}

TEST(CollectionCheck, SummaryCountsWhatTheGameAsks) {
  std::vector<std::string> lines = with(with(records(25), 10, "0"), 11, "なぞ〕");
  lines.insert(lines.begin(), "※1 たしざん 1 もりのはかせ");
  CheckResult r = checkCollection(file(lines));
  EXPECT_TRUE(r.passes());
  EXPECT_EQ(r.questionsAsked(), 23);
  EXPECT_EQ(r.stepsWithoutQuestion(), 2);
  std::string report = formatCheck("たしざん.VEX", r);
  EXPECT_NE(report.find("たしざん.VEX:12: 注意 (note): 問題が「〕」で終わるので出題されません"), std::string::npos)
      << report;
  EXPECT_NE(report.find("たしざん.VEX: 題名「たしざん」 作者「もりのはかせ」 出題 23 問"), std::string::npos)
      << report;
  EXPECT_NE(report.find("23 questions asked, 2 steps without a question"), std::string::npos) << report;
}

TEST(CollectionCheck, ReportNamesFileLineAndOffendingText) {
  std::string bytes = file(with(with(records(25), 10, "2a"), 17, "ね\x1b[2J"));
  bytes.replace(bytes.find(sj("もんだい 5")), 0, "\x80");
  std::string report = formatCheck("たしざん.VEX", checkCollection(bytes));
  EXPECT_NE(report.find("たしざん.VEX:10: 答の行が数字ではありません (record 2: answer line is not a number 0-3"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(": \"2a\"\n"), std::string::npos) << report;
  // Bad bytes and control bytes are shown as \xNN, never sent raw.
  EXPECT_NE(report.find("たしざん.VEX:21: Shift-JIS として正しくないバイトがあります"), std::string::npos) << report;
  EXPECT_NE(report.find("\\x80"), std::string::npos) << report;
  EXPECT_TRUE(validUtf8WithoutControls(report)) << report;
  EXPECT_NE(report.find("たしざん.VEX:17: 制御文字があります (control character \\x1B at byte 3"), std::string::npos)
      << report;
  EXPECT_NE(report.find("エラー 3 件 (3 errors)"), std::string::npos) << report;
}

TEST(CollectionCheck, UnreadableBytesNeverReachTheReport) {
  // Every byte value in every position of a line: the report stays clean UTF-8.
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    // LF would end the line instead of standing in it, so it is left out and 255 lines remain.
    if (b == '\n') continue;
    bytes += static_cast<char>(b);
    // 0x81 opens a double-byte character, so the value added next is tried as a second byte, while
    // the one at the start of the line was tried as a first or single byte.
    bytes += "a\x81";
    bytes += static_cast<char>(b);
    bytes += '\n';
  }
  CheckResult r = checkCollection(bytes);
  EXPECT_FALSE(r.passes());
  EXPECT_TRUE(validUtf8WithoutControls(formatCheck("x", r)));
  // The file name comes from outside as well, so it has to pass through the same escaping as the
  // lines.
  EXPECT_TRUE(validUtf8WithoutControls(formatCheck("bad\x1b\xff", r)));
}

// ---- Converting

TEST(CollectionConvert, Utf8FileBecomesACleanCollection) {
  std::vector<std::string> lines = withHeader("※1 かたち 2ねんせい やまだ", records(25));
  // Index 1 is the first question, as the header is at index 0. Each of these signs has a twin
  // under another code point, and the twin is the one Shift-JIS text reads back as; the expected
  // line below spells them out.
  lines[1] = "1〜3の −1 — ‖ ¢£¬";
  std::string utf8 = "\xEF\xBB\xBF" + utf8Text(lines);
  // Four bytes are replaced because "あ" takes three in UTF-8 and the LF one. The CR already there
  // must not be doubled when the output gets its CR LF.
  utf8.replace(utf8.find("あ\n"), 4, "あ\r\n");  // a CR LF among the LFs

  ConvertResult converted = convertCollection(utf8);
  ASSERT_TRUE(converted.ok);
  EXPECT_EQ(converted.from, SourceEncoding::Utf8);
  // The header and 25 * 5 record lines.
  EXPECT_EQ(converted.lines, 126);
  std::string expectedLines;
  expectedLines += sj("※1 かたち 2ねんせい やまだ") + "\r\n";
  expectedLines += sj("1～3の －1 ― ∥ ￠￡￢") + "\r\n";
  EXPECT_EQ(converted.bytes.substr(0, expectedLines.size()), expectedLines);

  // The output goes through the checker, so the byte order mark must be gone as well: left in, it
  // would stand before the header mark.
  CheckResult r = checkCollection(converted.bytes);
  EXPECT_TRUE(r.problems.empty()) << formatCheck("OUT", r);
  EXPECT_EQ(r.title, sj("かたち"));
  EXPECT_EQ(r.author, sj("やまだ"));
  EXPECT_EQ(r.questionsAsked(), 25);
  EXPECT_EQ(r.records[0].lines[0], sj("1～3の －1 ― ∥ ￠￡￢"));
  EXPECT_EQ(r.records[24].lines[2], sj("い"));
}

TEST(CollectionConvert, CharactersShiftJisLacksAreRefusedWithTheirLines) {
  std::vector<std::string> lines = records(25);
  lines[2] = "𠮷のはなし";
  lines[6] = "りんご🍎と¥100";
  std::string utf8 = utf8Text(lines);
  ConvertResult converted = convertCollection(utf8);
  EXPECT_FALSE(converted.ok);
  // A refused conversion hands out no bytes, not even those of the good lines, so a caller cannot
  // store half a file.
  EXPECT_TRUE(converted.bytes.empty());
  ASSERT_EQ(converted.refusals.size(), 3u);
  EXPECT_EQ(converted.refusals[0].line, 3);
  EXPECT_NE(converted.refusals[0].text.find("\"𠮷\" (U+20BB7)"), std::string::npos);
  EXPECT_EQ(converted.refusals[1].line, 7);
  EXPECT_NE(converted.refusals[1].text.find("U+1F34E"), std::string::npos);
  // The yen sign would turn into a backslash: refused too.
  EXPECT_EQ(converted.refusals[2].line, 7);
  EXPECT_NE(converted.refusals[2].text.find("\"¥\" (U+00A5)"), std::string::npos);
}

// One line as the editor of the web edition counts it: the bytes the
// conversion writes, and each character it refuses with its offset.
TEST(CollectionConvert, OneLineGivesItsBytesAndWhatItRefuses) {
  struct Case {
    std::string utf8;
    std::string bytes;
    // Each refused character with its byte offset in the UTF-8 input. In "a🍎b𠮷" the apple takes
    // bytes 1 to 4 and "b" byte 5, so the second one is at 6.
    std::vector<std::pair<char32_t, std::size_t>> refused;
  };
  const std::vector<Case> cases = {
      {"いぬ 1", "\x82\xA2\x82\xCA 1", {}},
      {"1\u301C2", "1\x81\x60" "2", {}},  // the wave dash is written as its twin
      {"a🍎b𠮷", "ab", {{U'🍎', 1}, {U'𠮷', 6}}},
      {"¥", "", {{U'¥', 0}}},
      {std::string("x\xFFy", 3), "x", {{0xFFFD, 1}}},
      // Control characters are refused: the editor's check of a field.
      {std::string("ab\0cd", 5), "abcd", {{0, 2}}},
      {"a\x1b[2Jb", "a[2Jb", {{0x1B, 1}}},
      {"\a\x1a\x7f\t\r", "", {{7, 0}, {0x1A, 1}, {0x7F, 2}, {9, 3}, {13, 4}}},
      {"\u0085x", "x", {{0x85, 0}}},
  };
  for (const Case& c : cases) {
    LineConversion line = convertLine(c.utf8);
    // The bytes are compared even when something was refused: the rest of the line is still
    // converted, so its length can be counted.
    EXPECT_EQ(line.bytes, c.bytes) << c.utf8;
    EXPECT_EQ(line.ok(), c.refused.empty()) << c.utf8;
    // Stops the test here if the sizes differ, since the loop indexes both lists.
    ASSERT_EQ(line.refused.size(), c.refused.size()) << c.utf8;
    for (std::size_t i = 0; i < c.refused.size(); ++i) {
      EXPECT_EQ(line.refused[i].character, c.refused[i].first) << c.utf8;
      EXPECT_EQ(line.refused[i].offset, c.refused[i].second) << c.utf8;
    }
  }
  // A stand-in takes the place of each refused character.
  EXPECT_EQ(convertLine("a🍎b𠮷", "?").bytes, "a?b?");
  EXPECT_EQ(convertLine(std::string("x\xFFy", 3), "?").bytes, "x?");
}

// Control characters inside a line are refused, from UTF-8 and from
// Shift-JIS alike, each with its line; the line-end bytes are none.
TEST(CollectionConvert, ControlCharactersAreRefusedWithTheirLines) {
  std::vector<std::string> lines = records(25);
  lines[0] = std::string("ab\0cd", 5);
  lines[5] = "\x1b[31mあか";
  lines[9] = "う\x1aう";
  // The same lines as UTF-8 and as Shift-JIS, since the two take different paths to the output and
  // the rule has to hold on both.
  for (const std::string& text : {utf8Text(lines), file(lines)}) {
    ConvertResult converted = convertCollection(text);
    EXPECT_FALSE(converted.ok);
    EXPECT_TRUE(converted.bytes.empty());
    ASSERT_EQ(converted.refusals.size(), 3u);
    // Each named, since none of them shows.
    const std::pair<int, const char*> expected[] = {
        {1, "U+0000 NULL"}, {6, "U+001B ESCAPE"}, {10, "U+001A SUBSTITUTE (Ctrl-Z)"}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(converted.refusals[i].line, expected[i].first);
      EXPECT_NE(converted.refusals[i].text.find(std::string("文字 ") + expected[i].second + ": 制御文字は問題集に入れられません"),
                std::string::npos)
          << converted.refusals[i].text;
    }
  }
  // A single Ctrl-Z after the last line is the end mark of old text files, not a character inside
  // a line, so it is no reason for a refusal.
  EXPECT_TRUE(convertCollection(file(records(25), "\r\n") + "\x1a").ok);
}

TEST(CollectionConvert, ShiftJisInputKeepsItsBytesAndGetsCrLf) {
  // LF line ends and a closing Ctrl-Z, neither of which may reach the output: the expected bytes
  // have CR LF and no end mark.
  std::string lfOnly = file(records(25), "\n") + "\x1a";
  ConvertResult converted = convertCollection(lfOnly);
  ASSERT_TRUE(converted.ok);
  EXPECT_EQ(converted.from, SourceEncoding::ShiftJis);
  EXPECT_EQ(converted.bytes, file(records(25), "\r\n"));
  // Converting a finished file once more changes nothing.
  EXPECT_EQ(convertCollection(converted.bytes).bytes, converted.bytes);
}

TEST(CollectionConvert, EucJpInputIsConvertedAndSaidSo) {
  // The changed line brings half-width katakana, kanji and signs from both halves of a JIS row, so
  // each branch of eucJp is used. Comparing with file(lines) makes it a round trip.
  const std::vector<std::string> lines = withHeader("※1 どうぶつ 1 もり", with(records(25), 2, "ｱｲｳ・漢字、「ー」"));
  ConvertResult converted = convertCollection(eucJp(lines));
  ASSERT_TRUE(converted.ok);
  EXPECT_EQ(converted.from, SourceEncoding::EucJp);
  EXPECT_EQ(encodingName(converted.from), "EUC-JP");
  EXPECT_EQ(converted.bytes, file(lines));
  // A character of the supplementary set has no Shift-JIS form: refused by its line.
  std::string supplementary = eucJp(records(25)).insert(lineStart(eucJp(records(25)), 3), "\x8F\xB0\xA1");
  ConvertResult refused = convertCollection(supplementary);
  EXPECT_FALSE(refused.ok);
  ASSERT_EQ(refused.refusals.size(), 1u);
  EXPECT_EQ(refused.refusals[0].line, 3);
  // Shift-JIS text is never taken for EUC-JP.
  EXPECT_EQ(convertCollection(file(lines)).from, SourceEncoding::ShiftJis);
}

TEST(CollectionConvert, TextThatIsNeitherIsRefused) {
  // The first holds a NUL, so its length is given explicitly; without it the string would end
  // after three bytes.
  const std::string cases[] = {std::string("\xFF\xFE\x31\x00", 4), "abc\n\x80\xFF\n"};
  for (const std::string& bytes : cases) {
    ConvertResult converted = convertCollection(bytes);
    EXPECT_FALSE(converted.ok);
    // One refusal for the whole file, since no line can be blamed when the encoding itself is
    // unknown.
    ASSERT_EQ(converted.refusals.size(), 1u);
    EXPECT_TRUE(converted.bytes.empty());
  }
}

// ---- The command line, on real files

class CollectionToolCli : public ::testing::Test {
 protected:
  // Names in the tests are UTF-8, and u8path takes them as such.
  std::string path(const std::string& name) const { return (dir / std::filesystem::u8path(name)).string(); }
  // Replaces a file that is already there, and keeps CR LF and other bytes as given.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, the same as an empty one; tests that care about the
  // difference look at entries() or exists().
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  int run(std::vector<std::string> args) {
    // The program name goes in before the pointers are taken, because an insertion may move the
    // strings. The pointers refer to this function's own copy of the arguments, which outlives the
    // call.
    args.insert(args.begin(), "vexc");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null pointer that argv has by convention; argc below does not count it.
    argv.push_back(nullptr);
    // Output and flag are reset for each run, so a test sees just the last run's text, and a true
    // flag can only have been set by that run.
    out.str("");
    err.str("");
    handled = false;
    return runCollectionTool(static_cast<int>(args.size()), argv.data(), handled, out, err);
  }

  // Must be declared before dir, whose initializer asks it for the path.
  testing::TempDir folder{"vexc-tool"};
  std::filesystem::path dir = folder.path();
  std::ostringstream out, err;
  bool handled = false;
};

TEST_F(CollectionToolCli, OtherCommandLinesAreLeftToTheChooser) {
  // The options count only as the first argument: "--check" after "/L350" is left alone too.
  const std::vector<std::vector<std::string>> commandLines = {{}, {"/M"}, {"/L350", "--check"}, {"--help"}};
  for (const std::vector<std::string>& args : commandLines) {
    EXPECT_EQ(run(args), 0);
    EXPECT_FALSE(handled);
    EXPECT_EQ(out.str() + err.str(), "");
  }
}

TEST_F(CollectionToolCli, CheckGivesStatusPerFileSet) {
  write("good.VEX", file(records(25)));
  write("bad.VEX", file(records(10)));
  // A plain open for reading waits on a pipe that has no writer, so a tool that did this would
  // hang the test instead of failing it.
  mkfifo(path("pipe.VEX").c_str(), 0600);
  struct Case {
    std::vector<std::string> files;
    int status;
  };
  // One bad file among good ones is enough for status 1, wherever it stands in the list.
  const Case cases[] = {
      {{"good.VEX"}, 0},
      {{"good.VEX", "bad.VEX"}, 1},
      {{"missing.VEX"}, 1},
      {{"pipe.VEX"}, 1},
      {{"."}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--check"};
    for (const std::string& f : c.files) args.push_back(path(f));
    EXPECT_EQ(run(args), c.status) << c.files[0];
    // True even on failure: the tool took the command line, so the chooser must not start after
    // it.
    EXPECT_TRUE(handled);
  }
  run({"--check", path("bad.VEX")});
  EXPECT_NE(out.str().find(path("bad.VEX") + ":51: 問題集の問題が足りません"), std::string::npos) << out.str();
  run({"--check", path("missing.VEX")});
  EXPECT_NE(err.str().find("missing.VEX: ファイルがありません (no such file)"), std::string::npos) << err.str();
  EXPECT_EQ(run({"--check"}), 1);
  EXPECT_NE(err.str().find("vexc --check FILE"), std::string::npos);
}

// A file name is shown with its control characters, and the controls that
// turn the direction of text, as \xNN: the report reads as it is written.
TEST_F(CollectionToolCli, FileNamesShowControlsAndDirectionControlsEscaped) {
  // Each control with its UTF-8 bytes written out one by one: U+202E is E2 80 AE and so becomes
  // three escapes, while ESC is a single byte.
  const std::pair<const char*, const char*> cases[] = {
      {"\u202E", "\\xE2\\x80\\xAE"}, {"\u202A", "\\xE2\\x80\\xAA"}, {"\u2066", "\\xE2\\x81\\xA6"},
      {"\u2069", "\\xE2\\x81\\xA9"}, {"\u200E", "\\xE2\\x80\\x8E"}, {"\u200F", "\\xE2\\x80\\x8F"},
      {"\u061C", "\\xD8\\x9C"},         {"\x1b", "\\x1B"},
  };
  for (const auto& [control, shown] : cases) {
    const std::string name = std::string("a") + control + "XEV.VEX";
    write(name, file(records(25)));
    EXPECT_EQ(run({"--check", path(name)}), 0);
    const std::string report = out.str();
    // Both halves are needed: the raw character must be gone, and its escaped form must stand in
    // its place within the name.
    EXPECT_EQ(report.find(control), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("a") + shown + "XEV.VEX: "), std::string::npos) << report;
  }
}

// The bytes this process has read so far (read() and the like), from the
// kernel's count.
long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  // The kernel's table consists of lines with a name and a number, so a pair is read at a time
  // until the wanted name turns up.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  // No table or no such entry. The caller asserts a value of at least 0, so the test fails clearly
  // instead of comparing meaningless counts.
  return -1;
}

TEST_F(CollectionToolCli, ATooLargeFileIsRefusedByItsSizeBeforeReading) {
  // 50 MB that take no room on the disk.
  std::filesystem::resize_file((write("huge.VEX", ""), path("huge.VEX")), 50u * 1000 * 1000);
  // One byte over the limit, to pin down the boundary together with the file of exactly kFileLimit
  // bytes below.
  std::filesystem::resize_file((write("edge.VEX", ""), path("edge.VEX")), kFileLimit + 1);
  for (const char* name : {"huge.VEX", "edge.VEX"}) {
    // Both commands read an input file, so both have to hold to the limit.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check", path(name)}, {"--convert", path(name), path("out.VEX")}}) {
      SCOPED_TRACE(args[0] + " " + name);
      long long before = bytesReadSoFar();
      ASSERT_GE(before, 0);
      EXPECT_EQ(run(args), 1);
      // Not zero, because reading the kernel's table adds to the count as well. The bound leaves
      // room for that and is still far below the size of either file.
      EXPECT_LT(bytesReadSoFar() - before, 4096);
      EXPECT_NE(err.str().find("the file is larger than 1 MiB"), std::string::npos) << err.str();
    }
  }
  // A file of exactly the limit is still read and checked.
  std::filesystem::resize_file((write("full.VEX", ""), path("full.VEX")), kFileLimit);
  // The status is 1 because a file of nothing but zero bytes is no collection. That the findings
  // are in out and err is empty shows it was read and checked, not turned away for its size.
  EXPECT_EQ(run({"--check", path("full.VEX")}), 1);
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find(path("full.VEX") + ":"), std::string::npos) << out.str();
  // The refused conversions above all named this output, and none of them may have created it.
  EXPECT_FALSE(std::filesystem::exists(path("out.VEX")));
}

TEST_F(CollectionToolCli, ConvertWritesOutAndChecksIt) {
  std::string utf8 = utf8Text(records(25));
  write("in.txt", utf8);
  // An ordinary file with this name is replaced as a whole; nothing of the old text may remain.
  write("out.VEX", "old contents");
  EXPECT_EQ(run({"--convert", path("in.txt"), path("out.VEX")}), 0);
  EXPECT_EQ(read("out.VEX"), file(records(25)));
  EXPECT_EQ(read("in.txt"), utf8);
  EXPECT_NE(out.str().find("converted from UTF-8: 125 lines in Shift-JIS with CR LF"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("25 questions asked"), std::string::npos) << out.str();
  // The complete listing shows that no temporary file is left beside the result.
  EXPECT_EQ(entries(), (std::vector<std::string>{"in.txt", "out.VEX"}));

  // Problems of the result are reported as --check reports them, with its
  // exit status; the file is written all the same.
  write("short.txt", "もんだい\nあ\n");
  EXPECT_EQ(run({"--convert", path("short.txt"), path("short.VEX")}), 1);
  EXPECT_EQ(read("short.VEX"), file({"もんだい", "あ"}));
  EXPECT_NE(out.str().find("short.VEX:1: 問題集の問題が足りません"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("警告"), std::string::npos) << out.str();
  // Keeps the report of the conversion, since the next run clears out.
  std::ostringstream converted;
  converted << out.str();
  out.str("");
  EXPECT_EQ(run({"--check", path("short.VEX")}), 1);
  // The whole text of the check must stand unbroken inside that of the conversion, which keeps the
  // two reports alike word for word.
  EXPECT_NE(converted.str().find(out.str()), std::string::npos) << converted.str() << "\n---\n" << out.str();
}

TEST_F(CollectionToolCli, ConvertSaysEucJpAndAFolderWithoutCollectionsSaysWhy) {
  write("euc.txt", eucJp(records(25)));
  EXPECT_EQ(run({"--convert", path("euc.txt"), path("EUC.VEX")}), 0);
  EXPECT_NE(out.str().find("EUC-JP から変換しました (converted from EUC-JP: 125 lines"), std::string::npos)
      << out.str();
  EXPECT_EQ(read("EUC.VEX"), file(records(25)));

  std::filesystem::create_directory(dir / "play");
  // The folder holds a sound collection, but its extension is DAT and so it is not listed. The
  // report has to give that reason and name the command that checks this file directly.
  write("play/VEX.DAT", file(records(25)));
  EXPECT_EQ(run({"--check", path("play")}), 1);
  EXPECT_NE(out.str().find(path("play") + ": 問題集がないので、選択画面は「問題集がありません。」と出します"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("vexc --check " + path("play") + "/VEX.DAT"), std::string::npos) << out.str();
}

TEST_F(CollectionToolCli, ConvertReplacesOnlyAnOrdinaryFileOrANewName) {
  std::string utf8 = utf8Text(records(25));
  write("in.txt", utf8);
  write("target.VEX", "old");
  ASSERT_EQ(mkfifo(path("pipe.VEX").c_str(), 0600), 0);
  // The link is relative and leads to target.VEX in the same folder. Writing through it would
  // change that file, which is why its old contents are compared after the loop.
  ASSERT_EQ(symlink("target.VEX", path("link.VEX").c_str()), 0);
  // A character device like /dev/null (1, 3), made here only: it is never
  // opened, and a run without the right to make one skips that case.
  bool device = mknod(path("null.VEX").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  struct Case {
    std::string name;
    std::string says;
    mode_t type;
  };
  std::vector<Case> cases = {
      {"pipe.VEX", "named pipe", S_IFIFO},
      {"link.VEX", "symbolic link", S_IFLNK},
  };
  if (device) cases.push_back({"null.VEX", "character device", S_IFCHR});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err.str("");
    EXPECT_EQ(run({"--convert", path("in.txt"), path(c.name)}), 1);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("left untouched"), std::string::npos) << err.str();
    struct stat st {};
    // lstat looks at the link itself. With stat, link.VEX would count as an ordinary file and a
    // replaced link would go unnoticed.
    ASSERT_EQ(lstat(path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
  }
  EXPECT_EQ(read("target.VEX"), "old");
  // An ordinary file and a new name are written.
  EXPECT_EQ(run({"--convert", path("in.txt"), path("target.VEX")}), 0);
  EXPECT_EQ(read("target.VEX"), file(records(25)));
  EXPECT_EQ(run({"--convert", path("in.txt"), path("new.VEX")}), 0);
  EXPECT_EQ(read("new.VEX"), file(records(25)));
  // Kept in sorted order to match entries(): "null.VEX" falls between "new.VEX" and "pipe.VEX", so
  // it has to be added at this point.
  std::vector<std::string> expected{"in.txt", "link.VEX", "new.VEX"};
  if (device) expected.push_back("null.VEX");
  expected.insert(expected.end(), {"pipe.VEX", "target.VEX"});
  EXPECT_EQ(entries(), expected);
}

TEST_F(CollectionToolCli, ConvertWantsANameTheChooserLists) {
  std::string utf8 = utf8Text(records(25));
  write("in.txt", utf8);
  struct Case {
    std::string name;
    int status;
    const char* says;  // in the error output, or in the report
  };
  // DOUBUTSU is eight bytes and just fits, as does どうぶつ with four characters of two bytes. A name
  // that fits but has another extension is written with a note that the chooser will not list it,
  // unlike a name outside 8.3, which is refused.
  const Case cases[] = {
      {"DOUBUTSUNOKAI.VEX", 1, "not a DOS 8.3 name"},
      {"ABC.VEXX", 1, "not a DOS 8.3 name"},
      {"TOOLONGNAME.VEX", 1, "8 バイト (全角 4 文字) までの名前と .VEX にしてください"},
      {"two words.VEX", 1, "not a DOS 8.3 name"},
      {"DOUBUTSU.VEX", 0, "converted"},
      {"どうぶつ.VEX", 0, "converted"},
      {"VEX.DAT", 0, "converted"},
      {"mine.txt", 0, "the chooser lists only files whose extension begins with VE"},
      // 〜 (U+301C) has the Shift-JIS code of ～ (U+FF5E), which reads back
      // as ～: the listing can never reach a file named with 〜.
      {"〜.VEX", 1, "not a DOS 8.3 name"},
      {"～.VEX", 0, "converted"},
      {"Ⅲ.VEX", 0, "converted"},
  };
  std::vector<std::string> written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.str("");
    err.str("");
    EXPECT_EQ(run({"--convert", path("in.txt"), path(c.name)}), c.status);
    EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos) << out.str() << err.str();
    // The file must exist exactly when the status is 0, so a refused name leaves nothing behind.
    EXPECT_EQ(std::filesystem::exists(dir / std::filesystem::u8path(c.name)), c.status == 0);
    // VEX.DAT and mine.txt are written but have no ".VE" in their names, so they are not expected
    // in the listing below.
    if (c.status == 0 && c.name.find(".VE") != std::string::npos) written.push_back(c.name);
  }
  // Every collection it wrote is one the chooser's folder search finds.
  testing::ScriptedPlatform platform;
  // Files needs a terminal to be built, so a scripted one stands in; the search itself runs on the
  // real folder.
  Terminal term{platform, ""};
  Files files{term, dir.string()};
  std::vector<std::string> listed;
  // The first match comes from findFirst and the others from findNext, each leaving its result in
  // foundEntry() until the next call.
  for (bool ok = files.findFirst("*.VE*"); ok; ok = files.findNext()) {
    listed.push_back(sjis::toUtf8(files.foundEntry().baseName.view()) + "." +
                     sjis::toUtf8(files.foundEntry().extension.view()));
  }
  std::sort(listed.begin(), listed.end());
  std::sort(written.begin(), written.end());
  // Equality works both ways: every collection written is found, and the refused names have not
  // slipped in.
  EXPECT_EQ(listed, written);
}

TEST_F(CollectionToolCli, ConvertRefusesWithoutWritingAnything) {
  std::string utf8 = utf8Text(with(records(25), 8, "よしの𠮷"));
  write("in.txt", utf8);
  EXPECT_EQ(run({"--convert", path("in.txt"), path("out.VEX")}), 1);
  EXPECT_NE(out.str().find(path("in.txt") + ":8: 文字 \"𠮷\" (U+20BB7)"), std::string::npos) << out.str();
  EXPECT_EQ(entries(), (std::vector<std::string>{"in.txt"}));
}

TEST_F(CollectionToolCli, ConvertNeverOverwritesItsInput) {
  std::string utf8 = utf8Text(records(25));
  write("in.txt", utf8);
  // The same file under other names: a hard link, a symbolic link and a path with "/./" in it.
  // Comparing path strings would catch only the first target in the loop, so the tool has to
  // recognise the file itself.
  ASSERT_EQ(link(path("in.txt").c_str(), path("other.txt").c_str()), 0);
  ASSERT_EQ(symlink("in.txt", path("alias.txt").c_str()), 0);
  for (const std::string& target : {path("in.txt"), path("other.txt"), path("alias.txt"), dir.string() + "/./in.txt"}) {
    EXPECT_EQ(run({"--convert", path("in.txt"), target}), 1) << target;
    EXPECT_NE(err.str().find("never overwritten"), std::string::npos) << err.str();
  }
  EXPECT_EQ(read("in.txt"), utf8);
  // A folder as the output and a missing output name are errors too, and the listing after them
  // shows that neither created a file.
  EXPECT_EQ(run({"--convert", path("in.txt"), dir.string()}), 1);
  EXPECT_EQ(run({"--convert", path("in.txt")}), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"alias.txt", "in.txt", "other.txt"}));
}

}  // namespace
}  // namespace kesimo::collection

// ---- An uploaded KESMO.CFG, read as the game reads it.

namespace kesimo::collection {
namespace {

std::vector<std::string> defaultSettingsLines() {
  return {"◆ ＫＥＳＩＭＯ 設定ファイル", "◆", "◆ マークは全角一文字、メッセージは全角１５文字まで", "◆ ５行目から本文 ↓",
          "↓", " #### い じ ょ う な し ####", "★", "★★ ポイント・アップ 5 ★★", "△", "×× ポイント・ダウン-3 ××",
          "△", "×× ポイント・ダウン-4 ××", "△", "×× ポイント・ダウン-5 ××", "▲", "×× ポイント・ダウン-6 ××",
          "▲", "×× ポイント・ダウン-7 ××"};
}

TEST(SettingsCheck, FilesAreCheckedByTheGamesReadingLineByLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> lines;  // the lines of the findings; none: the file is sound
  };
  const std::vector<std::string> lines = defaultSettingsLines();
  // Just the header, so the first line missing is 5, the first mark.
  const std::vector<std::string> four(lines.begin(), lines.begin() + 4);
  const Case cases[] = {
      {"the game's own file", file(lines), {}},
      {"the same in UTF-8 with LF", utf8Text(lines), {}},
      {"a mark of 2 single-byte characters", file(with(lines, 5, "ab")), {}},
      {"a message of 15 full-width characters", file(with(lines, 6, "あいうえおかきくけこさしすせそ")), {}},
      {"an empty file", "", {1}},
      {"only the header", file(four), {5}},
      {"no last message", file(std::vector<std::string>(lines.begin(), lines.end() - 1)), {18}},
      {"a mark of two full-width characters", file(with(lines, 7, "★★")), {7}},
      {"a message of 16 full-width characters", file(with(lines, 8, "あいうえおかきくけこさしすせそた")), {8}},
      {"neither UTF-8 nor Shift-JIS", file(lines) + "\x80\x80\r\n", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsCheck check = checkSettingsFile(c.bytes);
    std::vector<int> found;
    for (const Refusal& r : check.findings) found.push_back(r.line);
    EXPECT_EQ(found, c.lines);
    EXPECT_EQ(check.ok, c.lines.empty());
    if (check.ok) {
      // All eighteen lines are kept, header included.
      EXPECT_EQ(std::count(check.bytes.begin(), check.bytes.end(), '\n'), 18);
    } else {
      // As with a refused conversion, a faulty file gives no bytes to store.
      EXPECT_EQ(check.bytes, "");
    }
  }
  // A sound file is kept as the game writes its own: Shift-JIS, CR LF.
  EXPECT_EQ(checkSettingsFile(file(lines)).bytes, file(lines));
  EXPECT_EQ(checkSettingsFile(utf8Text(lines)).bytes, file(lines));
  EXPECT_NE(checkSettingsFile(file(with(lines, 7, "★★"))).findings[0].text.find("mark 2 is 4 bytes"), std::string::npos);
}

}  // namespace
}  // namespace kesimo::collection
