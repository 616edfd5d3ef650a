// The table-based code page 932 conversion (the web edition's) gives what
// the C library's iconv gives, for every code in both directions.
#include "text/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>
#include <utility>

#include "text/text.h"

namespace kesimo {
namespace {

// The UTF-8 form of a character, by the converter's own coding (checked
// against iconv below).
std::string utf8Of(char32_t c) {
  std::string s;
  cp932::appendUtf8(static_cast<std::uint32_t>(c), s);
  return s;
}

// Both conversions of one text agree: whether it converts, and to what.
template <typename Table, typename Iconv>
void expectSame(const std::string& in, Table table, Iconv iconvConversion, int& differences) {
  std::string fromTable, fromIconv;
  bool tableOk = table(in, fromTable);
  bool iconvOk = iconvConversion(in, fromIconv);
  if (tableOk != iconvOk || (tableOk && fromTable != fromIconv)) {
    if (++differences <= 10) {
      ADD_FAILURE() << "text of " << in.size() << " bytes, first " << std::hex
                    << static_cast<int>(static_cast<unsigned char>(in[0])) << ": table " << tableOk << " \""
                    << fromTable << "\", iconv " << iconvOk << " \"" << fromIconv << "\"";
    }
  }
}

// The C library's own conversion, which the programs no longer call: the
// table must give what it gives.
bool throughIconv(const char* to, const char* from, const std::string& in, std::string& out) {
  out.clear();
  // One descriptor per direction for the whole test run, closed at its end.
  struct Descriptors {
    std::map<std::pair<std::string, std::string>, iconv_t> opened;
    ~Descriptors() {
      for (auto& entry : opened) {
        if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
      }
    }
  };
  static Descriptors descriptors;
  auto found = descriptors.opened.find({to, from});
  if (found == descriptors.opened.end()) {
    found = descriptors.opened.emplace(std::make_pair(to, from), iconv_open(to, from)).first;
  }
  iconv_t cd = found->second;
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buffer(in.size() * 4 + 8, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  bool whole = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
               iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  if (whole) out.assign(buffer.data(), buffer.size() - outLeft);
  return whole;
}

bool tableToUtf8(const std::string& in, std::string& out) { return cp932::toUtf8(in, out); }
bool iconvToUtf8(const std::string& in, std::string& out) { return throughIconv("UTF-8", "CP932", in, out); }
bool tableFromUtf8(const std::string& in, std::string& out) { return cp932::fromUtf8(in, out); }
bool iconvFromUtf8(const std::string& in, std::string& out) { return throughIconv("CP932", "UTF-8", in, out); }

TEST(Cp932Table, DecodesEveryByteAndBytepairAsIconv) {
  int differences = 0;
  for (int b = 0; b < 256; ++b) {
    expectSame(std::string(1, static_cast<char>(b)), tableToUtf8, iconvToUtf8, differences);
  }
  for (int code = 0; code < 0x10000; ++code) {
    std::string pair{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    expectSame(pair, tableToUtf8, iconvToUtf8, differences);
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932Table, EncodesEveryCharacterAsIconv) {
  int differences = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    expectSame(utf8Of(c), tableFromUtf8, iconvFromUtf8, differences);
  }
  EXPECT_EQ(differences, 0);
}

// A host name is taken only when its Shift-JIS form reads back as the same
// name: the one-pass check agrees with converting there and back.
TEST(Cp932Table, ReversibleEncodingIsAConversionThatReadsBack) {
  auto thereAndBack = [](const std::string& in, std::string& out) {
    std::string back;
    bool ok = cp932::fromUtf8(in, out) && cp932::toUtf8(out, back) && back == in;
    if (!ok) out.clear();
    return ok;
  };
  auto onePass = [](const std::string& in, std::string& out) { return cp932::fromUtf8Reversible(in, out); };
  int differences = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    expectSame(utf8Of(c), onePass, thereAndBack, differences);
  }
  for (const std::string s : {"", "さんすう.VEX", "ｱ―～X", "A\xc2\xa5", "A\xff", "\xe3\x81", "\xe2\x88\xb5\xe2\x88\xb5"}) {
    expectSame(s, onePass, thereAndBack, differences);
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932Table, WholeTextsAndMalformedInputAsIconv) {
  int differences = 0;
  const std::string shiftJis[] = {
      "",  "ABC\r\n", "\x82\xa0\x82\xa2X", "A\x82", "\x81\x5c\x81\x5c", "\x87\xe9", "\xf0\x40", "\x82\xa0\x0a\x81",
  };
  for (const std::string& s : shiftJis) expectSame(s, tableToUtf8, iconvToUtf8, differences);
  const std::string utf8[] = {
      "",           "あいう森", "\xe2\x80\x95", "\xc0\x80", "\xed\xa0\x80", "\xf0\x9f\x98\x80",
      "\xe3\x81",   "\x80",     "A\xff",        "ｱ―～",     "\xef\xbb\xbf" "A",
      // Overlong forms of characters code page 932 has (§ U+00A7, ― U+2015,
      // あ U+3042), surrogates, beyond U+10FFFF, and bytes F5-FF.
      "\xe0\x82\xa7", "\xc1\xa7", "\xf0\x82\x80\x95", "\xf0\x83\x81\x82", "\xe0\x9f\xbf",
      "\xed\xa0\x80", "\xed\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80",
      "\xfc\x84\x80\x80\x80\x80", "\xfe", "\xff", "A\xe0\x82\xa7" "B",
  };
  for (const std::string& s : utf8) expectSame(s, tableFromUtf8, iconvFromUtf8, differences);
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace kesimo

namespace kesimo {
namespace {

// The table converter's UTF-8 coding (utf8::decode and encode) takes and
// makes UTF-8 as the C library's iconv does.
TEST(Cp932Utf8, CodesEveryCharacterAndRefusesMalformedInputAsIconv) {
  int differences = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string mine;
    cp932::appendUtf8(static_cast<std::uint32_t>(c), mine);
    std::uint32_t back = 0;
    std::string utf32;
    for (int k = 0; k < 4; ++k) utf32 += static_cast<char>((c >> (8 * k)) & 0xFF);
    std::string fromIconv;
    throughIconv("UTF-8", "UTF-32LE", utf32, fromIconv);
    if ((mine != fromIconv || cp932::decodeUtf8(mine, 0, back) != mine.size() || back != c) &&
        ++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
  }
  EXPECT_EQ(differences, 0);

  const std::string texts[] = {"\x80", "\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xF5\x80\x80\x80", "\xFE", "\xE3\x81", "\xE3\x41\x82", "a\xE3\x81\x82\xFF",
                               "\xE0\x82\xA7", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xED\xBF\xBF", "\xFF"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // iconv takes the longest well-formed start of the text.
    std::u32string fromIconv;
    std::size_t valid = text.size();
    std::string utf32;
    while (!throughIconv("UTF-32LE", "UTF-8", text.substr(0, valid), utf32)) --valid;
    for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
      auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf32[i + k])); };
      fromIconv.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    std::u32string fromTable;
    EXPECT_EQ(utf8::decode(text, fromTable), valid);
    EXPECT_EQ(fromTable, fromIconv);
  }
}

}  // namespace
}  // namespace kesimo
