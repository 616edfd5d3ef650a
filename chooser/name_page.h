// One page of the collections of a directory: up to fifty names in a grid
// of ten rows and five columns, row after row, and whether more follow.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "dos/files.h"
#include "text/text.h"

namespace kesimo {

constexpr int kGridRows = 10;
constexpr int kGridColumns = 5;
constexpr int kEntriesPerPage = kGridRows * kGridColumns;

class NamePage {
 public:
  // Fills the grid with page pageNumber() of the files the pattern finds,
  // in the order the directory search gives them. The search goes straight
  // to the page's first file, so every page costs the same; a folder that
  // has fewer pages than that by now shows its last page. A pattern too
  // long for a DOS path finds nothing.
  void scan(Files& files, std::string_view pattern);

  // Entry (row 1..10, column 1..5); an empty text anywhere else.
  const FixedText<12>& name(int row, int column) const;
  // The extension of entry (row, column)'s file as the folder spells it.
  const FixedText<3>& extension(int row, int column) const;
  int entryCount() const { return entryCount_; }
  bool morePages() const { return morePages_; }

  int pageNumber() const { return pageNumber_; }
  void firstPage() { pageNumber_ = 1; }
  // The next page, or page 1 again after the last one.
  void turnPage() { pageNumber_ = morePages_ ? pageNumber_ + 1 : 1; }

 private:
  void clear();

  std::array<std::array<FixedText<12>, kGridColumns + 1>, kGridRows + 1> names_{};  // [1..10][1..5]
  std::array<std::array<FixedText<3>, kGridColumns + 1>, kGridRows + 1> extensions_{};
  std::int32_t entryCount_ = 0;
  std::int32_t pageNumber_ = 1;
  bool morePages_ = false;
};

}  // namespace kesimo
