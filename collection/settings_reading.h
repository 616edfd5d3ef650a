// The one reading of KESMO.CFG: four header lines, then for each of the
// seven slots its mark line and its message line. A line is stored as the
// screen shows it (control bytes blank, a lead byte left alone at the end
// dropped) when it then fits its slot; a longer one is not stored. The game's
// loadSettings and the check of an uploaded KESMO.CFG both read a file
// through it, so they never disagree about what a file means.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text.h"

namespace kesimo::settings {

constexpr int kHeaderLines = 4;
constexpr int kSlots = 7;
constexpr int kLines = kHeaderLines + 2 * kSlots;
constexpr std::size_t kMarkLimit = 2;      // one full-width character
constexpr std::size_t kMessageLimit = 30;  // fifteen full-width characters

// What line n (1-based) of the file holds.
struct LineRole {
  enum class Kind { Header, Mark, Message, Unread };
  Kind kind = Kind::Unread;
  int slot = 0;           // 1 to 7 for a mark or a message
  std::size_t limit = 0;  // bytes the slot holds
};

constexpr LineRole roleOfLine(int line) {
  if (line >= 1 && line <= kHeaderLines) return {LineRole::Kind::Header, 0, 0};
  if (line > kHeaderLines && line <= kLines) {
    const int body = line - kHeaderLines - 1;
    const bool mark = body % 2 == 0;
    return {mark ? LineRole::Kind::Mark : LineRole::Kind::Message, body / 2 + 1, mark ? kMarkLimit : kMessageLimit};
  }
  return {};
}

// A line of the file as a slot would hold it.
inline std::string slotText(std::string_view line) {
  std::string text(line);
  sjis::makeDisplayable(text);
  return text;
}

}  // namespace kesimo::settings
