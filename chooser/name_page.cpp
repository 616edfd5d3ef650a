/*
 * Fills one page of the grid from a directory search and answers lookups by row and column. A scan
 * empties the old page first, so a search that finds nothing leaves no names and no further pages.
 * Slot 0 of both grids is never filled and serves as the empty text for places outside the page.
 */
#include "chooser/name_page.h"

#include <algorithm>

namespace kesimo {

void NamePage::clear() {
  for (auto& row : names_)
    for (auto& cell : row) cell.clear();
  for (auto& row : extensions_)
    for (auto& cell : row) cell.clear();
  entryCount_ = 0;
  morePages_ = false;
}

void NamePage::scan(Files& files, std::string_view pattern) {
  clear();
  FixedText<80> searchPattern;
  if (!searchPattern.store(pattern)) return;
  if (!files.findFirst(searchPattern)) return;
  std::size_t names = files.entriesLeft() + 1;
  // Rounds up: 51 names make 2 pages.
  std::size_t pages = (names + kEntriesPerPage - 1) / kEntriesPerPage;
  std::size_t page = std::min(static_cast<std::size_t>(std::max(pageNumber_, 1)), pages);
  // Page 2 passes 49: with the first entry already found, that leads to the 51st.
  if (page > 1 && !files.findNextAfter((page - 1) * kEntriesPerPage - 1)) return;
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      names_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].store(files.foundEntry().baseName);
      extensions_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].store(files.foundEntry().extension);
      ++entryCount_;
      if (!files.findNext()) return;
    }
  }
  // Reached only when another file follows the fiftieth.
  morePages_ = true;
}

const FixedText<12>& NamePage::name(int row, int column) const {
  if (row < 1 || row > kGridRows || column < 1 || column > kGridColumns) return names_[0][0];
  return names_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const FixedText<3>& NamePage::extension(int row, int column) const {
  if (row < 1 || row > kGridRows || column < 1 || column > kGridColumns) return extensions_[0][0];
  return extensions_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

}  // namespace kesimo
