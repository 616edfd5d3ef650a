/*
 * Passes whole files as byte strings to readGenreLines and compares the genres that come back,
 * flattened by a helper to one string apiece so that a failed comparison prints readable text. The
 * numbers in those strings count from 1 over the entire file, so the first line after the two
 * unused ones is 3. Kana goes through Shift-JIS on both sides, in the input and in the expected
 * names.
 */
#include "collection/genre_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace kesimo::collection {
namespace {

std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }

// "line:path:name" for each genre line read.
std::vector<std::string> read(const std::string& bytes) {
  std::vector<std::string> out;
  for (const GenreLine& g : readGenreLines(bytes)) out.push_back(std::to_string(g.line) + ":" + g.path + ":" + g.name);
  return out;
}

TEST(GenreLines, WhichLinesAreGenres) {
  std::string eleven = "title\r\ncomment\r\n";
  std::vector<std::string> ten;
  for (int i = 1; i <= 11; ++i) {
    eleven += std::to_string(i) + " D" + std::to_string(i) + " N" + std::to_string(i) + "\r\n";
    if (i <= 10) ten.push_back(std::to_string(i + 2) + ":D" + std::to_string(i) + ":N" + std::to_string(i));
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> genres;
  };
  const Case cases[] = {
      {"two unused lines, then label, directory and name", "t\nc\n1 SANSU " + sj("さんすう") + " more\n",
       {"3:SANSU:" + sj("さんすう")}},
      {"a line without a name", "t\nc\n1 A:\\Q\n", {"3:A:\\Q:"}},
      {"an empty line ends the list", "t\nc\n1 A a\n\n2 B b\n", {"3:A:a"}},
      {"a line labelled ゲームキャラクタ ends the list", "t\nc\n1 A a\n" + sj("ゲームキャラクタ") + " X x\n2 B b\n",
       {"3:A:a"}},
      {"a line of blanks is a genre line without a directory", "t\nc\n   \n2 B b\n", {"3::", "4:B:b"}},
      {"at most ten genre lines are read", eleven, ten},
      {"fewer than the two unused lines", "t\n", {}},
      {"the end of the file ends the list", "t\r\nc\r\n1 A a\r\n\x1a", {"3:A:a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.bytes), c.genres);
  }
}

}  // namespace
}  // namespace kesimo::collection
