#include "host/terminal/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

#include "host/terminal/output_converter.h"
#include "text/text.h"

namespace kesimo {
namespace {

// Upper case without "-" and "_": "eucJP", "EUC-JP" and "EUC_JP" are one.
std::string canonical(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out += ascii::toUpper(c);
  }
  return out;
}

// Converts from inPtr on, appending to out, until the input is used up
// (true) or iconv stops at bytes it cannot convert (false, errno says why:
// EILSEQ or EINVAL); inPtr and inLeft are left at those bytes.
bool convertRun(iconv_t cd, char*& inPtr, std::size_t& inLeft, std::string& out) {
  char buffer[1024];
  while (true) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc != static_cast<std::size_t>(-1)) return true;
    if (errno != E2BIG) return false;
  }
}

// Converts one piece of text as a whole; false when iconv cannot.
bool convertWhole(iconv_t cd, std::string_view in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  out.clear();
  return convertRun(cd, inPtr, inLeft, out);
}

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char32_t codePointOf(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  switch (s.size()) {
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default: return b(0);
  }
}

}  // namespace

std::string TerminalCharset::chooseFor(std::string_view codeset) {
  std::string c = canonical(codeset);
  if (c.empty() || c == "UTF8") return "";
  std::string name(codeset);
  if (c == "SHIFTJIS" || c == "SJIS" || c == "CP932" || c == "WINDOWS31J" || c == "MSKANJI") name = "CP932";
  if (c == "EUCJP" || c == "UJIS") name = "EUC-JP";
  // A set that shows Japanese in double-byte characters without shifting
  // states: "あ" comes out as two bytes with the high bit set (so neither
  // ASCII and the Latin sets nor ISO-2022-JP, whose escapes would mix with
  // the screen's own).
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  if (cd == kNone) return "";
  std::string out;
  bool ok = convertWhole(cd, "\xe3\x81\x82", out) && out.size() == 2 &&
            (static_cast<unsigned char>(out[0]) & 0x80) != 0 && (static_cast<unsigned char>(out[1]) & 0x80) != 0;
  iconv_close(cd);
  return ok ? name : "";
}

std::string TerminalCharset::localeCodeset() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return "";
  std::string codeset = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return codeset;
}

TerminalCharset::TerminalCharset(const std::string& iconvName) : name_(iconvName.empty() ? "UTF-8" : iconvName) {
  if (iconvName.empty()) return;
  cd_ = iconv_open(iconvName.c_str(), "UTF-8");
  if (cd_ == kNone) {
    name_ = "UTF-8";
    return;
  }
  if (!convertWhole(cd_, "\xe3\x80\x93", wideStandIn_)) wideStandIn_ = "??";  // 〓
  fromCd_ = iconv_open("UTF-8", iconvName.c_str());
}

TerminalCharset::~TerminalCharset() {
  if (cd_ != kNone) iconv_close(cd_);
  if (fromCd_ != kNone) iconv_close(fromCd_);
}

std::string TerminalCharset::decode(std::string_view typed) {
  if (fromCd_ == kNone) return std::string(typed);
  pendingInput_.append(typed);
  std::string out;
  char* inPtr = pendingInput_.data();
  std::size_t inLeft = pendingInput_.size();
  while (inLeft > 0 && !convertRun(fromCd_, inPtr, inLeft, out)) {
    if (errno == EINVAL) break;  // incomplete: the rest waits for more
    ++inPtr;  // no character: the byte is dropped
    --inLeft;
    iconv(fromCd_, nullptr, nullptr, nullptr, nullptr);
  }
  pendingInput_.erase(0, pendingInput_.size() - inLeft);
  return out;
}

std::string TerminalCharset::encode(std::string_view utf8) {
  if (cd_ == kNone) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  while (inLeft > 0 && !convertRun(cd_, inPtr, inLeft, out)) {
    // A character the set does not have (or a broken byte): a stand-in of
    // the same width, and on after it.
    std::size_t n = std::min(utf8Length(static_cast<unsigned char>(*inPtr)), inLeft);
    char32_t c = codePointOf(std::string_view(inPtr, n));
    out += OutputConverter::isWide(c) ? wideStandIn_ : std::string("?");
    inPtr += n;
    inLeft -= n;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace kesimo
