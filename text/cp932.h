// Shift-JIS (code page 932) <-> UTF-8 through a table made at build time from
// the build machine's iconv (tools/cp932/generate_cp932_table.cpp). Both
// editions convert with it (the web edition's C library has no code page
// 932); both functions give exactly what the C library's iconv gives: the
// whole text converted, or false when any character has no form in the
// other coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesimo::cp932 {

bool toUtf8(std::string_view sjisText, std::string& out);
bool fromUtf8(std::string_view utf8, std::string& out);
// fromUtf8, and true only when toUtf8 of the result gives utf8 back (a
// character of two Unicode forms has one code, which reads back as one of
// them). One pass: each character's code is read back as it is made.
bool fromUtf8Reversible(std::string_view utf8, std::string& out);

// One UTF-8 character at pos, taken as iconv takes it (well-formed, shortest
// form, no surrogates, at most U+10FFFF): its length, or 0 when malformed.
// The programs' UTF-8 coding (utf8:: in text/text.h) uses these two, so
// that the C library's iconv, with its many tables, stays out of the web
// edition's module.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, std::uint32_t& c);
// Appends the UTF-8 form of a Unicode scalar value.
void appendUtf8(std::uint32_t c, std::string& out);

namespace table {
// Unicode character of each single byte (0xFFFF: none or a lead byte).
extern const std::uint16_t kSingle[256];
// Row of each lead byte among the pairs (0xFFFF: no lead byte).
extern const std::uint16_t kLeadIndex[256];
extern const std::size_t kLeadCount;
// The character of each lead byte + trail byte (0x40-0xFC but 0x7F; 188 a
// lead byte, 0xFFFF: none), lead byte by lead byte, each as its difference
// from the one before (the first from 0, modulo 0x10000): the differences'
// high bytes, then their low bytes.
extern const std::uint8_t kPairDifferences[];
// Pairs of Unicode character and code (0xFFFF: not encodable) where the
// encoding is not the lowest code that decodes to the character.
extern const std::size_t kOverrideCount;
extern const std::uint16_t kOverrides[];
}  // namespace table

}  // namespace kesimo::cp932
