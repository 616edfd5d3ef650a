// Draws a printed page as a PDF with cairo and pango. This lives in the
// program kesimo-pdf, started for each page printed to a .pdf file, so that
// the game and the chooser themselves never load the drawing libraries.
#include "print/pdf/page_drawing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "dos/file_replacement.h"
#include "text/console_stream.h"
#include "text/shown_glyphs.h"
#include "text/text.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace kesimo {
namespace {

// One character of a printed line: where it stands on the grid of
// half-width columns, how many columns it takes, and what is drawn.
struct Cell {
  int column = 0;
  int width = 1;
  std::string utf8;  // empty: a blank
};
using Line = std::vector<Cell>;

struct PageText {
  std::vector<Line> lines;
  int columns = 0;  // of the longest line
};

// What the console shows for one character of the page (one byte, or a lead
// byte and the byte after it), looked up as the terminal and the screen
// model do, stand-ins included.
std::string shownGlyph(std::string_view character) {
  struct Sink {
    std::string out;
    void doubleByte(unsigned char lead, unsigned char trail) { out += shownDoubleByte(lead, trail); }
    void loneLeadByte() { out += '?'; }
    void decoration(unsigned char b) { out += shownDecoration(b); }
    void sequence(std::string_view, unsigned char) {}
    void singleByte(unsigned char b) { out += shownSingleByte(b); }
  } sink;
  ConsoleStreamReader reader;
  reader.read(character, sink);
  reader.finish(sink);
  return sink.out;
}

// Splits the page into lines and characters. CR is part of a line end and
// other control bytes take no column; the form feed ends the page.
PageText layOut(std::string_view page) {
  std::size_t formFeed = page.find('\f');
  if (formFeed != std::string_view::npos) page = page.substr(0, formFeed);
  PageText text;
  while (!page.empty()) {
    std::size_t end = page.find('\n');
    std::string_view raw = page.substr(0, end);
    page.remove_prefix(end == std::string_view::npos ? page.size() : end + 1);
    Line line;
    int column = 0;
    for (std::size_t i = 0; i < raw.size();) {
      auto b = static_cast<unsigned char>(raw[i]);
      if (sjis::isControlByte(b)) {
        ++i;
        continue;
      }
      std::size_t length = sjis::charLength(raw, i);
      std::string glyph = shownGlyph(raw.substr(i, length));
      while (!glyph.empty() && glyph.back() == ' ') glyph.pop_back();
      if (glyph == "\u3000") glyph.clear();  // the full-width blank
      int width = static_cast<int>(length);
      line.push_back({column, width, glyph});
      column += width;
      i += length;
    }
    if (column > text.columns) text.columns = column;
    text.lines.push_back(std::move(line));
  }
  return text;
}


constexpr double kPointsPerMm = 72.0 / 25.4;
// B5 (JIS) portrait.
constexpr double kPageWidth = 182.0 * kPointsPerMm;
constexpr double kPageHeight = 257.0 * kPointsPerMm;
constexpr double kMargin = 12.0 * kPointsPerMm;
// Lines longer than the grid's make the font smaller, down to half its
// size; what goes beyond that is cut off at the edge.
// Where the baseline stands within a line of one em, so that box drawing
// characters of one line meet those of the next.
constexpr double kAscent = 0.88;
constexpr const char* kFontFamilies = "IPAGothic,Monospace";

struct Output {
  int fd = -1;
  bool failed = false;
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Output*>(closure);
  int error = writeAllBytes(out->fd, std::string_view(reinterpret_cast<const char*>(data), length));
  if (error == 0) return CAIRO_STATUS_SUCCESS;
  out->failed = true;
  return CAIRO_STATUS_WRITE_ERROR;
}

// Draws the page on as many B5 sheets as its lines need.
bool drawPdf(const PageText& text, Output& out, SheetGrid grid) {
  const int lineColumns = grid.columns;
  const int mostColumns = 2 * grid.columns;
  const int sheetLines = grid.lines;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToFile, &out, kPageWidth, kPageHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "KESIMO");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kesimo");
  cairo_t* cr = cairo_create(surface);

  int columns = std::clamp(text.columns, lineColumns, mostColumns);
  double em = (kPageWidth - 2 * kMargin) / (columns / 2.0);
  double byHeight = (kPageHeight - 2 * kMargin) / sheetLines;
  if (byHeight < em) em = byHeight;
  double half = em / 2;
  double left = (kPageWidth - columns * half) / 2;
  double top = (kPageHeight - sheetLines * em) / 2;

  // A font map of this page's own, so that everything pango and fontconfig
  // load for it is given back when the page is done.
  PangoFontMap* fontMap = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fontMap);
  pango_cairo_update_context(cr, context);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
  pango_font_description_set_absolute_size(font, em * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  cairo_set_source_rgb(cr, 0, 0, 0);

  for (std::size_t row = 0; row < text.lines.size(); ++row) {
    if (row > 0 && row % sheetLines == 0) cairo_show_page(cr);
    double baseline = top + static_cast<double>(row % sheetLines) * em + kAscent * em;
    for (const Cell& cell : text.lines[row]) {
      if (cell.column + cell.width > columns) break;
      if (cell.utf8.empty()) continue;
      pango_layout_set_text(layout, cell.utf8.c_str(), -1);
      PangoRectangle logical{};
      pango_layout_get_extents(layout, nullptr, &logical);
      double glyphWidth = static_cast<double>(logical.width) / PANGO_SCALE;
      double x = left + cell.column * half + (cell.width * half - glyphWidth) / 2;
      double y = baseline - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, layout);
    }
  }
  cairo_show_page(cr);

  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
  g_object_unref(fontMap);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && !out.failed;
  cairo_surface_destroy(surface);
  // fontconfig's configuration and font lists are not let go (FcFini): the
  // program ends after its one page, and pango's font map may still be
  // using them from a thread of its own, which makes FcFini abort now and
  // then. (make sanitize tells LeakSanitizer to expect them: tests/lsan.supp.)
  return ok;
}


}  // namespace

bool drawPagePdf(std::string_view page, const std::string& path, SheetGrid grid) {
  PageText text = layOut(page);
  return replaceFileWhole(folderOf(path), lastNameOf(path), [&](int fd) {
           Output out{fd};
           return drawPdf(text, out, grid);
         }).done();
}

}  // namespace kesimo
