/*
 * Maps the codes of a Shift-JIS byte stream to the UTF-8 text shown for them, and measures
 * characters in terminal cells. A double-byte code passes a check of both bytes and then reaches
 * one shared table, whose rows are converted on first use; the question of its width takes the
 * same path and then searches sorted range lists for the code point. Single bytes and decorations
 * come from constant data. The returned views point into static storage, so callers need not copy
 * them.
 */
#include "text/shown_glyphs.h"

#include <array>
#include <cstring>
#include <memory>

#include "text/text.h"

namespace kesimo {
namespace {

// Both ends belong to the range, so a lone character has first equal to last. Lists of ranges must
// stay in ascending order without overlaps, because inRanges searches them by halving.
struct Range {
  char32_t first;
  char32_t last;
};

// East Asian Wide and Fullwidth characters of the Basic Multilingual Plane.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E}, {0x3041, 0x3247}, {0x3250, 0x4DBF}, {0x4E00, 0xA4CF}, {0xA960, 0xA97F},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
};

// East Asian Ambiguous characters of the Basic Multilingual Plane.
constexpr Range kAmbiguous[] = {
    {0x00A1, 0x00A1}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00AA, 0x00AA}, {0x00AD, 0x00AE},
    {0x00B0, 0x00B4}, {0x00B6, 0x00BA}, {0x00BC, 0x00BF}, {0x00C6, 0x00C6}, {0x00D0, 0x00D0},
    {0x00D7, 0x00D8}, {0x00DE, 0x00E1}, {0x00E6, 0x00E6}, {0x00E8, 0x00EA}, {0x00EC, 0x00ED},
    {0x00F0, 0x00F0}, {0x00F2, 0x00F3}, {0x00F7, 0x00FA}, {0x00FC, 0x00FC}, {0x00FE, 0x00FE},
    {0x0101, 0x0101}, {0x0111, 0x0111}, {0x0113, 0x0113}, {0x011B, 0x011B}, {0x0126, 0x0127},
    {0x012B, 0x012B}, {0x0131, 0x0133}, {0x0138, 0x0138}, {0x013F, 0x0142}, {0x0144, 0x0144},
    {0x0148, 0x014B}, {0x014D, 0x014D}, {0x0152, 0x0153}, {0x0166, 0x0167}, {0x016B, 0x016B},
    {0x01CE, 0x01DC}, {0x0251, 0x0251}, {0x0261, 0x0261}, {0x02C4, 0x02C4}, {0x02C7, 0x02CD},
    {0x02D0, 0x02D0}, {0x02D8, 0x02DF}, {0x0300, 0x036F}, {0x0391, 0x03A9}, {0x03B1, 0x03C9},
    {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451}, {0x2010, 0x2010}, {0x2013, 0x2016},
    {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022}, {0x2024, 0x2027}, {0x2030, 0x2030},
    {0x2032, 0x2033}, {0x2035, 0x2035}, {0x203B, 0x203B}, {0x203E, 0x203E}, {0x2074, 0x2074},
    {0x207F, 0x207F}, {0x2081, 0x2084}, {0x20AC, 0x20AC}, {0x2103, 0x2103}, {0x2105, 0x2105},
    {0x2109, 0x2109}, {0x2113, 0x2113}, {0x2116, 0x2116}, {0x2121, 0x2122}, {0x2126, 0x2126},
    {0x212B, 0x212B}, {0x2153, 0x2154}, {0x215B, 0x215E}, {0x2160, 0x216B}, {0x2170, 0x2179},
    {0x2189, 0x2189}, {0x2190, 0x2199}, {0x21B8, 0x21B9}, {0x21D2, 0x21D2}, {0x21D4, 0x21D4},
    {0x21E7, 0x21E7}, {0x2200, 0x2200}, {0x2202, 0x2203}, {0x2207, 0x2208}, {0x220B, 0x220B},
    {0x220F, 0x220F}, {0x2211, 0x2211}, {0x2215, 0x2215}, {0x221A, 0x221A}, {0x221D, 0x2220},
    {0x2223, 0x2223}, {0x2225, 0x2225}, {0x2227, 0x222C}, {0x222E, 0x222E}, {0x2234, 0x2237},
    {0x223C, 0x223D}, {0x2248, 0x2248}, {0x224C, 0x224C}, {0x2252, 0x2252}, {0x2260, 0x2261},
    {0x2264, 0x2267}, {0x226A, 0x226B}, {0x226E, 0x226F}, {0x2282, 0x2283}, {0x2286, 0x2287},
    {0x2295, 0x2295}, {0x2299, 0x2299}, {0x22A5, 0x22A5}, {0x22BF, 0x22BF}, {0x2312, 0x2312},
    {0x2460, 0x24E9}, {0x24EB, 0x254B}, {0x2550, 0x2573}, {0x2580, 0x258F}, {0x2592, 0x2595},
    {0x25A0, 0x25A1}, {0x25A3, 0x25A9}, {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD},
    {0x25C0, 0x25C1}, {0x25C6, 0x25C8}, {0x25CB, 0x25CB}, {0x25CE, 0x25D1}, {0x25E2, 0x25E5},
    {0x25EF, 0x25EF}, {0x2605, 0x2606}, {0x2609, 0x2609}, {0x260E, 0x260F}, {0x261C, 0x261C},
    {0x261E, 0x261E}, {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2660, 0x2661}, {0x2663, 0x2665},
    {0x2667, 0x266A}, {0x266C, 0x266D}, {0x266F, 0x266F}, {0x269E, 0x269F}, {0x26BF, 0x26BF},
    {0x26C6, 0x26CD}, {0x26CF, 0x26D3}, {0x26D5, 0x26E1}, {0x26E3, 0x26E3}, {0x26E8, 0x26E9},
    {0x26EB, 0x26F1}, {0x26F4, 0x26F4}, {0x26F6, 0x26F9}, {0x26FB, 0x26FC}, {0x26FE, 0x26FF},
    {0x273D, 0x273D}, {0x2776, 0x277F}, {0x2B56, 0x2B59}, {0x3248, 0x324F}, {0xE000, 0xF8FF},
    {0xFE00, 0xFE0F}, {0xFFFD, 0xFFFD},
};

