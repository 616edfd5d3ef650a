// Fixed-capacity Shift-JIS text variables and the Shift-JIS byte rules that
// every part of both programs shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesimo {

// A byte string with a fixed capacity in bytes. Storing a text that is too
// long leaves the variable unchanged; appending a text that does not fit
// appends nothing. Both report whether they took the text.
template <std::size_t Capacity>
class FixedText {
 public:
  FixedText() = default;

  static constexpr std::size_t capacity() { return Capacity; }

  bool store(std::string_view text) {
    if (text.size() > Capacity) return false;
    for (std::size_t i = 0; i < text.size(); ++i) bytes_[i] = text[i];
    length_ = text.size();
    return true;
  }

  bool append(std::string_view text) {
    if (text.size() > Capacity - length_) return false;
    for (std::size_t i = 0; i < text.size(); ++i) bytes_[length_ + i] = text[i];
    length_ += text.size();
    return true;
  }

  void clear() { length_ = 0; }
  // Drops the last n bytes (or everything when there are fewer).
  void dropBack(std::size_t n) { length_ = n >= length_ ? 0 : length_ - n; }

  std::string_view view() const { return std::string_view(bytes_.data(), length_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT: texts read like strings
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  bool operator==(std::string_view other) const { return view() == other; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t length_ = 0;
};

// ASCII letters and their case: the one folding of case for DOS names,
// option letters, file extensions and character set names.
namespace ascii {

constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char toUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A text with its ASCII letters in capitals. Bytes from 0x80 on stay as they
// are, so a UTF-8 text keeps its other characters (for Shift-JIS, whose
// trail bytes may be letters, see dos::foldCase).
inline std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toUpper(c);
  return out;
}
inline std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLower(c);
  return out;
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toUpper(a[i]) != toUpper(b[i])) return false;
  }
  return true;
}

// value in hexadecimal digits, capitals (small letters when small), at
// least width of them: what the C library writes for "%0<width>X" ("%x"),
// without its formatting machinery in the web module.
inline std::string hexDigits(std::uint32_t value, std::size_t width, bool small = false) {
  const char* digits = small ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

}  // namespace ascii

namespace sjis {

// ---- The classes of a Shift-JIS byte. Every part of both programs asks
// these; no other code spells the byte ranges.

// A byte below 0x80: the same character in ASCII, Shift-JIS and UTF-8.
constexpr bool isAsciiByte(unsigned char b) { return b < 0x80; }
// A control byte (0x00-0x1F) or DEL (0x7F): no character of its own.
constexpr bool isControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }
// Printable ASCII, 0x20 (blank) to 0x7E.
constexpr bool isPrintableAscii(unsigned char b) { return b >= 0x20 && b <= 0x7E; }

// A byte 0x81-0x9F or 0xE0-0xFC begins a double-byte (full-width) character.
constexpr bool isLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool isLeadByte(char c) { return isLeadByte(static_cast<unsigned char>(c)); }

// A byte that can follow a lead byte as the second half of a double-byte
// character: 0x40-0xFC without 0x7F.
constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
constexpr bool isTrailByte(char c) { return isTrailByte(static_cast<unsigned char>(c)); }

// A half-width katakana byte, 0xA1 (｡) to 0xDF (ﾟ): one byte, one column.
constexpr bool isHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }
// The Unicode character of a half-width katakana byte (U+FF61-U+FF9F).
constexpr char32_t halfWidthKatakanaCodePoint(unsigned char b) { return static_cast<char32_t>(0xFF61 + (b - 0xA1)); }

// A byte of its own that is a character: printable ASCII or half-width
// katakana. Every other byte that is no lead byte (control bytes, DEL, 0x80,
// 0xA0, 0xFD-0xFF) is none.
constexpr bool isSingleByteCharacter(unsigned char b) { return isPrintableAscii(b) || isHalfWidthKatakana(b); }

