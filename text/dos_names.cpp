/*
 * Checks, splits, matches and converts DOS names held as Shift-JIS bytes. A full path goes through
 * fileNameValid, which cuts it at nameOffset, gives the front to directoryPathValid and the rest
 * to nameValid. Both end in checkName, which asks allowedCharAt about the characters one by one.
 * Nothing is kept between calls; the only table is built at compile time.
 */
#include "text/dos_names.h"

#include <array>

#include "text/cp932.h"
#include "text/text.h"

namespace kesimo::dos {
namespace {

// The single bytes a name may hold, as a table: folders are checked name by
// name, thousands at a time.
constexpr bool singleByteAllowed(unsigned char b) {
  if (ascii::isLetter(static_cast<char>(b)) || (b >= '0' && b <= '9')) return true;
  if (sjis::isHalfWidthKatakana(b)) return b != 0xA4;  // 0xA4 (､) separates words
  switch (b) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')':
    case '-': case '^': case '{': case '}': case '~': case '_': case '@':
      return true;
    default:
      return false;
  }
}

constexpr std::array<bool, 256> kSingleByteAllowed = [] {
  std::array<bool, 256> allowed{};
  for (int b = 0; b < 256; ++b) allowed[b] = singleByteAllowed(static_cast<unsigned char>(b));
  return allowed;
}();

}  // namespace

// The byte behind a lead byte is skipped unseen, so looking for "\" in 0x83 0x5C 0x5C gives 2, not
// 1. A lead byte at the very end counts as a single byte.
std::size_t findChar(std::string_view text, char c) {
  std::size_t size = text.size();
  for (std::size_t pos = 0; pos < size;) {
    bool pair = sjis::isLeadByte(text[pos]) && pos + 1 < size;
    if (text[pos] == c && !pair) return pos;
    pos += pair ? 2 : 1;
  }
  return std::string_view::npos;
}

// Reads text[pos] unchecked, so pos must lie inside text. length is 2 only for a well-formed pair,
// even a refused separator, and 1 otherwise.
bool allowedCharAt(std::string_view text, std::size_t pos, std::size_t& length) {
  auto b = static_cast<unsigned char>(text[pos]);
  length = 1;
  if (sjis::isLeadByte(b)) {
    // A lead byte needs a real trail byte; the three double-byte word
    // separators (full-width blank, ideographic comma, full-width comma)
    // are never part of a name.
    if (pos + 1 >= text.size() || !sjis::isTrailByte(text[pos + 1])) return false;
    length = 2;
    std::uint16_t code = sjis::charCode(text, pos);
    return code != 0x8140 && code != 0x8141 && code != 0x8143;
  }
  return kSingleByteAllowed[b];
}

// One pass over the name: each character allowed, at most one "." (which
// is no name character), then the lengths of the two parts.
NameCheck checkName(std::string_view name) {
  // baseLength is filled in only once the scan has passed the whole name; a fault returned before
  // that leaves it 0.
  NameCheck check;
  std::size_t size = name.size();
  if (size == 0 || name[0] == '.') {
    check.fault = NameFault::NoBase;
    return check;
  }
  std::size_t dot = std::string_view::npos;
  for (std::size_t pos = 0; pos < size;) {
    // Only the first "." is taken here. A later one falls through to allowedCharAt, which refuses
    // it, so "A.B.C" gives SecondDot at position 3.
    if (name[pos] == '.' && dot == std::string_view::npos) {
      dot = pos++;
    } else {
      std::size_t length = 0;
      if (!allowedCharAt(name, pos, length)) {
        check.fault = name[pos] == '.' ? NameFault::SecondDot : NameFault::Character;
        check.position = pos;
        return check;
      }
      pos += length;
    }
  }
  // Lengths count bytes, so four double-byte characters fill a base name. The tests for npos below
  // matter: without a dot, size - dot - 1 wraps round to size, and "ABCD" would pass for a name
  // with a long extension.
  check.baseLength = dot == std::string_view::npos ? size : dot;
  if (check.baseLength == 0) {
    check.fault = NameFault::NoBase;
  } else if (check.baseLength > 8) {
    check.fault = NameFault::LongBase;
  } else if (dot != std::string_view::npos && size - dot - 1 == 0) {
    check.fault = NameFault::NoExtension;
  } else if (dot != std::string_view::npos && size - dot - 1 > 3) {
    check.fault = NameFault::LongExtension;
  }
  return check;
}

bool nameValid(std::string_view name, std::size_t& baseLength) {
  NameCheck check = checkName(name);
  baseLength = check.baseLength;
  return check.fault == NameFault::None;
}

bool nameValid(std::string_view name) {
  std::size_t baseLength = 0;
  return nameValid(name, baseLength);
}

// Each separator overwrites the offset, so the last one wins: "A:\DIR\X.DAT" gives 7.
std::size_t nameOffset(std::string_view text) {
  std::size_t offset = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += sjis::charLength(text, pos)) {
    if ((text[pos] == ':' || text[pos] == '\\') && sjis::charLength(text, pos) == 1) offset = pos + 1;
  }
  return offset;
}

