#include "text/cp932.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace kesimo::cp932 {
namespace {

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::size_t kTrailBytes = 188;

// The character of every lead byte + second byte, 256 a lead byte, unpacked
// from the table on first use.
class Pairs {
 public:
  Pairs() : characters_(table::kLeadCount * 256, kNone) {
    const std::size_t count = table::kLeadCount * kTrailBytes;
    std::uint16_t character = 0;
    std::size_t at = 0;
    for (std::size_t row = 0; row < table::kLeadCount; ++row) {
      for (std::size_t trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        character = static_cast<std::uint16_t>(
            character + (table::kPairDifferences[at] << 8 | table::kPairDifferences[count + at]));
        ++at;
        characters_[row * 256 + trail] = character;
      }
    }
  }
  std::uint16_t of(std::uint16_t row, std::uint8_t trail) const {
    return characters_[static_cast<std::size_t>(row) * 256 + trail];
  }

 private:
  std::vector<std::uint16_t> characters_;
};

const Pairs& pairs() {
  static const Pairs instance;
  return instance;
}

// The code of every character of the Basic Multilingual Plane, made from
// the table on first use.
class Encoder {
 public:
  Encoder() {
    codes_.fill(kNone);
    for (int b = 0; b < 256; ++b) {
      std::uint16_t c = table::kSingle[b];
      if (c != kNone && codes_[c] == kNone) codes_[c] = static_cast<std::uint16_t>(b);
    }
    const Pairs& p = pairs();
    for (int lead = 0; lead < 256; ++lead) {
      std::uint16_t row = table::kLeadIndex[lead];
      if (row == kNone) continue;
      for (int trail = 0; trail < 256; ++trail) {
        std::uint16_t c = p.of(row, static_cast<std::uint8_t>(trail));
        if (c != kNone && codes_[c] == kNone) codes_[c] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    for (std::size_t i = 0; i < table::kOverrideCount; ++i) {
      codes_[table::kOverrides[2 * i]] = table::kOverrides[2 * i + 1];
    }
  }
  std::uint16_t codeOf(std::uint32_t c) const { return c < 0x10000 ? codes_[c] : kNone; }

 private:
  std::array<std::uint16_t, 0x10000> codes_{};
};

// The character a code reads back as (kNone when none).
std::uint16_t characterOf(std::uint16_t code) {
  if (code <= 0xFF) return table::kSingle[code];
  std::uint16_t row = table::kLeadIndex[code >> 8];
  if (row == kNone) return kNone;
  return pairs().of(row, static_cast<std::uint8_t>(code & 0xFF));
}

const Encoder& encoder() {
  static const auto instance = std::make_unique<Encoder>();
  return *instance;
}

}  // namespace

// Decodes one UTF-8 character at pos as iconv takes it: well-formed, shortest
// form, no surrogates. Returns its length, or 0 when it is malformed.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, std::uint32_t& c) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
  std::uint32_t first = b(pos);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (first < 0x80) {
    c = first;
    return 1;
  } else if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    c = first & 0x1F;
    minimum = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    c = first & 0x0F;
    minimum = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    c = first & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    std::uint32_t next = b(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

void appendUtf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Both conversions write into out, whose buffer is kept from call to call
// (names are converted by the thousand), and leave it empty on failure.
bool toUtf8(std::string_view sjisText, std::string& out) {
  out.clear();
  out.reserve(sjisText.size() * 3 / 2 + 4);
  for (std::size_t i = 0; i < sjisText.size(); ++i) {
    // A lead byte takes the next byte with it; one at the very end is no
    // character (the table has none for a lead byte alone).
    std::uint16_t code = static_cast<unsigned char>(sjisText[i]);
    if (table::kLeadIndex[code] != kNone && i + 1 < sjisText.size()) {
      code = static_cast<std::uint16_t>(code << 8 | static_cast<unsigned char>(sjisText[++i]));
    }
    std::uint16_t c = characterOf(code);
    if (c == kNone) {
      out.clear();
      return false;
    }
    appendUtf8(c, out);
  }
  return true;
}

namespace {

bool encode(std::string_view utf8, std::string& out, bool reversible) {
  // A character hardly ever takes more bytes in code page 932 than in UTF-8,
  // so the result is written into room of the input's size (grown when it
  // must be) and cut to its end.
  out.resize(utf8.size());
  std::size_t at = 0;
  const Encoder& e = encoder();
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t c = static_cast<unsigned char>(utf8[i]);
    std::size_t length = c < 0x80 ? 1 : decodeUtf8(utf8, i, c);
    std::uint16_t code = length == 0 ? kNone : e.codeOf(c);
    if (code == kNone || (reversible && characterOf(code) != c)) {
      out.clear();
      return false;
    }
    if (at + 2 > out.size()) out.resize(at + 2);
    if (code > 0xFF) out[at++] = static_cast<char>(code >> 8);
    out[at++] = static_cast<char>(code & 0xFF);
    i += length;
  }
  out.resize(at);
  return true;
}

}  // namespace

bool fromUtf8(std::string_view utf8, std::string& out) { return encode(utf8, out, false); }

bool fromUtf8Reversible(std::string_view utf8, std::string& out) { return encode(utf8, out, true); }

}  // namespace kesimo::cp932
