// The genres the chooser offers: up to ten directories of collections with
// the names shown for them, as VEX.CFG lists them and the chooser accepted
// them, and the genre being listed. Without genres the chooser lists the
// current directory, genre 1 with an empty path.
#pragma once

#include <array>
#include <cstdint>

#include "collection/genre_config.h"
#include "text/text.h"

namespace kesimo {

constexpr int kMaxGenres = collection::kMaxGenres;

class GenreList {
 public:
  // Genres 1..count(); none (0) when VEX.CFG lists none.
  int count() const { return count_; }
  // Adds a genre after the others; false when ten are listed already.
  bool add(const FixedText<80>& path, const FixedText<20>& name);

  // Genre g 1..10; an empty text for a genre not listed.
  const FixedText<80>& path(int g) const { return paths_[valid(g) ? static_cast<std::size_t>(g) : 0]; }
  const FixedText<20>& name(int g) const { return names_[valid(g) ? static_cast<std::size_t>(g) : 0]; }

  // The genre being listed; 1 at the start.
  int current() const { return current_; }
  const FixedText<80>& currentPath() const { return path(current_); }
  void choose(int g) {
    if (g >= 1 && g <= count_) current_ = g;
  }
  void chooseFirst() { current_ = 1; }

 private:
  static bool valid(int g) { return g >= 1 && g <= kMaxGenres; }

  std::array<FixedText<80>, kMaxGenres + 1> paths_{};  // 1..10
  std::array<FixedText<20>, kMaxGenres + 1> names_{};  // 1..10
  int count_ = 0;
  int current_ = 1;
};

}  // namespace kesimo
