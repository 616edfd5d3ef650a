// The table-based code page 932 conversion (the web edition's) gives what
// the C library's iconv gives, for every code in both directions.
#include "console/cp932.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text.h"

namespace kesimo {
namespace {

// Three branches carry a code up to U+FFFF, as far as the caller goes; a higher one would need a
// fourth byte. U+3042 gives 0xE0|3, 0x80|1 and 0x80|2, that is E3 81 82.
std::string utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Both conversions of one text agree: whether it converts, and to what.
template <typename Table, typename Iconv>
void expectSame(const std::string& in, Table table, Iconv iconvConversion, int& differences) {
  std::string fromTable, fromIconv;
  bool tableOk = table(in, fromTable);
  bool iconvOk = iconvConversion(in, fromIconv);
  // The texts are compared when both conversions succeed; what a refused conversion leaves in its
  // output does not matter.
  if (tableOk != iconvOk || (tableOk && fromTable != fromIconv)) {
    // The count goes on past ten, where the messages stop, so the caller's check for zero still
    // sees a difference that was not printed.
    if (++differences <= 10) {
      // For an empty text in[0] is the terminating NUL, so the message shows 0.
      ADD_FAILURE() << "text of " << in.size() << " bytes, first " << std::hex
                    << static_cast<int>(static_cast<unsigned char>(in[0])) << ": table " << tableOk << " \""
                    << fromTable << "\", iconv " << iconvOk << " \"" << fromIconv << "\"";
    }
  }
}

// These adapters give expectSame plain functions of one signature. The sjis names are overloaded
// (there is also a one-argument form), so a template parameter could not be deduced from them
// directly.
bool tableToUtf8(const std::string& in, std::string& out) { return cp932::toUtf8(in, out); }
bool iconvToUtf8(const std::string& in, std::string& out) { return sjis::toUtf8(in, out); }
bool tableFromUtf8(const std::string& in, std::string& out) { return cp932::fromUtf8(in, out); }
bool iconvFromUtf8(const std::string& in, std::string& out) { return sjis::fromUtf8(in, out); }

TEST(Cp932Table, DecodesEveryByteAndBytepairAsIconv) {
  int differences = 0;
  for (int b = 0; b < 256; ++b) {
    expectSame(std::string(1, static_cast<char>(b)), tableToUtf8, iconvToUtf8, differences);
  }
  // The 65536 pairs include two single-byte characters side by side, a lead byte with a wrong
  // trail byte, and NULs. The high byte comes first: 0x82A0 becomes 82 A0.
  for (int code = 0; code < 0x10000; ++code) {
    std::string pair{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    expectSame(pair, tableToUtf8, iconvToUtf8, differences);
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932Table, EncodesEveryCharacterAsIconv) {
  int differences = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Surrogates are no characters and have no valid UTF-8; skipping these 2048 codes leaves 63488
    // to compare.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    expectSame(utf8Of(c), tableFromUtf8, iconvFromUtf8, differences);
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932Table, WholeTextsAndMalformedInputAsIconv) {
  int differences = 0;
  const std::string shiftJis[] = {
      "",  "ABC\r\n", "\x82\xa0\x82\xa2X", "A\x82", "\x81\x5c\x81\x5c", "\x87\xe9", "\xf0\x40", "\x82\xa0\x0a\x81",
  };
  for (const std::string& s : shiftJis) expectSame(s, tableToUtf8, iconvToUtf8, differences);
  // Among these are an overlong NUL (C0 80), a surrogate (ED A0 80), a character above U+FFFF and
  // a sequence cut short. The last text is two literals because its A is a hex digit and would be
  // read into the escape before it.
  const std::string utf8[] = {
      "",           "あいう森", "\xe2\x80\x95", "\xc0\x80", "\xed\xa0\x80", "\xf0\x9f\x98\x80",
      "\xe3\x81",   "\x80",     "A\xff",        "ｱ―～",     "\xef\xbb\xbf" "A",
  };
  for (const std::string& s : utf8) expectSame(s, tableFromUtf8, iconvFromUtf8, differences);
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kesimo

namespace kesimo {
namespace {

// The table converter's UTF-8 coding (the web edition's utf8::decode and
// encode) takes and makes UTF-8 as the C library's iconv does.
TEST(Cp932Utf8, CodesEveryCharacterAndRefusesMalformedInputAsIconv) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string mine;
    cp932::appendUtf8(static_cast<std::uint32_t>(c), mine);
    std::uint32_t back = 0;
    // A code passes if both encoders agree and decoding takes the whole sequence and gives the
    // code back.
    if ((mine != utf8::encode(c) || cp932::decodeUtf8(mine, 0, back) != mine.size() || back != c) &&
        ++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  EXPECT_EQ(differences, 0);

  const std::string texts[] = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xF5\x80\x80\x80", "\xFE", "\xE3\x81", "\xE3\x41\x82", "a\xE3\x81\x82\xFF"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::u32string fromIconv;
    std::size_t valid = utf8::decode(text, fromIconv);
    std::size_t pos = 0;
    std::u32string fromTable;
    while (pos < text.size()) {
      std::uint32_t c = 0;
      std::size_t length = cp932::decodeUtf8(text, pos, c);
      // A length of 0 means refused. Without this break pos would stay where it is and the loop
      // would not end.
      if (length == 0) break;
      fromTable.push_back(static_cast<char32_t>(c));
      pos += length;
    }
    // Both decoders must stop at the same byte: the last text gives two characters, 1 + 3 bytes,
    // and stops at offset 4 before the FF.
    EXPECT_EQ(pos, valid);
    EXPECT_EQ(fromTable, fromIconv);
  }
}

}  // namespace
}  // namespace kesimo