// The game's rule for the first byte of a double-byte character when it
// reads a line from its end: 0x81-0x9F or 0xE0-0xFF (wider than isLeadByte,
// so 0xFD-0xFF count too).
constexpr bool isLeadByteFromEnd(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// ASCII is the same in Shift-JIS and UTF-8: such a text (a program
// argument, most file names) needs no conversion.
inline bool isAscii(std::string_view text) {
  for (char c : text) {
    if (!isAsciiByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Length in bytes (1 or 2) of the character starting at pos; a lead byte at
// the very end of the text counts as one byte.
inline std::size_t charLength(std::string_view s, std::size_t pos) {
  return (isLeadByte(s[pos]) && pos + 1 < s.size()) ? 2 : 1;
}

// Character code of the character at pos: its byte, or lead * 256 + trail.
inline std::uint16_t charCode(std::string_view s, std::size_t pos) {
  auto b = static_cast<unsigned char>(s[pos]);
  if (charLength(s, pos) == 2) return static_cast<std::uint16_t>(b * 256 + static_cast<unsigned char>(s[pos + 1]));
  return b;
}

// The bytes of a character code: one byte, or for a code above 255 the high
// byte then the low byte.
inline std::string codeBytes(std::uint16_t code) {
  if (code > 255) return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return std::string(1, static_cast<char>(code));
}

// Screen columns of a text: two for each double-byte character.
inline std::size_t columns(std::string_view s) {
  std::size_t cols = 0;
  for (std::size_t i = 0; i < s.size(); i += charLength(s, i)) cols += charLength(s, i);
  return cols;
}

// True when a text, read from its start, ends in a lead byte without its
// second byte. Such a byte would swallow whatever the screen is sent next.
inline bool endsInLoneLeadByte(std::string_view s) {
  std::size_t pos = 0, last = 0;
  while (pos < s.size()) {
    last = pos;
    pos += charLength(s, pos);
  }
  return !s.empty() && last == s.size() - 1 && isLeadByte(s[last]);
}

// Makes a text read from a file safe to put on the screen in its place:
// control bytes (which would move the cursor or start an escape sequence)
// become blanks, and a lead byte left alone at the end is dropped. Question
// texts, settings and genre names all go through this one rule.
inline void makeDisplayable(std::string& text) {
  for (char& c : text) {
    if (isControlByte(static_cast<unsigned char>(c))) c = ' ';
  }
  if (endsInLoneLeadByte(text)) text.pop_back();
}

// Converts between UTF-8 and Shift-JIS (code page 932). Characters that have
// no counterpart make the conversion fail.
bool fromUtf8(std::string_view utf8, std::string& out);
bool toUtf8(std::string_view sjisText, std::string& out);
// Same, for texts known to convert (literals in the programs and tests).
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view sjisText);

// EUC-JP into Shift-JIS, by the arithmetic both codings of JIS X 0208
// share: a pair of bytes 0xA1-0xFE is one double-byte character, 0x8E and
// a byte 0xA1-0xDF a half-width katakana, bytes below 0x80 stay. Returns
// the offset of the first byte that starts no such character (npos when
// the whole text converted), out holding what came before it. The
// supplementary set after 0x8F has no Shift-JIS form and stops there too.
std::size_t fromEucJp(std::string_view euc, std::string& out);

}  // namespace sjis

// UTF-8 through the code page 932 converter's UTF-8 coding (text/cp932.h).
namespace utf8 {

// Decodes the longest start of text that is well-formed UTF-8 into code
// points; returns its length in bytes (text.size() when all of it is).
std::size_t decode(std::string_view text, std::u32string& codePoints);
// The UTF-8 form of one code point; empty for a value that has none.
std::string encode(char32_t codePoint);
// The UTF-8 form of code points; false when one has none.
bool encodeAll(std::u32string_view codePoints, std::string& out);
// The length of the well-formed UTF-8 character at pos and its code point;
// 0 when the bytes there are not UTF-8.
std::size_t sequenceAt(std::string_view text, std::size_t pos, char32_t& codePoint);

}  // namespace utf8
}  // namespace kesimo

namespace kesimo {
// "ゲーム"_sj: the Shift-JIS bytes of a UTF-8 literal, converted once per run.
// The programs' fixed texts are written this way in the sources.
std::string_view operator""_sj(const char* utf8, std::size_t length);
}  // namespace kesimo
