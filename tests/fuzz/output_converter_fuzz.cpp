// Shift-JIS screen bytes with escape sequences through the output converter.
// The first byte chooses the ambiguous width and where the bytes are split
// into writes. The result is valid UTF-8, holds no control byte but BEL, BS,
// TAB, LF, CR and the ESC of a console command (ESC [ digits and ";", then
// one of A B C D H f J K m s u), no C1 control, and is the same however the
// bytes were split into writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/output_converter.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool isConsoleFinal(char c) {
  return std::string_view("ABCDHfJKmsu").find(c) != std::string_view::npos;
}

void checkTerminalText(std::string_view out) {
  std::size_t i = 0;
  while (i < out.size()) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      KESIMO_FUZZ_CHECK(i + 1 < out.size() && out[i + 1] == '[');
      std::size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
      KESIMO_FUZZ_CHECK(j < out.size() && isConsoleFinal(out[j]));
      i = j + 1;
      continue;
    }
    if (b < 0x20) {
      KESIMO_FUZZ_CHECK(b == 7 || b == 8 || b == 9 || b == 10 || b == 13);
      ++i;
      continue;
    }
    KESIMO_FUZZ_CHECK(b != 0x7F);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length, its continuation bytes, no overlong or
    // surrogate form and no C1 control (which some terminals obey).
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    KESIMO_FUZZ_CHECK(b >= 0xC2 && b <= 0xF4);
    KESIMO_FUZZ_CHECK(i + length <= out.size());
    char32_t cp = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < length; ++k) {
      auto c = static_cast<unsigned char>(out[i + k]);
      KESIMO_FUZZ_CHECK((c & 0xC0) == 0x80);
      cp = (cp << 6) | (c & 0x3F);
    }
    KESIMO_FUZZ_CHECK(cp >= 0xA0);
    KESIMO_FUZZ_CHECK(length < 3 || cp >= 0x800);
    KESIMO_FUZZ_CHECK(cp < 0xD800 || cp > 0xDFFF);
    KESIMO_FUZZ_CHECK(length < 4 || (cp >= 0x10000 && cp <= 0x10FFFF));
    i += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kesimo::AmbiguousWidth;
  using kesimo::OutputConverter;
  if (size == 0) return 0;
  AmbiguousWidth width = (data[0] & 1) != 0 ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  OutputConverter whole(width);
  std::string once = whole.convert(text);
  once += whole.finish();
  checkTerminalText(once);

  // The same bytes in writes of 1 to 8 bytes, lengths drawn from the first byte.
  OutputConverter pieces(width);
  std::string split;
  std::uint32_t state = data[0] * 2654435761u + 1;
  for (std::size_t pos = 0; pos < text.size();) {
    state = state * 1103515245u + 12345u;
    std::size_t n = 1 + (state >> 16) % 8;
    split += pieces.convert(text.substr(pos, n));
    pos += n;
  }
  split += pieces.finish();
  KESIMO_FUZZ_CHECK(split == once);
  return 0;
}
