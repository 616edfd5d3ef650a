// Shift-JIS (code page 932) <-> UTF-8 through a table made at build time from
// the build machine's iconv (tools/cp932/generate_cp932_table.cpp). The web
// edition converts with it, as its C library has no code page 932; both
// functions give exactly what the C library's iconv gives: the whole text
// converted, or false when any character has no form in the other coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesimo::cp932 {

bool toUtf8(std::string_view sjisText, std::string& out);
bool fromUtf8(std::string_view utf8, std::string& out);

namespace table {
// Unicode character of each single byte (0xFFFF: none or a lead byte).
extern const std::uint16_t kSingle[256];
// Row of each lead byte in kPairs (0xFFFF: no lead byte).
extern const std::uint16_t kLeadIndex[256];
extern const std::size_t kLeadCount;
// 256 entries per lead byte: the character of lead byte + trail byte.
extern const std::uint16_t kPairs[];
// Pairs of Unicode character and code (0xFFFF: not encodable) where the
// encoding is not the lowest code that decodes to the character.
extern const std::size_t kOverrideCount;
extern const std::uint16_t kOverrides[];
}  // namespace table

}  // namespace kesimo::cp932
