/*
 * Checks how Shift-JIS console output, with its escape sequences and control bytes, becomes UTF-8
 * text for a terminal. convertAll() runs a whole input through a fresh OutputConverter and ends
 * with finish(), which gives out a '?' for a lead byte still held. The converter keeps a started
 * character or sequence between calls, so the tests that split their input use one object
 * throughout. Cell counts matter because a narrow terminal draws some double-byte characters one
 * cell wide, and the converter adds a blank for the second cell.
 */
#include "host/terminal/output_converter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>

#include "text/text.h"

namespace kesimo {
namespace {

std::string convertAll(std::string_view bytes, AmbiguousWidth width = AmbiguousWidth::Narrow) {
  OutputConverter c(width);
  std::string out = c.convert(bytes);
  return out + c.finish();
}

struct Case {
  const char* what;
  std::string input;
  std::string narrow;
  std::string wide;  // empty: same as narrow
};

TEST(OutputConverter, ConvertsTextSequencesAndControls) {
  const std::string esc = "\x1b";
  const Case cases[] = {
      {"plain text and line ends", "AB 1\r\n", "AB 1\r\n", ""},
      {"kana and kanji take two cells by themselves", std::string("ゴール森"_sj), "ゴール森", ""},
      {"ambiguous characters get a blank when drawn narrow", std::string("◆◇◇◆X"_sj), "◆ ◇ ◇ ◆ X",
       "◆◇◇◆X"},
      {"arrows, stars, marks", std::string("←↑→↓★※×"_sj), "← ↑ → ↓ ★ ※ × ", "←↑→↓★※×"},
      {"Greek and Cyrillic", std::string("αЖ"_sj), "α Ж ", "αЖ"},
      {"half-width katakana", std::string("ｱｲ"_sj), "ｱｲ", ""},
      {"backslash, tilde, wave dash", "\\~\x81\x60", "\\~～", ""},
      {"full-width digits", "\x82\x50\x82\x4f", "１０", ""},
      {"cursor placement and colours pass", esc + "[23;5H" + esc + "[1;33;7mA" + esc + "[0m",
       esc + "[23;5H" + esc + "[1;33;7mA" + esc + "[0m", ""},
      {"a clear also homes the cursor", esc + "[2J", esc + "[2J" + esc + "[H", ""},
      {"other sequences are dropped", esc + "[6n" + esc + "[?1049h" + esc + "[1;25r" + esc + "[?1000hA", "A", ""},
      {"decoration pairs", esc + "\x88" + esc + "\x8a" + esc + "\x8c" + esc + "\x8e" + esc + "Z",
       "▘▝▗▖▚", ""},
      {"ESC before a control byte is dropped", esc + "\r\n", "\r\n", ""},
      {"bell, backspace, tab pass; other controls are dropped",
       std::string("\a\b\t\x01\x1a\x7f") + std::string(1, '\0') + "Z", "\a\b\tZ", ""},
      {"tree and wall tiles", "\x87\xe9\x87\xea", "木■ ", "木■"},
      {"thick box drawing tiles", "\x86\xbf\x86\xc3\x86\xc0\x86\xc4\x86\xc1\x86\xc2\x86\xc9",
       "┌ ─ ┐ │ └ ┘ ┼ ", "┌─┐│└┘┼"},
      {"other unassigned and user-defined codes", "\x85\x40\xf0\x40", "〓〓", ""},
      {"a lead byte before a byte that is no trail byte", "\x81\x7f\x81\x20", "?? ", ""},
      {"bytes that are no character", "\x80\xa0\xfd\xfe\xff", "?????", ""},
      {"a lead byte before a control keeps the control", "\x82\r\n", "?\r\n", ""},
      {"a lead byte before an escape keeps the sequence", "\x82" + esc + "[2J", "?" + esc + "[2J" + esc + "[H",
       ""},
      {"a lead byte left at the end", "A\x82", "A?", ""},
      {"an overlong sequence is dropped with its rest", esc + "[" + std::string(60, '1') + "HA", "A", ""},
      {"a broken sequence gives way to the next byte", esc + "[1\rA", "\rA", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertAll(c.input), c.narrow) << c.what;
    EXPECT_EQ(convertAll(c.input, AmbiguousWidth::Wide), c.wide.empty() ? c.narrow : c.wide) << c.what;
  }
}

TEST(OutputConverter, CharactersAndSequencesSplitAcrossWrites) {
  OutputConverter c;
  EXPECT_EQ(c.convert("A\x82"), "A");
  // 0x50 alone would be the letter P; the 0x82 held from the last call makes it a full-width
  // digit.
  EXPECT_EQ(c.convert("\x50"), "１");
  EXPECT_EQ(c.convert("\x1b"), "");
  EXPECT_EQ(c.convert("[2"), "");
  // J ends the sequence begun two calls earlier, while 0x81 starts a character that the next call
  // completes.
  EXPECT_EQ(c.convert("J\x81"), "\x1b[2J\x1b[H");
  EXPECT_EQ(c.convert("\x9f"), "◆ ");
  EXPECT_EQ(c.convert("\x82"), "");
  EXPECT_EQ(c.finish(), "?");
  // finish() must also forget the lead byte: B is 0x42, a possible trail byte, and would otherwise
  // be joined to it.
  EXPECT_EQ(c.convert("B"), "B");
}

// Cells of UTF-8 text as the C library counts them (as tmux does).
int cellsOf(const std::string& utf8) {
  // The result depends on the LC_CTYPE locale, which the caller must have set to UTF-8. It is -1
  // for text that can't be measured.
  std::mbstate_t state{};
  int cells = 0;
  const char* p = utf8.data();
  std::size_t left = utf8.size();
  while (left > 0) {
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, p, left, &state);
    // mbrtowc reports invalid and incomplete characters as the largest size_t values, so n > left
    // catches both; 0 means a zero byte.
    if (n == 0 || n > left) return -1;
    int w = ::wcwidth(wc);
    if (w < 0) return -1;
    cells += w;
    p += n;
    left -= n;
  }
  return cells;
}

TEST(OutputConverter, EveryDoubleByteCodeTakesTwoCellsOnANarrowTerminal) {
  const char* saved = std::setlocale(LC_CTYPE, nullptr);
  // A later setlocale call may overwrite the returned text, so the name is copied before the
  // locale changes.
  std::string previous = saved ? saved : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // The range also spans single-byte half-width katakana such as 0xB1, which start no pair.
    if (!sjis::isLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;  // no trail byte
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      std::string out = convertAll(code);
      ASSERT_EQ(cellsOf(out), 2) << std::hex << lead << trail << " -> " << out;
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(OutputConverter, RandomBytesGiveCleanTextWhateverTheSplit) {
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string input;
    int length = static_cast<int>(next() % 200);
    for (int i = 0; i < length; ++i) {
      // Plenty of ESC, '[' and lead bytes, so sequences and pairs occur.
      int pick = static_cast<int>(next() % 8);
      // Three picks in eight are the special bytes; the other five take a random byte.
      unsigned char b = pick == 0 ? 0x1B : pick == 1 ? '[' : pick == 2 ? 0x82 : static_cast<unsigned char>(next() & 0xFF);
      input += static_cast<char>(b);
    }
    std::string whole = convertAll(input);
    OutputConverter split;
    std::string pieces;
    std::size_t pos = 0;
    while (pos < input.size()) {
      // Pieces of 1 to 7 bytes cut through pairs and sequences. The last may reach past the end,
      // where substr shortens it.
      std::size_t n = 1 + next() % 7;
      pieces += split.convert(std::string_view(input).substr(pos, n));
      pos += n;
    }
    pieces += split.finish();
    ASSERT_EQ(pieces, whole);
    // Only the console's own commands leave as sequences, and no control
    // byte other than BEL BS TAB LF CR reaches the terminal.
    for (std::size_t i = 0; i < whole.size(); ++i) {
      auto b = static_cast<unsigned char>(whole[i]);
      if (b == 0x1B) {
        // If ESC were the last byte, whole[i + 1] would be the string's closing zero, so the check
        // fails without reading outside.
        ASSERT_EQ(whole[i + 1], '[');
        // Parameter bytes lie below 0x40, so the first byte from there on is the command letter.
        std::size_t j = i + 2;
        while (j < whole.size() && static_cast<unsigned char>(whole[j]) < 0x40) ++j;
        ASSERT_LT(j, whole.size());
        ASSERT_NE(std::string("ABCDHfJKmsu").find(whole[j]), std::string::npos) << whole.substr(i, j - i + 1);
        // Leaves i on the command letter, and the loop's ++i moves past it.
        i = j;
      } else if (b < 0x20) {
        ASSERT_NE(std::string("\a\b\t\n\r").find(static_cast<char>(b)), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace kesimo