// Binary search in which lo to hi (hi excluded) are the ranges still possible. A character in a
// gap empties that span: U+303F lies between 0x303E and 0x3041 in kWide, so the answer is false.
template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
  std::size_t lo = 0, hi = N;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (c < ranges[mid].first) {
      hi = mid;
    } else if (c > ranges[mid].last) {
      lo = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

// One double-byte code as it is shown: its UTF-8 bytes and the Unicode
// character they encode (for its width).
struct Glyph {
  // A four-byte character leaves no room for a closing zero, so the end is known from length
  // alone.
  char utf8[4] = {0, 0, 0, 0};
  std::uint8_t length = 0;
  char32_t codePoint = 0;
};

// Expects exactly one well-formed character of n bytes, 1 to 4, and checks nothing itself. For E3
// 81 82 the parts are 0x3000, 0x40 and 0x02, which make U+3042.
char32_t decodeUtf8(const char* s, std::size_t n) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (n == 1) return b(0);
  if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// The text must be one character of at most four bytes, as the copy into the fixed array has no
// check of its own. convertOne tests the size before it calls this.
Glyph glyphOf(std::string_view utf8) {
  Glyph g;
  std::memcpy(g.utf8, utf8.data(), utf8.size());
  g.length = static_cast<std::uint8_t>(utf8.size());
  g.codePoint = decodeUtf8(utf8.data(), utf8.size());
  return g;
}

// Stand-ins for the codes that code page 932 leaves unassigned and the
// alternative course tiles use, each of the same look and two cells wide.
struct StandIn {
  std::uint16_t code;
  const char* utf8;
};
// The high byte of a code is its lead byte and the low byte its trail byte: 0x87E9 is entry 0xE9
// in the row of lead byte 0x87.
constexpr StandIn kStandIns[] = {
    {0x87E9, "木"}, {0x87EA, "■"}, {0x86BF, "┌"}, {0x86C0, "┐"}, {0x86C1, "└"},
    {0x86C2, "┘"}, {0x86C3, "─"}, {0x86C4, "│"}, {0x86C9, "┼"},
};
// This character lies in kWide, so a code without a character still fills two cells and the
// columns after it keep their place.
constexpr const char* kNoCharacter = "〓";

// Every double-byte code (a lead byte and a trail byte). Each
// lead byte's row is converted when a character of it is first shown, so a
// program converts only the few rows its screens use instead of all sixty at
// start-up.
class DoubleByteTable {
 public:
  // The lead byte must satisfy sjis::isLeadByte, or the index falls outside rows_; shownGlyph
  // checks that first. References stay good because a converted row is never replaced.
  const Glyph& at(unsigned char lead, unsigned char trail) {
    std::unique_ptr<Row>& row = rows_[rowIndex(lead)];
    if (!row) row = convertRow(lead);
    return (*row)[trail];
  }

 private:
  using Row = std::array<Glyph, 256>;

  // Closes the gap between the two lead byte ranges: 0x81-0x9F become 0-30 and 0xE0-0xFC become
  // 31-59.
  static std::size_t rowIndex(unsigned char lead) {
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
  }

  static std::unique_ptr<Row> convertRow(unsigned char lead) {
    auto row = std::make_unique<Row>();
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end. Entries that are no trail byte are filled too, so every index of the row holds a
    // glyph.
    for (int trail = 0; trail < 256; ++trail) {
      auto t = static_cast<unsigned char>(trail);
      (*row)[t] = sjis::isTrailByte(t) ? convertOne(lead, t) : glyphOf(kNoCharacter);
    }
    for (const StandIn& s : kStandIns) {
      if ((s.code >> 8) == lead) (*row)[s.code & 0xFF] = glyphOf(s.utf8);
    }
    return row;
  }

  static Glyph convertOne(unsigned char lead, unsigned char trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    // The size test also protects glyphOf, whose array holds four bytes.
    if (!sjis::toUtf8(std::string_view(in, 2), out) || out.empty() || out.size() > 4) {
      return glyphOf(kNoCharacter);
    }
    Glyph g = glyphOf(out);
    // Private-use characters (the user-defined area) have no glyph on a
    // terminal.
    if (g.codePoint >= 0xE000 && g.codePoint <= 0xF8FF) return glyphOf(kNoCharacter);
    return g;
  }

  // 31 lead bytes from the first range and 29 from the second. A null pointer marks a row not
  // converted yet.
  std::array<std::unique_ptr<Row>, 60> rows_{};
};

// Being local to the function, the table is made at the first call and then shared by all later
// ones.
DoubleByteTable& doubleByteTable() {
  static DoubleByteTable table;
  return table;
}

// Decorations for ESC followed by a byte other than '[': one cell each.
const char* decorationFor(unsigned char b) {
  switch (b) {
    case 0x88: return "▘";
    case 0x8A: return "▝";
    case 0x8C: return "▗";
    case 0x8E: return "▖";
    default: return "▚";
  }
}

// The glyph of a pair of bytes; "〓" unless they are a lead and a trail byte.
const Glyph& shownGlyph(unsigned char lead, unsigned char trail) {
  // Static because the function returns a reference, which must outlive the call.
  static const Glyph kNone = glyphOf(kNoCharacter);
  if (!sjis::isLeadByte(lead) || !sjis::isTrailByte(trail)) return kNone;
  return doubleByteTable().at(lead, trail);
}

}  // namespace

