// A collection as a paper quiz for a class: the collection's title, a line
// for the child's name and a box for the score, the questions numbered with
// their three choices, and the answer key on a sheet of its own. The lines
// are laid on a grid of half-width columns, as the printed page of the game
// is (a double-byte character takes two), with fewer and larger columns than
// that page so that a first-year pupil reads it: kColumns to a line,
// kSheetLines to a sheet. A question is never split between two sheets.
//
// `vexc --worksheet` draws the sheets as a PDF through the game's page
// drawing; the page's module hands the same lines to the page's print dialog.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "collection/collection_tool.h"

namespace kesimo::collection {

class Worksheet {
 public:
  static constexpr int kColumns = 56;
  static constexpr int kSheetLines = 40;

  explicit Worksheet(const CheckResult& collection);

  // The sheets' lines, Shift-JIS, each at most kColumns columns.
  const std::vector<std::vector<std::string>>& sheets() const { return sheets_; }
  // The first sheet of the answer key (it follows the questions' sheets).
  std::size_t keySheet() const { return keySheet_; }
  int questions() const { return questions_; }
  // The sheets as one printed page: every sheet kSheetLines lines, CR LF.
  std::string pageText() const;

 private:
  std::vector<std::vector<std::string>> sheets_;
  std::size_t keySheet_ = 0;
  int questions_ = 0;
};

}  // namespace kesimo::collection