bool fileNameValid(std::string_view text) {
  if (text.size() > kMaxPathBytes) return false;
  std::size_t offset = nameOffset(text);
  // An empty directory part is skipped because directoryPathValid refuses empty text. A path
  // ending in "\" fails below, where the name left over is empty.
  if (offset > 0 && !directoryPathValid(text.substr(0, offset))) return false;
  return nameValid(text.substr(offset));
}

bool directoryPathValid(std::string_view text) {
  if (text.size() > kMaxPathBytes) return false;
  std::size_t colon = findChar(text, ':');
  if (colon != std::string_view::npos) {
    // Testing the colon's place first makes sure that text[0] exists. A second colon is refused
    // later, as a character no component may hold.
    if (colon != 1 || !ascii::isLetter(text[0])) return false;
    text.remove_prefix(2);
    if (text.empty()) return true;
  } else if (text.empty()) {
    return false;
  }
  // Text cannot be empty here. Taking off the root "\" keeps it from counting as an empty
  // component, which is accepted only in last place: "\" passes, "A\\B" does not.
  if (text.front() == '\\') text.remove_prefix(1);
  // Components up to each "\"; the last one may be empty (a trailing "\").
  while (true) {
    std::size_t sep = findChar(text, '\\');
    std::string_view component = text.substr(0, sep);
    bool last = sep == std::string_view::npos;
    // "." and ".." need their own test, since checkName refuses a leading dot.
    if (!(component == "." || component == ".." || nameValid(component) || (last && component.empty()))) {
      return false;
    }
    if (last) return true;
    text.remove_prefix(sep + 1);
  }
}

// "NAME" and "NAME." give the same parts, both with an empty extension.
NameParts splitName(std::string_view name) {
  if (name == "." || name == "..") return {name, {}};
  std::size_t dot = findChar(name, '.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool partMatches(std::string_view pattern, std::string_view part) {
  std::size_t p = 0;
  std::size_t n = 0;
  while (p < pattern.size()) {
    // Whatever follows the "*" in the pattern is ignored: "A*B" matches "AC".
    if (pattern[p] == '*') return true;
    if (pattern[p] == '?') {
      if (n < part.size()) n += sjis::charLength(part, n);
      ++p;
      continue;
    }
    if (n >= part.size()) return false;
    std::size_t pl = sjis::charLength(pattern, p);
    std::size_t nl = sjis::charLength(part, n);
    if (pl != nl) return false;
    // Case is ignored for single bytes only; raising a trail byte would make different characters
    // equal.
    if (pl == 1) {
      if (ascii::toUpper(pattern[p]) != ascii::toUpper(part[n])) return false;
    } else if (pattern.substr(p, 2) != part.substr(n, 2)) {
      return false;
    }
    p += pl;
    n += nl;
  }
  return n >= part.size();
}

// The parts are matched separately, so "*.*" also finds names without an extension, while "*"
// alone finds only those.
bool nameMatches(std::string_view pattern, std::string_view name) {
  if (pattern == "." || pattern == "..") return name == pattern;
  NameParts want = splitName(pattern);
  NameParts have = splitName(name);
  return partMatches(want.base, have.base) && partMatches(want.extension, have.extension);
}

bool foldCase(std::string_view text, std::string& folded) {
  bool copied = false;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = sjis::charLength(text, pos);
    if (length == 1 && ascii::toUpper(text[pos]) != text[pos]) {
      // The copy is made at the first letter to raise. Folding never changes the length, so
      // positions in text hold for folded too.
      if (!copied) folded.assign(text);
      copied = true;
      folded[pos] = ascii::toUpper(text[pos]);
    }
    pos += length;
  }
  return copied;
}

std::string foldCase(std::string_view text) {
  std::string folded;
  if (!foldCase(text, folded)) folded.assign(text);
  return folded;
}

std::string_view cutToBytes(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t length = sjis::charLength(text, end);
    // A pair that would cross the limit is left out whole: "A" and a double-byte character cut to
    // 2 bytes give "A". The result is a view into text and lives no longer than its bytes.
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

bool fromHostName(std::string_view hostName, std::string& dosName) {
  // ASCII has the same bytes in both codings, so such names skip the conversion.
  if (sjis::isAscii(hostName)) {
    dosName.assign(hostName);
    return true;
  }
  return cp932::fromUtf8Reversible(hostName, dosName);
}

bool toHostName(std::string_view dosName, std::string& hostName) {
  if (!sjis::toUtf8(dosName, hostName)) return false;
  // A "/" would split the component and a NUL would end it early in a host path. hostName keeps
  // the converted text when this test fails, so go by the result alone.
  return !hostName.empty() && hostName.find('/') == std::string::npos && hostName.find('\0') == std::string::npos;
}

}  // namespace kesimo::dos
