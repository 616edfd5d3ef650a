// Writes the code page 932 conversion table as C++ source, taken from the C
// library's iconv of the machine that builds: the web edition's C library
// has no code page 932, so it converts with this table instead.
//
//   generate_cp932_table OUTPUT.cpp
//
// The table holds, for every single byte and every lead byte followed by a
// trail byte, the Unicode character iconv decodes (none when it refuses), and the
// encodings of Unicode characters that differ from the lowest code decoding
// to them (code page 932 has several codes for some characters, and a few
// characters that only encode).
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kNone = 0xFFFF;

// Decodes UTF-8 holding exactly one character of the Basic Multilingual
// Plane; kNone otherwise.
std::uint32_t singleCodePoint(const std::string& s) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return kNone;
}

std::string utf8Of(std::uint32_t c) {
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

enum class Outcome { Converted, Incomplete, Refused };

Outcome convert(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[16];
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (rc == static_cast<std::size_t>(-1)) return errno == EINVAL ? Outcome::Incomplete : Outcome::Refused;
  if (inLeft != 0) return Outcome::Refused;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return Outcome::Refused;
  out.assign(buffer, sizeof buffer - outLeft);
  return Outcome::Converted;
}

void writeArray(std::FILE* f, const char* declaration, const std::vector<std::uint16_t>& values) {
  std::fprintf(f, "%s = {", declaration);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::fprintf(f, "%s0x%04X,", i % 12 == 0 ? "\n    " : " ", values[i]);
  }
  std::fprintf(f, "\n};\n\n");
}

void writeBytes(std::FILE* f, const char* declaration, const std::vector<std::uint8_t>& values) {
  std::fprintf(f, "%s = {", declaration);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::fprintf(f, "%s0x%02X,", i % 16 == 0 ? "\n    " : " ", values[i]);
  }
  std::fprintf(f, "\n};\n\n");
}

// Whether a byte can follow a lead byte (0x40-0xFC but 0x7F): no pair with
// another second byte decodes.
bool trailByte(int t) { return t >= 0x40 && t <= 0xFC && t != 0x7F; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_cp932_table OUTPUT.cpp\n");
    return 2;
  }
  iconv_t decoder = iconv_open("UTF-8", "CP932");
  iconv_t encoder = iconv_open("CP932", "UTF-8");
  if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "generate_cp932_table: this C library's iconv has no CP932\n");
    return 1;
  }

  // single[b]: the character of byte b alone; a lead byte is marked in lead.
  std::vector<std::uint16_t> single(256, kNone);
  std::vector<bool> lead(256, false);
  for (int b = 0; b < 256; ++b) {
    std::string out;
    Outcome o = convert(decoder, std::string(1, static_cast<char>(b)), out);
    if (o == Outcome::Converted) {
      std::uint32_t c = singleCodePoint(out);
      single[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(c);
    } else if (o == Outcome::Incomplete) {
      lead[static_cast<std::size_t>(b)] = true;
    }
  }
  std::vector<std::uint16_t> leadBytes;
  std::vector<std::uint16_t> pairs;  // 256 entries per lead byte, in the order of leadBytes
  std::vector<std::uint16_t> inverse(0x10000, kNone);
  for (int b = 0; b < 256; ++b) {
    if (single[static_cast<std::size_t>(b)] != kNone && inverse[single[static_cast<std::size_t>(b)]] == kNone) {
      inverse[single[static_cast<std::size_t>(b)]] = static_cast<std::uint16_t>(b);
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (!lead[static_cast<std::size_t>(b)]) continue;
    leadBytes.push_back(static_cast<std::uint16_t>(b));
    for (int t = 0; t < 256; ++t) {
      std::string in{static_cast<char>(b), static_cast<char>(t)};
      std::string out;
      std::uint16_t value = kNone;
      if (convert(decoder, in, out) == Outcome::Converted) {
        std::uint32_t c = singleCodePoint(out);
        if (c != kNone) value = static_cast<std::uint16_t>(c);
      }
      pairs.push_back(value);
      if (value != kNone && inverse[value] == kNone) inverse[value] = static_cast<std::uint16_t>(b << 8 | t);
    }
  }
  // Encodings that the inverse of the decoding does not give.
  std::vector<std::uint16_t> overrides;  // pairs of character, code (kNone: not encodable)
  for (std::uint32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string out;
    std::uint16_t code = kNone;
    if (convert(encoder, utf8Of(c), out) == Outcome::Converted) {
      if (out.size() == 1) code = static_cast<unsigned char>(out[0]);
      if (out.size() == 2) code = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                             static_cast<unsigned char>(out[1]));
    }
    if (code != inverse[c]) {
      overrides.push_back(static_cast<std::uint16_t>(c));
      overrides.push_back(code);
    }
  }
  iconv_close(decoder);
  iconv_close(encoder);

  // The pairs in a form that compresses well (the page loads this table
  // with the module): only the trail bytes, each entry as its difference
  // from the one before (the first from 0), the differences' high bytes
  // first and then their low bytes, as neighbouring characters mostly lie
  // close together.
  std::vector<std::uint8_t> high;
  std::vector<std::uint8_t> low;
  std::uint16_t previous = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    int trail = static_cast<int>(i % 256);
    if (!trailByte(trail)) {
      if (pairs[i] != kNone) {
        std::fprintf(stderr, "generate_cp932_table: a pair with second byte 0x%02X decodes\n", trail);
        return 1;
      }
      continue;
    }
    std::uint16_t difference = static_cast<std::uint16_t>(pairs[i] - previous);
    previous = pairs[i];
    high.push_back(static_cast<std::uint8_t>(difference >> 8));
    low.push_back(static_cast<std::uint8_t>(difference & 0xFF));
  }
  high.insert(high.end(), low.begin(), low.end());

  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Generated by tools/cp932/generate_cp932_table from the build machine's iconv.\n"
               "#include \"text/cp932.h\"\n\nnamespace kesimo::cp932::table {\n\n");
  writeArray(f, "const std::uint16_t kSingle[256]", single);
  std::vector<std::uint16_t> leadIndex(256, kNone);
  for (std::size_t i = 0; i < leadBytes.size(); ++i) leadIndex[leadBytes[i]] = static_cast<std::uint16_t>(i);
  writeArray(f, "const std::uint16_t kLeadIndex[256]", leadIndex);
  std::fprintf(f, "const std::size_t kLeadCount = %zu;\n\n", leadBytes.size());
  writeBytes(f, ("const std::uint8_t kPairDifferences[" + std::to_string(high.size()) + "]").c_str(), high);
  std::fprintf(f, "const std::size_t kOverrideCount = %zu;\n\n", overrides.size() / 2);
  if (overrides.empty()) overrides = {kNone, kNone};
  writeArray(f, ("const std::uint16_t kOverrides[" + std::to_string(overrides.size()) + "]").c_str(), overrides);
  std::fprintf(f, "}  // namespace kesimo::cp932::table\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
