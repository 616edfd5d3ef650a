// The readers of teachers' question files and what is made of them: every
// question held to what the game keeps, collections of 25 that pass the
// check, findings by row or line, and the rows written back.
#include "collection/question_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/collection_tool.h"
#include "text/text.h"

namespace kesimo::collection {
namespace {

// texts[0] is the question and texts[1] to texts[3] are the choices; answer counts the choices
// from 1. The defaulted comparison lets EXPECT_EQ take whole vectors, so order and number of
// questions are checked too.
struct Taken {
  int line;
  std::array<std::string, 4> texts;
  int answer;
  bool operator==(const Taken&) const = default;
};

std::vector<Taken> taken(const QuestionReading& reading) {
  std::vector<Taken> out;
  for (const SourceQuestion& q : reading.questions) out.push_back({q.line, q.texts, q.answer});
  return out;
}

// Keeps the findings' order and any repeats, so an expected {2, 3, 4} also says that there are
// exactly three and in which order they were reported.
std::vector<int> lines(const std::vector<Finding>& findings, Severity severity) {
  std::vector<int> out;
  for (const Finding& f : findings)
    if (f.severity == severity) out.push_back(f.line);
  return out;
}

TEST(SpreadsheetRows, CellsQuotesAndLineBreaksAsASpreadsheetWritesThem) {
  QuestionReading r = readSpreadsheet(
      "問題,選択肢1,選択肢2,選択肢3,正解\r\n"
      "\"a, \"\"b\"\"\",\"x\r\ny\",2,3,1\r\n"
      "\r\n"
      "  q  , あ , い , う ,②\r\n",
      ',');
  // The numbers count rows, not lines of text: the break inside the quoted cell adds none, the
  // empty row adds one, so q is row 4 although it stands on the fifth line. That break comes back
  // as one space, and the blanks around unquoted cells are dropped.
  EXPECT_EQ(taken(r), (std::vector<Taken>{{2, {"a, \"b\"", "x y", "2", "3"}, 1}, {4, {"q", "あ", "い", "う"}, 2}}));
  EXPECT_EQ(lines(r.findings, Severity::Note), std::vector<int>{1});
  EXPECT_TRUE(lines(r.findings, Severity::Error).empty());
}

TEST(SpreadsheetRows, TheRightChoiceInEveryWayItIsWritten) {
  struct Case {
    const char* written;
    int answer;  // 0: refused
  };
  // Read against the choices いぬ, ねこ, うし: ねこ is 2 by its text, さる matches no choice, and 4 and エ
  // point past the third.
  const Case cases[] = {{"1", 1}, {"３", 3}, {"②", 2}, {"ア", 1}, {"ｳ", 3}, {"B", 2}, {"ねこ", 2},
                        {"4", 0}, {"エ", 0}, {"", 0}, {"さる", 0}, {"1,2", 0}};
  for (const Case& c : cases) {
    // Tabs part the cells here so that the answer "1,2" stays in one cell and is refused for what
    // it says, not for the number of cells.
    QuestionReading r = readSpreadsheet(std::string("どれ？\tいぬ\tねこ\tうし\t") + c.written + "\n", '\t');
    if (c.answer == 0) {
      EXPECT_TRUE(r.questions.empty()) << c.written;
      EXPECT_EQ(lines(r.findings, Severity::Error), std::vector<int>{1}) << c.written;
    } else {
      ASSERT_EQ(r.questions.size(), 1u) << c.written;
      EXPECT_EQ(r.questions[0].answer, c.answer) << c.written;
    }
  }
  // The same text in two choices cannot tell which is right.
  EXPECT_TRUE(readSpreadsheet("どれ？,いぬ,いぬ,うし,いぬ\n", ',').questions.empty());
  // 0: a question the game never asks, named and left out.
  QuestionReading zero = readSpreadsheet("どれ？,いぬ,ねこ,うし,0\n", ',');
  EXPECT_TRUE(zero.questions.empty());
  // A note, where an unreadable answer gives an error: 0 is a valid mark that leads to no
  // question.
  EXPECT_EQ(lines(zero.findings, Severity::Note), std::vector<int>{1});
}

TEST(SpreadsheetRows, AFourthAnswerOrAMissingChoiceIsAFindingNeverCut) {
  QuestionReading plain = readSpreadsheet("q,a,b,c,d,2\nq,a,b,1\nq,a,b,c,1,x\nq,a,b,c,3\n", ',');
  // Row 1 has a fourth choice, row 2 only two, and row 3 a cell too many after a good answer. Row
  // 4, with exactly five cells, is still taken after three refusals.
  EXPECT_EQ(lines(plain.findings, Severity::Error), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(taken(plain), (std::vector<Taken>{{4, {"q", "a", "b", "c"}, 3}}));
  // The quiz sites' template: question, four answers, time, right answer.
  QuestionReading quiz = readSpreadsheet(
      "Question,Answer 1,Answer 2,Answer 3,Answer 4,Time limit (sec),Correct answer\n"
      "q1,a,b,c,,20,3\n"
      "q2,a,b,c,d,20,1\n"
      "q3,a,b,c,,20,4\n",
      ',');
  // The answer is found by its heading, past the time column, and an empty Answer 4 does no harm.
  // q2 fails because its fourth answer is filled, q3 because its right answer is the empty fourth.
  EXPECT_EQ(taken(quiz), (std::vector<Taken>{{2, {"q1", "a", "b", "c"}, 3}}));
  EXPECT_EQ(lines(quiz.findings, Severity::Error), (std::vector<int>{3, 4}));
  // A quote that never closes: named, and nothing after it is taken.
  QuestionReading open = readSpreadsheet("q,a,b,c,1\n\"q,a,b,c,1\nq,a,b,c,1\n", ',');
  // The quote opened on row 2 swallows the rest of the text, the well-formed third row included.
  // The error carries the row where the quote began.
  EXPECT_EQ(open.questions.size(), 1u);
  EXPECT_EQ(lines(open.findings, Severity::Error), std::vector<int>{2});
}

TEST(Aiken, LabelsOfLettersAndKanaAndTheAnswerLine) {
  QuestionReading r = readAiken(
      "いろは？\nA) あか\nB) いぬ\nC) ねこ\nANSWER: A\n\n"
      "どれ？\nア．りんご\nイ．ごはん\nウ．ぱん\nanswer: イ\n\n"
      "よっつ\nA. a\nB. b\nC. c\nD. d\nANSWER: D\n\n"
      "こたえなし\nA) a\nB) b\nC) c\n"
      "つぎ\nA) a\nB) b\nC) c\nANSWER: E\n");
  EXPECT_EQ(taken(r), (std::vector<Taken>{{1, {"いろは？", "あか", "いぬ", "ねこ"}, 1},
                                          {7, {"どれ？", "りんご", "ごはん", "ぱん"}, 2}}));
  // A question is reported at the line of its own text: 13 has four choices, 20 has no answer
  // line, and 24 names E, which is no choice. 24 follows 20 without an empty line, so the reader
  // must see a new question begin there to report both.
  EXPECT_EQ(lines(r.findings, Severity::Error), (std::vector<int>{13, 20, 24}));
}

TEST(Gift, MultipleChoiceWithEscapesAndTheOtherKindsNamed) {
  QuestionReading r = readGift(
      "// comment\n$CATEGORY: x\n\n"
      "::t:: a \\= b\\{c\\} {=みぎ#よし ~ひだり ~%50%うえ}\n\n"
      "の つぎは {\n~1\n=2\n~3\n}\n\n"
      "あなうめ {=x ~y ~z} です\n\n"
      "tf {T}\n\nshort {=a =b}\n\nmatch {=a -> b =c -> d =e -> f}\n\nnum {#3}\n\nessay {}\n\ndesc\n\n"
      "two {=a =b ~c}\n\nfour {=a ~b ~c ~d}\n\nopen {=a ~b ~c\n");
  EXPECT_EQ(taken(r), (std::vector<Taken>{{4, {"a = b{c}", "みぎ", "ひだり", "うえ"}, 1},
                                          {6, {"の つぎは", "1", "2", "3"}, 2},
                                          {12, {"あなうめ（　）です", "x", "y", "z"}, 1}}));
  EXPECT_EQ(lines(r.findings, Severity::Note), std::vector<int>{2});
  // In order: true or false, two right answers and no wrong one, matching, a number, an essay,
  // text without braces, two right answers beside a wrong one, four choices, and braces that never
  // close.
  EXPECT_EQ(lines(r.findings, Severity::Error), (std::vector<int>{14, 16, 18, 20, 22, 24, 26, 28, 30}));
}

std::string manyRows(int n) {
  std::string text;
  for (int q = 1; q <= n; ++q) text += "もんだい " + std::to_string(q) + ",あ,い,う,1\n";
  return text;
}

TEST(ImportQuestions, CollectionsOf25ThatPassTheCheckWithNumberedTitles) {
  Import imported = importQuestions(manyRows(51), "", "しゅくだい");
  EXPECT_EQ(imported.format, QuestionFormat::Spreadsheet);
  ASSERT_EQ(imported.collections.size(), 3u);
  // In Shift-JIS しゅくだい is ten bytes. The first title keeps four kana, eight bytes; the later ones
  // give up one more kana for the number, since half a character can't be kept, and しゅく2 ends at
  // seven.
  const std::vector<std::string> titles{"しゅくだ", "しゅく2", "しゅく3"};
  const std::vector<int> counts{25, 25, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    const ImportedCollection& c = imported.collections[i];
    CheckResult checked = checkCollection(c.bytes);
    EXPECT_TRUE(checked.passes()) << formatCheck("c", checked);
    EXPECT_EQ(c.title, titles[i]);
    EXPECT_EQ(checked.questionsAsked(), counts[i]);
    EXPECT_EQ(c.questions, counts[i]);
    // The third collection holds one question of the 51, yet its records are filled up to 25.
    EXPECT_EQ(c.records.size(), 25u);
    // Without a header, row q is line q, so the collections begin at 1, 26 and 51.
    EXPECT_EQ(c.firstLine, static_cast<int>(i) * 25 + 1);
  }
  // Written as the page's editor writes a collection.
  EXPECT_EQ(imported.collections[2].bytes,
            convertCollection(collectionText("しゅく3", "", imported.collections[2].records)).bytes);
}

TEST(ImportQuestions, WhatTheGameWouldCutOrRefuseIsNeverWritten) {
  // The limits count bytes. Plain letters take one byte each, so the lengths of these strings are
  // the limits themselves.
  std::string q62(62, 'q');
  std::string c57(57, 'c');
  std::string source = q62 + "," + c57 + ",b,c,1\n" +     // 1: at the limits: taken
                       q62 + "q,a,b,c,1\n" +              // 2: a question of 63 bytes
                       "q," + c57 + "c,b,c,1\n" +         // 3: a choice of 58 bytes
                       "q🍎,a,b,c,1\n" +                  // 4: a character without Shift-JIS
                       "※q,a,b,c,1\n" +                   // 5: would be a header line
                       "なに〕,a,b,c,1\n" +               // 6: never asked
                       ",a,b,c,1\n" +                     // 7: no question
                       "q,a,,c,1\n";                      // 8: no choice 2
  Import imported = importQuestions(source, "x.csv", "t");
  ASSERT_EQ(imported.collections.size(), 1u);
  EXPECT_EQ(imported.collections[0].questions, 1);
  // One error for each refused row and none for row 1, whose texts are exactly as long as allowed.
  // A refused row doesn't stop the ones after it.
  EXPECT_EQ(lines(imported.findings, Severity::Error), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(imported.errors, 7);
  // Findings are picked by index: 0 is row 2, the question too long by a byte, and 2 is row 4. A
  // further finding ahead of them would shift both.
  EXPECT_NE(imported.findings[0].text.find("62 バイト まで"), std::string::npos) << imported.findings[0].text;
  EXPECT_NE(imported.findings[2].text.find("「🍎」は Shift-JIS に ない もじです"), std::string::npos);
}

TEST(ImportQuestions, TheSourcesCodingIsRecognisedAndSaid) {
  std::string row = "いぬは？,ワン,ニャー,モー,1\r\n";
  struct Case {
    std::string bytes;
    TextCoding coding;
  };
  const Case cases[] = {{row, TextCoding::Utf8}, {"\xEF\xBB\xBF" + row, TextCoding::Utf8WithBom},
                        {sjis::fromUtf8(row), TextCoding::ShiftJis}};
  for (const Case& c : cases) {
    Import imported = importQuestions(c.bytes, "a.csv", "");
    EXPECT_EQ(imported.coding, c.coding);
    ASSERT_EQ(imported.collections.size(), 1u);
    EXPECT_EQ(imported.collections[0].records[0].texts[1], "ワン");
  }
  EXPECT_EQ(describeSource(QuestionFormat::Spreadsheet, TextCoding::ShiftJis), "CSV (Shift-JIS)");
  Import utf16 = importQuestions("\xFF\xFEq\0", "a.csv", "");
  EXPECT_FALSE(utf16.read);
  EXPECT_TRUE(utf16.collections.empty());
  EXPECT_EQ(lines(utf16.findings, Severity::Error), std::vector<int>{0});
}

TEST(ImportQuestions, TheFormatByExtensionOrByTheText) {
  struct Case {
    const char* name;
    const char* text;
    QuestionFormat format;
  };
  // A known extension decides in upper or lower case, even against the text: a.VEX holds a comma
  // row and is still a collection. With .txt or no name the text decides, and a lone comma in the
  // first line doesn't make it a spreadsheet.
  const Case cases[] = {
      {"a.csv", "x", QuestionFormat::Spreadsheet},
      {"a.TSV", "x", QuestionFormat::Tabs},
      {"a.gift", "x", QuestionFormat::Gift},
      {"a.VEX", "q,a,b,c,1", QuestionFormat::Collection},
      {"", "q\ta\tb\tc\t1\nr\ta\tb\tc\t2\n", QuestionFormat::Tabs},
      {"a.txt", "q,a,b,c,1\n", QuestionFormat::Spreadsheet},
      {"a.txt", "q\nA) a\nB) b\nC) c\nANSWER: A\n", QuestionFormat::Aiken},
      {"", "q {=a ~b ~c}\n", QuestionFormat::Gift},
      {"", "※1 T\nq\na\nb\nc\n1\n", QuestionFormat::Collection},
      {"", "q, with a comma\na\nb\nc\n1\n", QuestionFormat::Collection},
  };
  for (const Case& c : cases) EXPECT_EQ(formatOf(c.name, c.text), c.format) << c.name << " " << c.text;
}

TEST(ImportQuestions, ACollectionsOwnTextComesInWhole) {
  std::string text = "※1 どうぶつ - せんせい\n";
  // The answers run 1, 2, 3, 0 and round again, so records[4], the fifth question, has 5 % 4 = 1.
  // Questions marked 0 keep their place here, unlike in a spreadsheet, or the bytes compared below
  // would differ.
  for (int q = 1; q <= 25; ++q) text += "もんだい\nあ\nい\nう\n" + std::to_string(q % 4) + "\n";
  Import imported = importQuestions(text, "", "");
  EXPECT_EQ(imported.format, QuestionFormat::Collection);
  ASSERT_EQ(imported.collections.size(), 1u);
  EXPECT_EQ(imported.collections[0].title, "どうぶつ");
  EXPECT_EQ(imported.collections[0].author, "せんせい");
  EXPECT_EQ(imported.collections[0].records[4].answer, 1);
  EXPECT_EQ(imported.collections[0].bytes, convertCollection(text).bytes);
}

TEST(SpreadsheetExport, RowsComeBackAsTheSameRecords) {
  // The quotes and the comma in the question, and the comma in the first choice, come back whole
  // only if the writer quotes such cells and doubles the quotes inside them.
  std::string text = "※1 T\n\"x\", y\nあ,い\nう\nえ\n2\n";
  // The other 24 records are empty with answer 0, which is also what the import must fill in for
  // the bytes to match.
  for (int q = 2; q <= 25; ++q) text += "\n\n\n\n0\n";
  CheckResult collection = checkCollection(convertCollection(text).bytes);
  ASSERT_TRUE(collection.passes()) << formatCheck("t", collection);
  for (char separator : {',', '\t'}) {
    std::string rows = spreadsheetRows(collection, separator);
    Import back = importQuestions(rows, separator == ',' ? "t.csv" : "t.tsv", "T");
    ASSERT_EQ(back.collections.size(), 1u) << rows;
    EXPECT_EQ(back.collections[0].bytes, convertCollection(text).bytes) << rows;
    EXPECT_EQ(lines(back.findings, Severity::Note), std::vector<int>{1});  // the header row
  }
  // The byte order mark of UTF-8, by which spreadsheet programs recognise the coding.
  EXPECT_EQ(spreadsheetRows(collection, ',').substr(0, 3), "\xEF\xBB\xBF");
  // The template must itself be readable, with its one sample question taken.
  EXPECT_EQ(importQuestions(spreadsheetTemplate(','), "t.csv", "T").questions(), 1);
  EXPECT_EQ(importQuestions(spreadsheetTemplate('\t'), "t.tsv", "T").questions(), 1);
}

TEST(NumberedName, FitsTheLimitWithoutSplittingACharacter) {
  // Number 1 is never written. From 2 on, the digits take their room from the end of the name, and
  // only when the limit of eight bytes demands it: AB12 loses nothing.
  EXPECT_EQ(numberedName("DOUBUTSU", 1, 8), "DOUBUTSU");
  EXPECT_EQ(numberedName("DOUBUTSU", 2, 8), "DOUBUTS2");
  EXPECT_EQ(numberedName("AB", 12, 8), "AB12");
  // One digit leaves seven bytes, which hold three kana of two bytes, so the name ends at seven.
  // With 10 the three kana and two digits fill all eight.
  EXPECT_EQ(numberedName(sjis::fromUtf8("どうぶつ"), 3, 8), sjis::fromUtf8("どうぶ3"));
  EXPECT_EQ(numberedName(sjis::fromUtf8("どうぶつ"), 10, 8), sjis::fromUtf8("どうぶ10"));
}

}  // namespace
}  // namespace kesimo::collection
