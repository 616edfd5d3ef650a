// The printed page of courses, checked byte for byte on what the printer gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/console.h"
#include "game/game.h"
#include "tests/game/game_fixture.h"
#include "tests/support/scripted_platform.h"

namespace kesimo {
namespace {

using testing::coloured;
using testing::GameRun;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::wide;

// Runs the course printing code against a scripted platform and compares the captured printer
// bytes with expected Shift-JIS text. Most tests go through a fixture that seeds a course, answers
// the paper prompt and calls the print routine directly; the last one reaches the same page by
// typing at the course prompt of a whole game run. The captured bytes are cut into lines, so a
// test can address a row by index and a column by byte offset. Script answers have to be
// registered before the call that consumes them.
constexpr int kCourseMinusOne = 900429 + (-1);

std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }

std::string paperPrompt() { return sj("\r\n      Ｂ５縦用紙をセットして［ENTER］を押してちょ。"); }

// The printer bytes split at CR LF; whatever follows the last CR LF is the
// last element.
std::vector<std::string> printedLines(const std::string& printer) {
  // "a\r\n\f" gives {"a", "\f"}, and empty input gives one empty string, so the result always has
  // one element more than there are CR LF pairs.
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = printer.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(printer.substr(from, at - from));
  lines.push_back(printer.substr(from));
  return lines;
}

// Members are destroyed in reverse order: the game goes before the console it was built on, and
// the console before the platform and folder.
struct PrintTest : ::testing::Test {
  TempDir dir;
  ScriptedPlatform platform;
  std::unique_ptr<Console> console;
  std::unique_ptr<Game> game;

  PrintTest() {
    console = std::make_unique<Console>(platform, "/L350", dir.path().string());
    game = std::make_unique<Game>(*console);
    game->tiles().setDefaultTiles();
    game->settings().setDefaultSettings();
  }

  // Prints the page of a seed, pressing Enter at the paper prompt.
  std::string printPage(int seed = kCourseMinusOne) {
    // Printer output accumulates in the platform, so without this a second call in one test would
    // return both pages.
    platform.printer.clear();
    platform.when(paperPrompt(), "\r");
    game->course().setRandomSeed(seed);
    // A finished print leaves by throwing RestartGame rather than returning, so the bytes are read
    // only after the exception is caught.
    EXPECT_THROW(game->printCourse(), RestartGame);
    return platform.printer;
  }
};

TEST_F(PrintTest, AsksForPaperAndPrintsFortyEightLinesThenOneFormFeed) {
  std::string page = printPage();
  console->terminal.flush();
  EXPECT_NE(platform.screen.find(paperPrompt()), std::string::npos);
  EXPECT_EQ(platform.screenSinceLastInput(), "") << "the screen stays as it is while printing";

  std::vector<std::string> lines = printedLines(page);
  // 48 lines each ended by CR LF, plus the element after the last CR LF, which holds the form feed
  // alone.
  ASSERT_EQ(lines.size(), 49u);
  // Four cells of 14 bytes and three gaps of 6 make 74 bytes, or 37 full-width characters.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(lines[i].size(), 74u) << "line " << i + 1;
  EXPECT_EQ(lines[48], "\f");
}

TEST_F(PrintTest, FirstBlockOfCourseMinusOne) {
  std::vector<std::string> lines = printedLines(printPage());
  // Right, middle, middle, left.
  const char* block[] = {
      "　　　┃　　　　　　　　　┃　　　　　　　　　┃　　　　　　　　　┃　　　",
      "┏━━╋━━┓　　　┏━━╋━━┓　　　┏━━╋━━┓　　　┏━━╋━━┓",
      "┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃",
      "┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃",
      "┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃",
      "┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃",
      "┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃　　　┃　　┃　　┃",
      "△　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲",
      "　　　　　　┃　　　　　　┃　　　　　　　　　┃　　　　　　┃　　　　　　",
      "　　　　　　┃　　　　　　┃　　　　　　　　　┃　　　　　　┃　　　　　　",
      "　　　┏━━┛　　　　　　┃　　　　　　　　　┃　　　　　　┗━━┓　　　",
      "　　　┃　　　　　　　　　┃　　　　　　　　　┃　　　　　　　　　┃　　　",
  };
  ASSERT_GE(lines.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lines[i], sj(block[i])) << "line " << i + 1;
}

TEST_F(PrintTest, DirectionsOfCourseMinusOne) {
  std::vector<std::string> lines = printedLines(printPage());
  // Each pattern is seven full-width characters, 14 bytes, and the position of the ┃ tells the
  // direction.
  const std::string left = sj("┃　　▲　　▲"), middle = sj("△　　┃　　△"), right = sj("△　　★　　┃");
  const std::string expected[4][4] = {
      {right, middle, middle, left},
      {right, right, right, left},
      {left, right, middle, right},
      {middle, right, left, right},
  };
  ASSERT_EQ(lines.size(), 49u);
  for (int block = 0; block < 4; ++block) {
    // Blocks are 12 lines long and index 7 is the eighth line; block 3 gives 3 * 12 + 7 = 43.
    // Columns start every 20 bytes, so the last cell covers bytes 60 to 73.
    const std::string& line8 = lines[block * 12 + 7];
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(line8.substr(column * 20, 14), expected[block][column]) << "block " << block + 1 << " column "
                                                                         << column + 1;
  }
}

TEST_F(PrintTest, MarksOnLineEightShortenAndShiftCells) {
  // Course -1 block 1: right, middle, middle, left. Marks 2 and 3 end the
  // lanes of a right turn, 4 and 5 of a middle one, 6 and 7 of a left one.
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> marks;
    const char* line8;
  };
  // Cells are not padded back to 14 bytes. With marks 2 and 3 empty the first cell shrinks to 10
  // bytes, and everything to its right moves 4 bytes left.
  const Case cases[] = {
      {"default marks", {}, "△　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲"},
      {"marks 2 and 3 empty", {{2, ""}, {3, ""}}, "　　　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲"},
      {"mark 3 one byte", {{3, "x"}}, "x　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲"},
      {"marks 4 and 5 one byte", {{4, "<"}, {5, ">"}},
       "△　　★　　┃　　　<　　┃　　>　　　<　　┃　　>　　　┃　　▲　　▲"},
      {"mark 7 empty, mark 6 one byte", {{6, "6"}, {7, ""}},
       "△　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　6　　"},
      {"mark 1 never printed", {{1, "Ｘ"}}, "△　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same game serves every case, so marks set by the previous case must be reset first.
    game->settings().setDefaultSettings();
    for (const auto& [slot, text] : c.marks) ASSERT_TRUE(game->settings().setMark(slot, sj(text)));
    std::vector<std::string> lines = printedLines(printPage());
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[7], sj(c.line8));
    // Only line 8 of a block carries marks; the other lines keep their length.
    EXPECT_EQ(lines[6].size(), 74u);
    EXPECT_EQ(lines[8].size(), 74u);
  }
}

