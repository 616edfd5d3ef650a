// The one reading of the programs' text files (VEX.DAT and the collection
// files, KESMO.CFG, VEX.CFG), line by line:
//   - a line ends at LF; the last line of a file needs none;
//   - only the first kLineLimit bytes of a line are kept, never ending on the
//     first half of a double-byte character (the rest of it is read past);
//   - CR, NUL and Ctrl-Z bytes at the end of a line are dropped (CR LF line
//     ends, and the old end-of-file mark);
//   - a last piece without LF that is nothing but such bytes is no line: it
//     is the end of the file;
//   - a line is read for at most kLineReadLimit bytes: when its LF has not
//     come by then, the file is taken to end there (no file the programs can
//     use holds such a line, and reading on through a sparse file of
//     gigabytes, or a device, would only cost time);
//   - past the end every read gives an empty text.
// Files::readTextLine applies these rules to a file read piece by piece;
// TextLines applies them to bytes held in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kesimo {

constexpr std::size_t kLineLimit = 1024;
constexpr std::size_t kLineReadLimit = 1024 * 1024;

namespace textline {

// Whether b is dropped from the end of a line.
constexpr bool isLineEndByte(char b) { return b == '\r' || b == '\0' || b == '\x1a'; }

// The line without the line-end bytes at its end.
std::string_view withoutLineEnd(std::string_view line);

// How many of a line's first bytes are kept: `first` is the line's first
// min(its length, kLineLimit) bytes, `cut` whether the line is longer. A cut
// never ends on a lead byte; the line-end bytes at the end are dropped.
std::size_t keptLength(std::string_view first, bool cut);

}  // namespace textline

// One line read from TextLines.
struct TextLine {
  std::string_view kept;   // as the programs keep it
  std::string_view whole;  // the whole line without its line-end bytes
  int number = 0;          // 1-based; past the end: one more than the last line
  bool present = false;    // false past the end of the file (texts empty)
};

// The lines of a file's bytes, in order.
class TextLines {
 public:
  explicit TextLines(std::string_view data) : data_(data) {}

  TextLine next();
  bool atEnd() const { return atEnd_; }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
  int number_ = 0;
  bool atEnd_ = false;
};

}  // namespace kesimo
