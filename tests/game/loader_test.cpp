// Reading the question collection VEX.DAT: answers, missing records, over-long
// lines, header lines, reloading, missing and unusable files, and files that
// are no collection at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "tests/game/questions_fixture.h"

namespace kesimo::testing {
namespace {

using LoaderTest = QuestionsTest;

// True when the text, read from its start, ends in a lead byte whose second
// byte is missing.
bool endsInHalfCharacter(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (sjis::isLeadByte(text[pos]) && pos + 1 == text.size()) return true;
    pos += sjis::charLength(text, pos);
  }
  return false;
}

TEST_F(LoaderTest, AnswerLines) {
  struct Case {
    const char* line;
    int answer;       // the answer stored for record 1
    int messageCode;  // 0: none, loading goes on to record 25
  };
  const Case cases[] = {
      {"2", 2, 0},   {"２", 2, 0},  {"-0", 0, 0},  {"0", 0, 0},   {"0003", 3, 0},  {"－０", 0, 0},
      {"", 0, 2},    {" 2", 0, 2},  {"2 ", 0, 2},  {"+2", 0, 2},  {"2a", 0, 2},    {"-", 0, 2},
      {"2\t", 0, 2}, {"1.0", 0, 2}, {"4", 0, 3},   {"-1", 0, 3},  {"256", 0, 3},   {"300", 0, 3},
      {"－１", 0, 3}, {"4294967298", 0, 3},  // would wrap around to 2 in 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeQuestions(fileOf(record("いちばん", "あ", "い", "う", c.line) + plainRecords(2, 25)));
    clearScreen();
    game.loadQuestions();
    EXPECT_EQ(game.questions().questionAnswer(1), c.answer);
    EXPECT_TRUE(game.questionsEnabled());
    if (c.messageCode == 0) {
      EXPECT_TRUE(boxMessages(screen()).empty());
      EXPECT_EQ(game.questions().questionAnswer(25), plainAnswer(25));
    } else {
      EXPECT_EQ(boxMessages(screen()), messagesOf({c.messageCode}));
      EXPECT_EQ(game.questions().questionAnswer(2), 0);
      EXPECT_TRUE(game.questions().questionText(2, 1).empty());
    }
  }
}

TEST_F(LoaderTest, RecordsMissingOrIncomplete) {
  struct Case {
    const char* name;
    std::string bytes;
    int recordsLoaded;
    std::vector<std::string> messages;
  };
  const std::vector<std::string> header = {sj("※1 たしざん 1ねん ケシモはかせ")};
  auto nine = plainRecords(1, 1);
  auto fourLines = plainRecords(2, 2);
  fourLines.pop_back();
  const Case cases[] = {
      {"empty file", "", 0, messagesOf({1})},
      {"header only", fileOf(header), 0, messagesOf({1})},
      {"ten records", fileOf(plainRecords(1, 10)), 10, messagesOf({1})},
      {"ten records and two lines", fileOf(plainRecords(1, 10) + std::vector<std::string>{"a", "b"}), 10,
       messagesOf({1})},
      {"fourth line is the last line", fileOf(nine + fourLines), 1, messagesOf({2})},
      {"fourth line is the last line, no line end", fileOf(nine + fourLines, false), 1, messagesOf({2})},
      {"25 records and more lines", fileOf(plainRecords(1, 25) + std::vector<std::string>{"x", "y", "9"}), 25, {}},
      {"last answer without line end", fileOf(plainRecords(1, 25), false), 25, {}},
      {"LF line ends", [] {
         std::string s;
         for (auto& line : plainRecords(1, 25)) s += line + "\n";
         return s;
       }(), 25, {}},
      {"Ctrl-Z at the end", fileOf(plainRecords(1, 25)) + "\x1a", 25, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeQuestions(c.bytes);
    clearScreen();
    game.loadQuestions();
    EXPECT_EQ(boxMessages(screen()), c.messages);
    EXPECT_TRUE(game.questionsEnabled());
    for (int q = 1; q <= 25; ++q) {
      SCOPED_TRACE(q);
      EXPECT_EQ(game.questions().questionAnswer(q), q <= c.recordsLoaded ? plainAnswer(q) : 0);
    }
    if (c.recordsLoaded > 0) {
      EXPECT_EQ(game.questions().questionText(1, 1), sj("もんだい1"));
    }
    EXPECT_EQ(console.terminal.openCount(), 0u);  // the file is closed again
  }
}

TEST_F(LoaderTest, QuestionEndingInClosingBracketIsNeverAsked) {
  struct Case {
    const char* question;
    const char* answerLine;
    int answer;
    int messageCode;
  };
  const Case cases[] = {
      {"なぞなぞ〕", "2", 0, 0},
      {"なぞなぞ〕", "x", 0, 2},
      {"〕なぞなぞ", "2", 2, 0},
      {"＝l", "2", 2, 0},  // the bytes 0x81 0x6C close the text but are no "〕" there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    writeQuestions(fileOf(record(c.question, "あ", "い", "う", c.answerLine) + plainRecords(2, 25)));
    clearScreen();
    game.loadQuestions();
    EXPECT_EQ(game.questions().questionAnswer(1), c.answer);
    EXPECT_EQ(game.questions().questionText(1, 1), sj(c.question));
    if (c.messageCode == 0) {
      EXPECT_TRUE(boxMessages(screen()).empty());
      EXPECT_EQ(game.questions().questionAnswer(2), plainAnswer(2));
    } else {
      EXPECT_EQ(boxMessages(screen()), messagesOf({c.messageCode}));
    }
  }
}

TEST_F(LoaderTest, OverLongLinesAreCut) {
  const std::string a = sj("あ");
  struct Case {
    const char* name;
    int k;
    std::string line;
    std::string stored;
  };
  const Case cases[] = {
      {"63 single bytes", 1, std::string(63, 'a'), std::string(62, 'a')},
      {"32 double bytes", 1, repeat(a, 32), repeat(a, 31)},
      {"31 double bytes and a single one", 1, repeat(a, 31) + "b", repeat(a, 31)},
      {"choice of 29 double bytes", 2, repeat(a, 29), repeat(a, 28)},
      {"choice of 58 single bytes", 4, std::string(58, 'c'), std::string(57, 'c')},
      {"second bytes in the first-byte range", 1, repeat(sj("＝"), 40), repeat(sj("＝"), 31)},
      {"longer than a line can be", 3, std::string(1500, 'x'), std::string(57, 'x')},
      // 0xFD counts as a first byte when the end is found; the lead byte
      // 0x81 left behind would have no second byte and is dropped.
      {"lone lead byte after the cut", 1, std::string(60, 'a') + "\xfd\x81\x40", std::string(60, 'a') + "\xfd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> first = record("もんだい", "あ", "い", "う", "1");
    first[c.k - 1] = c.line;
    writeQuestions(fileOf(first + plainRecords(2, 25)));
    clearScreen();
    game.loadQuestions();
    EXPECT_EQ(game.questions().questionText(1, c.k), c.stored);
    EXPECT_EQ(boxMessages(screen()), messagesOf({5}));
    EXPECT_EQ(game.questions().questionAnswer(1), 1);
    EXPECT_EQ(game.questions().questionAnswer(25), plainAnswer(25));  // loading went on
  }
}

TEST_F(LoaderTest, LinesAtTheLimitAreKept) {
  std::vector<std::string> first = {std::string(62, 'q'), repeat(sj("い"), 28) + "i", std::string(57, 'c'),
                                    sj("ことばの〕"), "3"};
  writeQuestions(fileOf(first + plainRecords(2, 25)));
  game.loadQuestions();
  EXPECT_TRUE(boxMessages(screen()).empty());
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(game.questions().questionText(1, k), first[k - 1]);
}

TEST_F(LoaderTest, EveryOverLongLineHasItsOwnMessage) {
  std::vector<std::string> lines = {std::string(70, 'q'), "a", std::string(60, 'b'), "c", "2"};
  writeQuestions(fileOf(lines + plainRecords(2, 3)));
  game.loadQuestions();
  EXPECT_EQ(boxMessages(screen()), messagesOf({5, 5, 1}));
  EXPECT_EQ(game.questions().questionText(1, 3), std::string(57, 'b'));
}

TEST_F(LoaderTest, HeaderLines) {
  struct Case {
    const char* name;
    std::vector<const char*> headers;
    const char* title;
    const char* author;
  };
  const Case cases[] = {
      {"four fields", {"※1 たしざん 1ねん ケシモはかせ"}, "たしざん", "ケシモはかせ"},
      {"two fields", {"※VEX たしざん"}, "たしざん", ""},
      {"mark alone", {"※"}, "", ""},
      {"title of ten bytes is not taken", {"※ 1 あいうえお 3 はなこ"}, "", "はなこ"},
      {"second header replaces the first",
       {"※ 1 たしざん 3 やまだ", "※ 1 ひきざん 3 ながいなまえのひと"}, "ひきざん", "やまだ"},
      {"full-width separators", {"※　1、かず，3　たろう"}, "かず", "たろう"},
      {"runs of commas", {"※,1,,かず,,3,じろう"}, "かず", "じろう"},
      {"half-width separators", {"※1､ｶｽﾞ､3､ｹﾝ"}, "ｶｽﾞ", "ｹﾝ"},
      {"long header line", {"※ 1 たしざん 3 やまだ xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
       "たしざん", "やまだ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    for (const char* h : c.headers) lines.push_back(sj(h));
    writeQuestions(fileOf(lines + plainRecords(1, 25)));
    clearScreen();
    game.loadQuestions();
    EXPECT_EQ(game.questions().collectionTitle(), sj(c.title));
    EXPECT_EQ(game.questions().collectionAuthor(), sj(c.author));
    EXPECT_EQ(game.questions().questionText(1, 1), sj("もんだい1"));
    EXPECT_EQ(game.questions().questionAnswer(25), plainAnswer(25));
    EXPECT_TRUE(boxMessages(screen()).empty());
  }
}

TEST_F(LoaderTest, HeaderAfterTheFirstLineIsText) {
  auto lines = plainRecords(1, 25);
  lines.insert(lines.begin() + 1, sj("※ 1 たしざん 3 やまだ"));
  lines.erase(lines.begin() + 2);  // the header stands in for choice 1
  writeQuestions(fileOf(lines));
  game.loadQuestions();
  EXPECT_TRUE(game.questions().collectionTitle().empty());
  EXPECT_TRUE(game.questions().collectionAuthor().empty());
  EXPECT_EQ(game.questions().questionText(1, 2), sj("※ 1 たしざん 3 やまだ"));
  EXPECT_EQ(game.questions().questionAnswer(25), plainAnswer(25));
}

TEST_F(LoaderTest, ReloadLeavesNothingOfTheEarlierCollection) {
  writeQuestions(fileOf(std::vector<std::string>{sj("※1 まえの 1 だれか")} + plainRecords(1, 25)));
  game.loadQuestions();
  ASSERT_EQ(game.questions().questionAnswer(25), plainAnswer(25));

  writeQuestions(fileOf(std::vector<std::string>{sj("※2 つぎの")} +
                        record("あたらしい", "い", "ろ", "は", "3") + plainRecords(2, 5)));
  clearScreen();
  game.loadQuestions();
  EXPECT_EQ(boxMessages(screen()), messagesOf({1}));
  EXPECT_EQ(game.questions().collectionTitle(), sj("つぎの"));
  EXPECT_TRUE(game.questions().collectionAuthor().empty());
  EXPECT_EQ(game.questions().questionText(1, 1), sj("あたらしい"));
  EXPECT_EQ(game.questions().questionAnswer(1), 3);
  EXPECT_EQ(game.questions().questionAnswer(5), plainAnswer(5));
  for (int q = 6; q <= 25; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(game.questions().questionAnswer(q), 0);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(game.questions().questionText(q, k).empty());
  }
  EXPECT_TRUE(game.questionsEnabled());
}

TEST_F(LoaderTest, MissingFileTurnsQuestionsOff) {
  setQuestion(1, "まえの", "あ", "い", "う", 2);
  game.questions().setCollectionInfo("OLD", "");
  game.loadQuestions();
  EXPECT_EQ(boxMessages(screen()), messagesOf({4}));
  EXPECT_FALSE(game.questionsEnabled());
  EXPECT_TRUE(game.questions().collectionTitle().empty());
  EXPECT_EQ(game.questions().questionAnswer(1), 2);  // the store is left as it was, and is not used again
}

TEST_F(LoaderTest, DirectoryNamedLikeTheFileTurnsQuestionsOff) {
  std::filesystem::create_directory(dir.path() / "VEX.DAT");
  game.loadQuestions();
  EXPECT_FALSE(game.questionsEnabled());
  EXPECT_EQ(boxMessages(screen()).size(), 1u);
  EXPECT_EQ(console.terminal.openCount(), 0u);
}

TEST_F(LoaderTest, MessageBox) {
  game.showLoadError(collection::LoadMessage::AnswerOutOfRange);
  const std::string blank = " " + repeat(sj("　"), 18) + " ";
  std::string expected = "\a";
  for (int r = 11; r <= 15; ++r) expected += at(r, 16) + blank;
  expected += at(13, 19) + loadMessage(3);
  EXPECT_EQ(screen(), expected);
  for (int code = 1; code <= 5; ++code) EXPECT_EQ(loadMessage(code).size(), 32u);
}

// A file that exists but cannot be read: the open failure text is shown and
// questions are turned off. Runs in a child process that gives up the
// rights of the superuser, who could read the file anyway.
TEST(LoaderOpenTest, UnreadableFile) {
  QuestionDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  dir.write("VEX.DAT", fileOf(plainRecords(1, 25)));
  ::chmod((dir.path() / "VEX.DAT").c_str(), 0);
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        PointerPlatform platform;
        Console console(platform, "/L350", dir.path().string());
        Game game(console);
        game.setQuestionsEnabled(true);
        game.loadQuestions();
        console.terminal.flush();
        bool shown = boxMessages(platform.screen) == std::vector<std::string>{sj("ファイルのオープンに異常が有ります。")};
        ::_exit(shown && !game.questionsEnabled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Files that are no collection: whatever they hold, loading ends, the file
// is closed, and every stored text fits its frame, holds no control bytes
// and does not end in half a character.
TEST_F(LoaderTest, BadFilesNeverBreakTheScreen) {
  std::uint32_t state = 12345;
  auto nextByte = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<char>((state >> 16) & 0xFF);
  };
  std::string binary;
  for (int i = 0; i < 16384; ++i) binary += nextByte();
  std::string withNuls;
  for (auto& line : plainRecords(1, 25)) withNuls += line + std::string("\0\0x\0", 4) + "\r\n";
  std::string invalid;
  for (int q = 0; q < 25; ++q) {
    invalid += "\x81\x20\x81\x7f\xfd\xfe\xff\x80\xa0\r\n";   // lead bytes without second bytes, unused bytes
    invalid += "\x1b[2J\x1b[5;1Hcursor\rback\bspace\ttab\r\n";  // control bytes
    invalid += std::string(61, 'a') + "\x81\r\n";           // ends in a lead byte
    invalid += "\x9f\r\n";
    invalid += "1\r\n";
  }
  std::string hugeLines;
  for (int i = 0; i < 10; ++i) hugeLines += std::string(100000, i % 2 ? 'z' : '\x88') + "\r\n";
  std::string noLineEnds;
  for (int i = 0; i < 40000; ++i) noLineEnds += i % 3 ? sj("あ") : "a";

  const std::pair<const char*, std::string> files[] = {
      {"binary", binary},           {"NUL bytes", withNuls},  {"invalid Shift-JIS", invalid},
      {"lines of 100 kB", hugeLines}, {"no line ends", noLineEnds},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    writeQuestions(bytes);
    clearScreen();
    game.setQuestionsEnabled(true);
    game.loadQuestions();
    EXPECT_TRUE(game.questionsEnabled());
    EXPECT_EQ(console.terminal.openCount(), 0u);
    for (int q = 1; q <= 25; ++q) {
      SCOPED_TRACE(q);
      EXPECT_LE(game.questions().questionAnswer(q), 3);
      for (int k = 1; k <= 4; ++k) {
        std::string_view text = game.questions().questionText(q, k);
        EXPECT_LE(text.size(), k == 1 ? 62u : 57u);
        for (char ch : text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f);
        EXPECT_FALSE(endsInHalfCharacter(text));
      }
      // The question screen stays inside its frame, with nothing stray.
      clearScreen();
      game.course().setStepNumber(q);
      game.showQuestion();
      ConsoleScreen model = seen();
      // (A character past the last column would show on the next row.)
      EXPECT_EQ(model.strayBytes(), 0);
      EXPECT_TRUE(model.drawnOnlyWithin(3, 5, 13, 75));
    }
  }
}

// The part of a question line the store keeps: what the one reading of a
// collection keeps, made displayable.
bool fitTextLine(std::string& line, int k) {
  std::size_t kept = collection::keptLength(line, k == 1 ? collection::kQuestionLimit : collection::kChoiceLimit);
  bool cut = kept < line.size();
  line = collection::displayable(std::string_view(line).substr(0, kept));
  return cut;
}

TEST(FitTextLineTest, VeryLongLineIsCutQuickly) {
  std::string line(2'000'000, '\xe0');
  line += "a";
  EXPECT_TRUE(fitTextLine(line, 1));
  // An even run of 0xE0 bytes stands before the final "a", so the "a" is a
  // character of its own; the 0xE0 bytes pair up into double-byte ones.
  EXPECT_EQ(line, std::string(62, '\xe0'));
  std::string shortLine = "abc";
  EXPECT_FALSE(fitTextLine(shortLine, 2));
  EXPECT_EQ(shortLine, "abc");
}

}  // namespace
}  // namespace kesimo::testing