TEST_F(PrintTest, AlternativeSetPrintsAlternativeCodes) {
  game->tiles().alternativeTiles();
  std::vector<std::string> lines = printedLines(printPage());
  ASSERT_EQ(lines.size(), 49u);
  // Seven two-byte codes, 14 bytes like the default cell, so the column offsets stay valid for
  // this set.
  const std::string fork = "\x86\xBF\x86\xC3\x86\xC3\x86\xC9\x86\xC3\x86\xC3\x86\xC0";  // ┏━━╋━━┓
  const std::string gap3 = sj("　　　");
  EXPECT_EQ(lines[1], fork + gap3 + fork + gap3 + fork + gap3 + fork);
  // The right turn of column 1: its marks, then the lane ┃ as 0x86 0xC4.
  EXPECT_EQ(lines[7].substr(0, 14), sj("△　　★　　") + "\x86\xC4");
  EXPECT_EQ(lines[10].substr(0, 14), sj("　　　") + "\x86\xBF\x86\xC3\x86\xC3\x86\xC2");  // ┏━━┛
  // Searches the whole page, so a single default lane character left on any line fails the test.
  EXPECT_EQ(platform.printer.find(sj("┃")), std::string::npos);
  EXPECT_EQ(lines[48], "\f");
}

TEST_F(PrintTest, EscAtThePaperPromptEndsWithoutPrinting) {
  platform.when(paperPrompt(), "\x1b");
  game->course().setRandomSeed(kCourseMinusOne);
  // Esc ends in ProgramExit, where a completed print ends in RestartGame.
  EXPECT_THROW(game->printCourse(), ProgramExit);
  EXPECT_EQ(platform.printer, "");
}

TEST_F(PrintTest, SameNumberPrintsSamePage) {
  std::string first = printPage();
  game->course().setRandomSeed(12345);  // whatever happened in between
  std::string second = printPage();
  EXPECT_EQ(first, second);
  // The neighbouring seed must differ; otherwise a printer that ignored the seed would pass the
  // comparison above.
  EXPECT_NE(printPage(900429 - 2), first);
}

TEST(PrintFromTheCoursePrompt, MinusOnePrintsThePageAndTheTitleComesBack) {
  GameRun run("/G /L350");
  const std::string coursePrompt = sj("なんばんのケシモでゲームする？");
  // The course prompt is scripted twice: the first answer asks for the page, and the second, after
  // the title has come back, ends the run with exit code 0.
  run.platform.when(coursePrompt, "-1\r").when(paperPrompt(), "\r").when(coursePrompt, "0\r");
  EXPECT_EQ(run.run(), 0);

  std::vector<std::string> lines = printedLines(run.platform.printer);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(lines[7], sj("△　　★　　┃　　　△　　┃　　△　　　△　　┃　　△　　　┃　　▲　　▲"));
  EXPECT_EQ(lines[48], "\f");

  // Between Enter at the paper prompt and the next entry: a new title screen
  // with 10 points and the course prompt again.
  ASSERT_EQ(run.platform.deliveredAt.size(), 3u);
  // Entry 1 is the Enter at the paper prompt and entry 2 the final "0", so the slice holds just
  // what was shown between them.
  std::string after = run.platform.screen.substr(run.platform.deliveredAt[1],
                                                 run.platform.deliveredAt[2] - run.platform.deliveredAt[1]);
  // Position 0 means that clearing the screen is the first output after Enter, with nothing shown
  // during printing.
  EXPECT_EQ(after.find("\x1b[2J"), 0u);
  EXPECT_NE(after.find(coloured("[36m", sj("ポイント:")) + wide(10)), std::string::npos);
  EXPECT_NE(after.find(coursePrompt), std::string::npos);
}

}  // namespace
}  // namespace kesimo
