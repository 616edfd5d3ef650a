// Drawing one printed page as a PDF (cairo and pango); see pdf_printer.h for
// the page's layout.
#pragma once

#include <string>
#include <string_view>

#include "print/pdf_printer.h"

namespace kesimo {

// Draws the page (lines ending in CR LF or LF; a form feed ends it) into a
// PDF at path, written to a temporary file beside it and renamed over it.
// False, with path unchanged and no temporary file left, when it could not.
// The lines are laid on the grid (74 columns and 48 lines a sheet, as the
// printer's page, unless told otherwise).
bool drawPagePdf(std::string_view page, const std::string& path, SheetGrid grid = SheetGrid());

}  // namespace kesimo
