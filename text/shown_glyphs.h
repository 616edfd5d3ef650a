// What the console shows for each code of the programs' byte stream, as
// UTF-8, and how many cells a character takes on a terminal. The terminal
// host's output converter, the browser's screen model and the printed page's
// PDF drawing all show the same characters through these.
#pragma once

#include <string_view>

namespace kesimo {

// How the terminal draws East Asian "ambiguous" characters (← ◆ ■ ─ Greek,
// Cyrillic...): in one cell (most terminals, tmux) or in two.
enum class AmbiguousWidth { Narrow, Wide };

// What the console shows for a double-byte code (sjis::isLeadByte,
// sjis::isTrailByte), as UTF-8: its character, the
// stand-in for a code the alternative course tiles use, or "〓" for a code
// without a character.
std::string_view shownDoubleByte(unsigned char lead, unsigned char trail);
// Whether that character fills two cells on a terminal drawing ambiguous
// characters as given (otherwise a blank follows it to keep two cells).
bool shownDoubleByteIsWide(unsigned char lead, unsigned char trail, AmbiguousWidth ambiguous);
// The decoration character shown for ESC followed by byte b (b >= 0x20,
// not '['), as UTF-8.
std::string_view shownDecoration(unsigned char b);
// A single byte that is no lead byte: printable ASCII as itself, half-width
// katakana as U+FF61-U+FF9F, other bytes from 0x80 up as "?",
// control bytes and DEL as nothing.
std::string_view shownSingleByte(unsigned char b);

// Cells a Unicode character takes on a terminal: 2 for East Asian Wide and
// Fullwidth, 1 or 2 for ambiguous ones, 1 otherwise.
int cellWidth(char32_t codePoint, AmbiguousWidth ambiguous);
bool isWideCharacter(char32_t codePoint);
bool isAmbiguousCharacter(char32_t codePoint);

}  // namespace kesimo
