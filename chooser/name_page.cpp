#include "chooser/name_page.h"

namespace kesimo {

void NamePage::clear() {
  for (auto& row : names_)
    for (auto& cell : row) cell.clear();
  entryCount_ = 0;
  morePages_ = false;
}

void NamePage::scan(Files& files, std::string_view pattern) {
  clear();
  FixedText<80> searchPattern;
  if (!searchPattern.store(pattern)) return;
  if (!files.findFirst(searchPattern)) return;
  for (std::int32_t page = 1; page <= pageNumber_; ++page) {
    clear();
    for (int row = 1; row <= kGridRows; ++row) {
      for (int column = 1; column <= kGridColumns; ++column) {
        names_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].store(files.foundEntry().baseName);
        ++entryCount_;
        if (!files.findNext()) return;
      }
    }
    morePages_ = true;
  }
}

const FixedText<12>& NamePage::name(int row, int column) const {
  if (row < 1 || row > kGridRows || column < 1 || column > kGridColumns) return names_[0][0];
  return names_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

}  // namespace kesimo
