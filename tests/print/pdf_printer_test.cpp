// Pages printed to a .pdf file: which destinations are drawn, and pages of
// any shape drawn without losing text or leaving stray files.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print/pdf_printer.h"
#include "print/printer_device.h"
#include "text/text.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace kesimo {
namespace {

using testing::pdfTextLines;
using testing::runCommand;
using testing::visibleCharacters;

class Folder : public testing::TempDir {
 public:
  Folder() : TempDir("kesimo-pdf") {}
  std::string file(const std::string& name) const { return (path() / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path())) out.push_back(e.path().filename());
    return out;
  }
};

int pageCount(const std::string& pdf) {
  testing::CommandResult info = runCommand({"pdfinfo", pdf});
  std::size_t at = info.output.find("Pages:");
  if (info.status != 0 || at == std::string::npos) return -1;
  return std::atoi(info.output.c_str() + at + 6);
}

TEST(PdfDestination, AFileEndingInPdfInAnyCase) {
  struct Case {
    const char* destination;
    bool pdf;
  };
  const Case cases[] = {
      {"page.pdf", true},  {"PAGE.PDF", true},      {"out/Kesimo.Pdf", true}, {"pdf", false},
      {"page.pdf.txt", false}, {"PRN.TXT", false}, {"page_pdf", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPdfDestination(c.destination), c.pdf) << c.destination;
}

TEST(PdfDestination, ChosenForPdfFilesOnlyNotForCommands) {
  struct Case {
    const char* destination;
    bool drawn;
  };
  const Case cases[] = {{"page.pdf", true}, {"PAGE.PDF", true}, {"|lpr page.pdf", false}, {"PRN.TXT", false}};
  for (const Case& c : cases) {
    std::unique_ptr<PrinterDevice> device = makePrinterDevice(c.destination);
    bool drawn = dynamic_cast<PdfPrinter*>(device.get()) != nullptr;
    EXPECT_EQ(drawn, c.drawn && pdfRenderingAvailable()) << c.destination;
  }
}

TEST(PdfPrinter, ALongPageGoesOnToASecondSheetWithEveryLine) {
  KESIMO_REQUIRE_PDF_TOOLS();
  Folder dir;
  std::string page;
  for (int i = 1; i <= 60; ++i) page += "LINE " + std::to_string(i) + "\r\n";
  // A line longer than 74 columns is drawn smaller, not cut off.
  page += std::string(99, '=') + "END\r\n\f";
  std::string why;
  ASSERT_TRUE(renderPagePdf(page, dir.file("long.pdf"), why)) << why;
  EXPECT_EQ(pageCount(dir.file("long.pdf")), 2);
  std::vector<std::string> read = pdfTextLines(dir.file("long.pdf"));
  ASSERT_EQ(read.size(), 61u);
  EXPECT_EQ(visibleCharacters(read[0]), "LINE1");
  EXPECT_EQ(visibleCharacters(read[47]), "LINE48");
  EXPECT_EQ(visibleCharacters(read[48]), "LINE49");
  EXPECT_EQ(visibleCharacters(read[60]), std::string(99, '=') + "END");
}

TEST(PdfPrinter, BytesThatAreNoTextStillMakeAPage) {
  KESIMO_REQUIRE_PDF_TOOLS();
  Folder dir;
  std::string page = "ok\x81";               // a lead byte at the end of a line
  page += "\r\n\x1b[2J\x07\x7f\x80\xa0\xfd";  // control bytes, bytes that are no character
  page += "\x81\x20\r\n";                     // a lead byte without a trail byte
  page += sjis::fromUtf8("かな ｶﾅ 漢字") + "\x87\xe9\r\n";
  page += std::string(3000, '\x82') + "\r\n";  // 1500 "ｂ": cut off at the edge
  std::string why;
  ASSERT_TRUE(renderPagePdf(page, dir.file("odd.pdf"), why)) << why;
  EXPECT_EQ(pageCount(dir.file("odd.pdf")), 1);
  std::vector<std::string> read = pdfTextLines(dir.file("odd.pdf"));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(visibleCharacters(read[0]), "ok?");
  EXPECT_EQ(visibleCharacters(read[2]), "かなｶﾅ漢字木");
  std::string cut;
  for (int i = 0; i < 74; ++i) cut += "ｂ";
  EXPECT_EQ(visibleCharacters(read[3]), cut);
}

TEST(PdfPrinter, AFolderThatCannotBeWrittenDropsThePage) {
  Folder dir;
  EXPECT_FALSE(renderPagePdf("x\r\n\f", dir.file("missing/page.pdf")));
  EXPECT_TRUE(dir.names().empty());
  // Through the printer: the program goes on, nothing is left behind, and
  // the page is reported.
  std::vector<std::string> lines;
  {
    PrinterPort port(makePrinterDevice(dir.file("missing/page.pdf").c_str()), "page.pdf");
    port.onFailure([&](const std::string& line) { lines.push_back(line); });
    port.write("x\r\n\f");
  }
  EXPECT_TRUE(dir.names().empty());
  ASSERT_EQ(lines.size(), 1u);
  // The missing folder is named, not the drawing program's failure.
  const std::string why = pdfRenderingAvailable()
                              ? "PDF を作れません: フォルダー " + dir.file("missing") + " がありません (no such folder)"
                              : "PDF を作れません (cairo/pango";
  EXPECT_EQ(lines[0].rfind("印刷できません: page.pdf: " + why, 0), 0u) << lines[0];
}

}  // namespace
}  // namespace kesimo
