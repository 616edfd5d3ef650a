/*
 * Splits lines pulled one at a time from a callback into genre entries; the overload for bytes
 * feeds the same loop from a TextLines, so the stopping rules stand in one place.
 */
#include "collection/genre_config.h"

#include "text/words.h"
#include "text/text.h"
#include "text/text_lines.h"

namespace kesimo::collection {

std::vector<GenreLine> readGenreLines(const std::function<std::string()>& nextLine) {
  std::vector<GenreLine> genres;
  for (int line = 1; line <= kGenreHeaderLines; ++line) nextLine();
  // Counts in file lines, here 3 to 12, so genre.line needs no offset.
  for (int line = kGenreHeaderLines + 1; line <= kGenreHeaderLines + kMaxGenres; ++line) {
    std::string text = nextLine();
    if (text.empty()) break;
    std::string label = takeToken(text);
    if (label == "ゲームキャラクタ"_sj) break;
    GenreLine genre;
    genre.line = line;
    genre.path = takeToken(text);
    genre.name = takeToken(text);
    genres.push_back(std::move(genre));
  }
  return genres;
}

std::vector<GenreLine> readGenreLines(std::string_view bytes) {
  TextLines lines(bytes);
  return readGenreLines([&] { return std::string(lines.next().kept); });
}

}  // namespace kesimo::collection
