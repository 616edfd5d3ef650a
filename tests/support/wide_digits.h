#pragma once
// Full-width digits (and minus) of a number in Shift-JIS, as the game writes its counts.
#include <string>

namespace kesimo::testing {

inline std::string wide(int n) {
  std::string out;
  for (char c : std::to_string(n)) {
    if (c == '-') {
      out += "\x81\x7c";
    } else {
      out += '\x82';
      out += static_cast<char>(0x4F + (c - '0'));
    }
  }
  return out;
}

}  // namespace kesimo::testing
