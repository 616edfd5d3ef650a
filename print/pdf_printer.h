// The printed page as a picture: when KESIMO_PRINTER names a file ending in
// ".pdf" (in any case), each page is drawn as a PDF of one B5 sheet in
// portrait (182 × 257 mm) and replaces the file, written to a temporary file
// beside it and renamed over it, so the file always holds a whole page.
//
// The page's Shift-JIS text is laid on a grid of half-width columns: a
// single-byte character takes one column, a double-byte one two, as on the
// printer. The font size is chosen so that 74 columns fit the width and 48
// lines the height within the margins; a longer line makes the font smaller
// (down to half the size, beyond which a line is cut off at the edge), and
// more than 48 lines continue on a second sheet. Characters are drawn
// with a Japanese monospaced font (IPAGothic, else whatever "Monospace"
// gives); the double-byte codes without a character (the alternative tiles)
// are drawn as the same stand-ins the terminal shows for them.
//
// Drawing is done by the program kesimo-pdf beside the running program (it
// needs cairo and pango, which the game itself then never loads). A build
// without it cannot draw: every page is a printer failure and nothing is
// written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "print/printer_device.h"

namespace kesimo {

// The grid a page is laid on: half-width columns to a line and lines to a
// sheet. The game's page has the printer's; a worksheet has fewer, larger ones.
struct SheetGrid {
  int columns = 74;
  int lines = 48;
};

// Whether a KESIMO_PRINTER value names a PDF file.
bool isPdfDestination(std::string_view destination);

// Whether this build can draw pages as PDF.
bool pdfRenderingAvailable();

// Draws one page (lines ending in CR LF or LF; a form feed ends the page)
// into a PDF at path, replacing what was there. False, with path unchanged
// and no temporary file left, when it could not (no PDF support, a folder
// that cannot be written).
bool renderPagePdf(std::string_view page, const std::string& path);
// The same, with why it could not.
bool renderPagePdf(std::string_view page, const std::string& path, std::string& reason);
// The same on another grid.
bool renderPagePdf(std::string_view page, const std::string& path, std::string& reason, SheetGrid grid);

// A printer that turns every page into the PDF at its path.
class PdfPrinter final : public PrinterDevice {
 public:
  explicit PdfPrinter(std::string path) : path_(std::move(path)) {}
  bool openPage() override;
  void writePage(std::string_view bytes) override { page_.append(bytes); }
  void closePage() override;

 private:
  std::string path_;
  std::string page_;
};

// The device for a PDF destination: a PdfPrinter, or where this build
// cannot draw, a device that takes no page and says why.
std::unique_ptr<PrinterDevice> makePdfPrinter(std::string path);

}  // namespace kesimo
