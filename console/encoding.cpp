// Shift-JIS (code page 932) <-> UTF-8 through the C library's iconv.
#include "console/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kesimo::sjis {
namespace {

bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  result.resize(in.size() * 4 + 8);
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = result.data();
  std::size_t outLeft = result.size();
  std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  bool ok = rc != static_cast<std::size_t>(-1) && inLeft == 0;
  if (ok) {
    rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    ok = rc != static_cast<std::size_t>(-1);
  }
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - outLeft);
  out = std::move(result);
  return true;
}

}  // namespace

bool fromUtf8(std::string_view utf8, std::string& out) { return convert("CP932", "UTF-8", utf8, out); }
bool toUtf8(std::string_view sjisText, std::string& out) { return convert("UTF-8", "CP932", sjisText, out); }

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  if (!fromUtf8(utf8, out)) {
    std::fprintf(stderr, "internal error: text has no Shift-JIS form: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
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

namespace kesimo {

std::string_view operator""_sj(const char* utf8, std::size_t length) {
  // Literals live for the whole run, so their address identifies them.
  static std::map<const char*, std::string> cache;
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, sjis::fromUtf8(std::string_view(utf8, length))).first;
  return it->second;
}

}  // namespace kesimo
