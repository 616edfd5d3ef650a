// Shift-JIS (code page 932) <-> UTF-8 through the C library's iconv, or,
// where the C library has no code page 932 (the web edition), through the
// table made from the build machine's iconv (console/cp932.h).
#include "console/text.h"

#ifdef KESIMO_CP932_TABLE
#include "console/cp932.h"
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kesimo::sjis {

#ifdef KESIMO_CP932_TABLE

bool fromUtf8(std::string_view utf8, std::string& out) { return cp932::fromUtf8(utf8, out); }
bool toUtf8(std::string_view sjisText, std::string& out) { return cp932::toUtf8(sjisText, out); }

#else

namespace {

// One conversion descriptor per direction, opened on first use and kept:
// opening one costs more than converting a short text, and names are
// converted for every entry of a directory listing.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (usable()) iconv_close(cd_);
    cd_ = reinterpret_cast<iconv_t>(-1);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  bool run(std::string_view in, std::string& out) {
    out.clear();
    if (!usable()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string result;
    result.resize(in.size() * 4 + 8);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = result.data();
    std::size_t outLeft = result.size();
    std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    bool ok = rc != static_cast<std::size_t>(-1) && inLeft == 0;
    if (ok) {
      rc = iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
      ok = rc != static_cast<std::size_t>(-1);
    }
    if (!ok) return false;
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& shiftJisFromUtf8() {
  static thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& utf8FromShiftJis() {
  static thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

}  // namespace

bool fromUtf8(std::string_view utf8, std::string& out) { return shiftJisFromUtf8().run(utf8, out); }
bool toUtf8(std::string_view sjisText, std::string& out) { return utf8FromShiftJis().run(sjisText, out); }

#endif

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
