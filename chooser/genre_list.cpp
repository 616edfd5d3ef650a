/*
 * Appends genres from slot 1 upwards, so slot 0 stays empty as the answer for invalid numbers.
 */
#include "chooser/genre_list.h"

namespace kesimo {

bool GenreList::add(const FixedText<80>& path, const FixedText<20>& name) {
  if (count_ >= kMaxGenres) return false;
  ++count_;
  paths_[static_cast<std::size_t>(count_)] = path;
  names_[static_cast<std::size_t>(count_)] = name;
  return true;
}

}  // namespace kesimo
