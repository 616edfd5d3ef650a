// The words and numbers of a line of Shift-JIS text: how a line splits into
// words (the command tail, a VEX.CFG genre line, MDELAY), how a word reads as
// a number, and the decimal text of a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kesimo {

struct NumberResult {
  std::int32_t value = 0;
  bool ok = false;
};

struct DigitResult {
  bool ok = false;
  int value = 0;
};

// Whether the character at pos separates words: blanks and control
// characters, the comma, the half-width ideographic comma, and the
// full-width blank, comma and ideographic comma.
bool isSeparatorAt(std::string_view text, std::size_t pos);
// Removes and returns the next word of text, with the separators before it;
// empty when there is none.
std::string takeToken(std::string& text);

// The value of a half- or full-width digit.
DigitResult digitValue(std::uint16_t code);
// What a number beyond 32 bits gives.
enum class Overflow : std::uint8_t {
  Wraps,    // the low 32 bits, as the programs' prompts and files read it
  Refused,  // not ok: a setting (an option, MDELAY) that cannot be meant
};
// A decimal number with an optional minus (half- or full-width), digits
// half- or full-width; ok is false for anything else. A number outside the
// 32-bit range wraps around or is refused, as `overflow` says.
NumberResult stringToNumber(std::string_view text, Overflow overflow = Overflow::Wraps);

enum class Digits : std::uint8_t { Plain, FullWidth };
// The decimal text of n; with full-width digits the minus is full-width too.
std::string numberToText(std::int32_t n, Digits digits = Digits::Plain);

}  // namespace kesimo
