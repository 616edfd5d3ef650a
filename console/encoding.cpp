// Shift-JIS (code page 932) <-> UTF-8 through the table made from the build
// machine's iconv (console/cp932.h): it gives what iconv gives, without
// loading the C library's code page module or opening a conversion
// descriptor with its buffers, and far sooner for the short texts of a
// listing of file names. UTF-8 <-> UTF-32 goes through the C library's
// iconv, or, in the web edition, through the table converter's UTF-8 coding.
#include "console/text.h"

#include "console/cp932.h"

#ifndef KESIMO_CP932_TABLE
#include <iconv.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kesimo::sjis {

namespace {

// ASCII is the same in both codings: such a text (a program argument, most
// file names) is taken as it is.
bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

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

#ifndef KESIMO_CP932_TABLE

namespace {

// One conversion descriptor per direction, opened on first use and kept:
// opening one costs more than converting a short text.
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

  // Converts all of in; false (and out empty) when some of it does not.
  bool run(std::string_view in, std::string& out) {
    bool whole = false;
    convert(in, out, whole);
    if (!whole) out.clear();
    return whole;
  }

  // Converts the longest start of in that converts; returns its length.
  std::size_t runPartial(std::string_view in, std::string& out) {
    bool whole = false;
    return convert(in, out, whole);
  }

 private:
  // Converts in up to the first byte that does not convert and returns how
  // far that is; whole tells whether all of it converted.
  std::size_t convert(std::string_view in, std::string& out, bool& whole) {
    out.clear();
    whole = false;
    if (!usable()) return 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // A buffer kept from call to call: names are converted one after the
    // other by the thousand.
    std::size_t room = in.size() * 4 + 8;
    if (buffer_.size() < room) buffer_.resize(room);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = buffer_.data();
    std::size_t outLeft = room;
    std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    whole = rc != static_cast<std::size_t>(-1) && inLeft == 0 &&
            iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    out.assign(buffer_.data(), room - outLeft);
    if (buffer_.size() > 65536) {
      buffer_.clear();  // a long text does not keep its buffer
      buffer_.shrink_to_fit();
    }
    return in.size() - inLeft;
  }

  iconv_t cd_;
  std::string buffer_;
};

// The conversions, each with a descriptor of its own per thread.
enum Conversion { kUtf32FromUtf8, kUtf8FromUtf32 };

template <Conversion which>
Converter& converter() {
  static constexpr const char* kNames[][2] = {
      {"UTF-32LE", "UTF-8"}, {"UTF-8", "UTF-32LE"}};
  static thread_local Converter one(kNames[which][0], kNames[which][1]);
  return one;
}

}  // namespace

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

namespace kesimo::utf8 {

#ifdef KESIMO_CP932_TABLE

// The web edition's C library would bring all of its iconv tables into the
// module for these; the table converter's UTF-8 coding takes UTF-8 exactly
// as iconv does.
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

#else

std::size_t decode(std::string_view text, std::u32string& codePoints) {
  std::string bytes;
  std::size_t valid = sjis::converter<sjis::kUtf32FromUtf8>().runPartial(text, bytes);
  codePoints.clear();
  codePoints.reserve(bytes.size() / 4);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
    codePoints.push_back(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
  }
  return valid;
}

bool encodeAll(std::u32string_view codePoints, std::string& out) {
  std::string in;
  in.reserve(codePoints.size() * 4);
  for (char32_t cp : codePoints) {
    for (int k = 0; k < 4; ++k) in += static_cast<char>((cp >> (8 * k)) & 0xFF);
  }
  return sjis::converter<sjis::kUtf8FromUtf32>().run(in, out);
}

#endif

std::string encode(char32_t codePoint) {
  std::string out;
  if (!encodeAll(std::u32string_view(&codePoint, 1), out)) return {};
  return out;
}

std::size_t sequenceAt(std::string_view text, std::size_t pos, char32_t& codePoint) {
  std::u32string one;
  decode(text.substr(pos, 4), one);
  if (one.empty()) return 0;
  codePoint = one[0];
  return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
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
