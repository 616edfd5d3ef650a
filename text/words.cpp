/*
 * Splits Shift-JIS text into words and converts between numbers and text. Reading goes by whole
 * character codes, so a trail byte is not mistaken for a separator or digit, and full-width digits
 * and minus signs count like ASCII ones.
 */
#include "text/words.h"

#include "text/text.h"

namespace kesimo {

// pos must lie inside the text, since charCode reads there unchecked.
bool isSeparatorAt(std::string_view text, std::size_t pos) {
  std::uint16_t code = sjis::charCode(text, pos);
  return code <= 32 || code == 0x2C || code == 0xA4 || code == 0x8140 || code == 0x8143 || code == 0x8141;
}

// The separator after the word stays: " ab,cd" gives "ab" and leaves ",cd". An empty result means
// no word was left, and text is then empty.
std::string takeToken(std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size() && isSeparatorAt(text, pos)) pos += sjis::charLength(text, pos);
  std::size_t start = pos;
  while (pos < text.size() && !isSeparatorAt(text, pos)) pos += sjis::charLength(text, pos);
  std::string word = text.substr(start, pos - start);
  text.erase(0, pos);
  return word;
}

DigitResult digitValue(std::uint16_t code) {
  if (code >= 0x30 && code <= 0x39) return {true, code - 0x30};
  if (code >= 0x824F && code <= 0x8258) return {true, code - 0x824F};
  return {false, 0};
}

NumberResult stringToNumber(std::string_view text, Overflow overflow) {
  if (text.empty()) return {0, false};
  std::size_t pos = 0;
  bool minus = false;
  if (text[0] == '-') {
    minus = true;
    pos = 1;
  } else if (text.size() >= 2 && sjis::charCode(text, 0) == 0x817C) {
    minus = true;
    pos = 2;
  }
  if (pos >= text.size()) return {0, false};
  // Unsigned arithmetic: an overflowing number wraps instead of being
  // undefined. Whether the magnitude still fits is followed beside it.
  constexpr std::uint64_t kLargest = 0x80000000u;  // the magnitude of the most negative number
  std::uint32_t value = 0;
  std::uint64_t magnitude = 0;
  while (pos < text.size()) {
    DigitResult d = digitValue(sjis::charCode(text, pos));
    if (!d.ok) return {0, false};
    value = value * 10u + static_cast<std::uint32_t>(d.value);
    // Growth stops once the limit is passed, so the magnitude itself cannot overflow however many
    // digits follow.
    if (magnitude <= kLargest) magnitude = magnitude * 10u + static_cast<std::uint64_t>(d.value);
    pos += sjis::charLength(text, pos);
  }
  // The negative side reaches one further: -2147483648 is taken, 2147483648 refused.
  if (overflow == Overflow::Refused && magnitude > (minus ? kLargest : kLargest - 1)) return {0, false};
  if (minus) value = 0u - value;
  return {static_cast<std::int32_t>(value), true};
}

std::string numberToText(std::int32_t n, Digits digits) {
  bool negative = n < 0;
  // Negating as unsigned also works for the most negative number, whose magnitude has no int32_t
  // form.
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  std::string plain;
  do {
    plain.insert(plain.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) plain.insert(plain.begin(), '-');
  if (digits == Digits::Plain) return plain;
  std::string wide;
  for (char c : plain) {
    if (c == '-') {
      wide += "\x81\x7c";
    } else {
      wide += '\x82';
      // Digit 7 becomes 0x82 0x56.
      wide += static_cast<char>(0x4F + (c - '0'));
    }
  }
  return wide;
}

}  // namespace kesimo
