// The printed page of courses drawn as a PDF and read back as a person (or a
// text extractor) sees it: the same 48 lines, the same four blocks and
// marks, on one B5 sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print/pdf_printer.h"
#include "print/printer_device.h"
#include "tests/game/game_fixture.h"
#include "tests/support/pdf_tools.h"

namespace kesimo {
namespace {

using testing::asGrid;
using testing::GameRun;
using testing::pdfTextLines;
using testing::runCommand;
using testing::TempDir;
using testing::visibleCharacters;

std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }

// What the game sends to the printer for a course number, from the course
// prompt on.
std::string printedPage(const std::string& options, int course) {
  GameRun run(options + " /G /L350");
  const std::string coursePrompt = sj("なんばんのケシモでゲームする？");
  run.when(coursePrompt, std::to_string(course) + "\r")
      .when(sj("［ENTER］を押してちょ。"), "\r")
      .when(coursePrompt, "0\r");
  EXPECT_EQ(run.run(), 0);
  return run.platform.printer;
}

std::vector<std::string> printedLinesUtf8(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = page.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(sjis::toUtf8(page.substr(from, at - from)));
  return lines;
}

// Prints a page through the printer port, as the host does, to a .pdf file.
void printToPdf(const std::string& page, const std::string& path) {
  PrinterPort port(makePdfPrinter(path));
  port.write(page);
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(PdfPage, CourseMinusOneReadsBackLineForLineOnOneB5Sheet) {
  KESIMO_REQUIRE_PDF_TOOLS();
  TempDir dir;
  const std::string pdf = (dir.path() / "page.pdf").string();
  const std::string page = printedPage("", -1);
  printToPdf(page, pdf);

  std::vector<std::string> printed = printedLinesUtf8(page);
  ASSERT_EQ(printed.size(), 48u);
  std::vector<std::string> read = pdfTextLines(pdf);
  ASSERT_EQ(read.size(), 48u);
  // Every character in its column: the lanes of one line stand under those
  // of the line above.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(asGrid(read[i]), asGrid(printed[i])) << "line " << i + 1;
  // Four blocks of twelve lines: the fork on line 2 of each, the marks of
  // course -1's first block (right, middle, middle, left) on its line 8.
  for (int block = 0; block < 4; ++block) {
    EXPECT_EQ(visibleCharacters(read[block * 12 + 1]), "┏━━╋━━┓┏━━╋━━┓┏━━╋━━┓┏━━╋━━┓") << "block " << block + 1;
  }
  EXPECT_EQ(visibleCharacters(read[7]), "△★┃△┃△△┃△┃▲▲");

  testing::CommandResult info = runCommand({"pdfinfo", pdf});
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
  // B5: 182 x 257 mm.
  EXPECT_NE(info.output.find("515.9"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("728.5"), std::string::npos) << info.output;

  // And it draws as a picture.
  const std::string png = (dir.path() / "picture").string();
  EXPECT_EQ(runCommand({"pdftoppm", "-r", "40", "-png", "-singlefile", pdf, png}).status, 0);
  EXPECT_GT(std::filesystem::file_size(png + ".png"), 1000u);
}

TEST(PdfPage, AlternativeTilesAreDrawnAsTheirStandIns) {
  KESIMO_REQUIRE_PDF_TOOLS();
  TempDir dir;
  const std::string pdf = (dir.path() / "ALT.PDF").string();
  printToPdf(printedPage("/O", -1), pdf);

  std::vector<std::string> read = pdfTextLines(pdf);
  ASSERT_EQ(read.size(), 48u);
  EXPECT_EQ(visibleCharacters(read[0]), "││││");
  EXPECT_EQ(visibleCharacters(read[1]), "┌──┼──┐┌──┼──┐┌──┼──┐┌──┼──┐");
  EXPECT_EQ(visibleCharacters(read[7]), "△★│△│△△│△│▲▲");
  EXPECT_EQ(visibleCharacters(read[10]), "┌──┘││└──┐");
  for (const std::string& line : read) {
    EXPECT_EQ(line.find("〓"), std::string::npos) << line;
    EXPECT_EQ(line.find("┃"), std::string::npos) << line;
  }
}

TEST(PdfPage, EachPageReplacesTheFileAndLeavesNothingBesideIt) {
  KESIMO_REQUIRE_PDF_TOOLS();
  TempDir dir;
  const std::string pdf = (dir.path() / "page.pdf").string();
  const std::string first = printedPage("", -1);
  const std::string second = printedPage("", -2);
  ASSERT_NE(first, second);
  {
    PrinterPort port(makePdfPrinter(pdf));
    port.write(first);
    port.write(second);
  }
  std::vector<std::string> read = pdfTextLines(pdf);
  std::vector<std::string> printed = printedLinesUtf8(second);
  ASSERT_EQ(printed.size(), 48u);
  ASSERT_EQ(read.size(), 48u);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(asGrid(read[i]), asGrid(printed[i])) << "line " << i + 1;
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"page.pdf"});
}

}  // namespace
}  // namespace kesimo