std::string_view shownDoubleByte(unsigned char lead, unsigned char trail) {
  const Glyph& g = shownGlyph(lead, trail);
  return std::string_view(g.utf8, g.length);
}

bool shownDoubleByteIsWide(unsigned char lead, unsigned char trail, AmbiguousWidth ambiguous) {
  return cellWidth(shownGlyph(lead, trail).codePoint, ambiguous) >= 2;
}

std::string_view shownDecoration(unsigned char b) { return decorationFor(b); }

std::string_view shownSingleByte(unsigned char b) {
  static constexpr auto kKana = [] {
    // Half-width katakana U+FF61-U+FF9F: EF BD A1..BF, EF BE 80..9F.
    std::array<std::array<char, 3>, 256> kana{};
    for (int b = 0; b < 256; ++b) {
      // Entries for other bytes stay zero; they are not read, since the lookup below makes the
      // same test first.
      if (!sjis::isHalfWidthKatakana(static_cast<unsigned char>(b))) continue;
      char32_t c = sjis::halfWidthKatakanaCodePoint(static_cast<unsigned char>(b));
      // The three-byte UTF-8 form: byte 0xB1 is U+FF71, which gives EF BD B1.
      kana[static_cast<std::size_t>(b)] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    }
    return kana;
  }();
  // Holds each ASCII character at a lasting address, since a view of the parameter b would dangle
  // after the return.
  static constexpr auto kAscii = [] {
    std::array<char, 128> ascii{};
    for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
    return ascii;
  }();
  if (sjis::isPrintableAscii(b)) return std::string_view(&kAscii[b], 1);
  if (sjis::isHalfWidthKatakana(b)) return std::string_view(kKana[b].data(), 3);
  // Must come after the katakana test, because those bytes are also above 0x7F and would turn into
  // "?".
  if (!sjis::isAsciiByte(b)) return "?";  // 0x80, 0xA0, 0xFD-0xFF: no character
  return {};                              // control bytes and DEL
}

bool isWideCharacter(char32_t c) { return inRanges(kWide, c); }
bool isAmbiguousCharacter(char32_t c) { return inRanges(kAmbiguous, c); }

// The wide list is asked first, so the setting affects only characters found in the ambiguous list
// alone. No result is 0: a control character counts as one cell.
int cellWidth(char32_t c, AmbiguousWidth ambiguous) {
  if (isWideCharacter(c)) return 2;
  if (isAmbiguousCharacter(c)) return ambiguous == AmbiguousWidth::Wide ? 2 : 1;
  return 1;
}

}  // namespace kesimo
