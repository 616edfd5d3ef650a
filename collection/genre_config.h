// VEX.CFG, the chooser's settings file: two lines that are not used, then up
// to ten genre lines of words separated by blanks: a label (not used), the
// genre's directory and its name. The list ends at an empty line, at the end
// of the file or at a line whose first word is ゲームキャラクタ; the lines
// after it are not read. The chooser (which then checks each directory) and
// the web edition (which adds and removes its own genre) both read the file
// through readGenreLines, so they agree on which lines are genres.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kesimo::collection {

constexpr int kMaxGenres = 10;
// The lines before the genre lines.
constexpr int kGenreHeaderLines = 2;

struct GenreLine {
  int line = 0;      // 1-based line number in the file
  std::string path;  // the directory, as written
  std::string name;  // the name, as written; empty when the line has none
};

// The genre lines, in order; nextLine gives the file's next line as the
// programs' text files give it (text/text_lines.h; empty past the end).
std::vector<GenreLine> readGenreLines(const std::function<std::string()>& nextLine);
// The same from the file's bytes.
std::vector<GenreLine> readGenreLines(std::string_view bytes);

}  // namespace kesimo::collection
