// Shift-JIS (code page 932) <-> UTF-8 through the table made from the build
// machine's iconv (text/cp932.h): it gives what iconv gives, without
// loading the C library's code page module or opening a conversion
// descriptor with its buffers, and far sooner for the short texts of a
// listing of file names. UTF-8 <-> UTF-32 uses the same converter's UTF-8
// coding.
#include "text/text.h"

#include "text/cp932.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kesimo::sjis {

std::size_t fromEucJp(std::string_view euc, std::string& out) {
  out.clear();
  out.reserve(euc.size());
  auto isPairByte = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  for (std::size_t i = 0; i < euc.size();) {
    unsigned char b = static_cast<unsigned char>(euc[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    unsigned char next = i + 1 < euc.size() ? static_cast<unsigned char>(euc[i + 1]) : 0;
    if (b == 0x8E && next >= 0xA1 && next <= 0xDF) {
      out += static_cast<char>(next);
      i += 2;
      continue;
    }
    if (!isPairByte(b) || !isPairByte(next)) return i;
    // JIS row and cell (0x21-0x7E each) to Shift-JIS: two rows share a
    // first byte, the odd row taking the lower second bytes.
    unsigned j1 = b - 0x80u;
    unsigned j2 = next - 0x80u;
    unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70u : 0xB0u);
    unsigned s2 = (j1 & 1) != 0 ? j2 + 0x1Fu + (j2 >= 0x60 ? 1u : 0u) : j2 + 0x7Eu;
    out += static_cast<char>(s1);
    out += static_cast<char>(s2);
    i += 2;
  }
  return std::string_view::npos;
}

bool fromUtf8(std::string_view utf8, std::string& out) {
  if (isAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  return cp932::fromUtf8(utf8, out);
}

bool toUtf8(std::string_view sjisText, std::string& out) {
  if (isAscii(sjisText)) {
    out.assign(sjisText);
    return true;
  }
  return cp932::toUtf8(sjisText, out);
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  if (!fromUtf8(utf8, out)) {
    const std::string_view shown = utf8.substr(0, utf8.find('\0'));
    std::fputs("internal error: text has no Shift-JIS form: ", stderr);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
  }
  return out;
}

std::string toUtf8(std::string_view sjisText) {
  std::string out;
  if (!toUtf8(sjisText, out)) return std::string(sjisText);
  return out;
}

}  // namespace kesimo::sjis

namespace kesimo::utf8 {

// Through the table converter's UTF-8 coding, which takes and makes UTF-8
// exactly as iconv does (tested against it).
std::size_t decode(std::string_view text, std::u32string& codePoints) {
  codePoints.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::uint32_t c = 0;
    std::size_t length = cp932::decodeUtf8(text, pos, c);
    if (length == 0) break;
    codePoints.push_back(static_cast<char32_t>(c));
    pos += length;
  }
  return pos;
}

bool encodeAll(std::u32string_view codePoints, std::string& out) {
  out.clear();
  for (char32_t cp : codePoints) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.clear();
      return false;
    }
    cp932::appendUtf8(static_cast<std::uint32_t>(cp), out);
  }
  return true;
}

std::string encode(char32_t codePoint) {
  std::string out;
  if (!encodeAll(std::u32string_view(&codePoint, 1), out)) return {};
  return out;
}

std::size_t sequenceAt(std::string_view text, std::size_t pos, char32_t& codePoint) {
  if (pos >= text.size()) return 0;
  std::uint32_t c = 0;
  std::size_t length = cp932::decodeUtf8(text, pos, c);
  if (length > 0) codePoint = static_cast<char32_t>(c);
  return length;
}

}  // namespace kesimo::utf8

namespace kesimo {

std::string_view operator""_sj(const char* utf8, std::size_t length) {
  // Literals live for the whole run, so their address identifies them.
  static std::map<const char*, std::string> cache;
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, sjis::fromUtf8(std::string_view(utf8, length))).first;
  return it->second;
}

}  // namespace kesimo
