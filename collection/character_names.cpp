// Names of the characters that show nothing (character_names.h).
#include "collection/character_names.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace kesimo::collection {
namespace {

// One row of kNames. A row takes effect only if isInvisible also accepts its code point, so a
// character outside the ranges there has to be added in both places.
struct Named {
  char32_t cp;
  std::string_view name;
};

// The C0 controls with a name alias a reader may know, DEL, and the
// invisible characters a paste or an editor brings along most often.
constexpr std::array<Named, 55> kNames{{
    {0x00, "NULL"},
    {0x07, "BELL"},
    {0x08, "BACKSPACE"},
    {0x09, "CHARACTER TABULATION (tab)"},
    {0x0A, "LINE FEED"},
    {0x0B, "LINE TABULATION"},
    {0x0C, "FORM FEED"},
    {0x0D, "CARRIAGE RETURN"},
    {0x1A, "SUBSTITUTE"},
    {0x1B, "ESCAPE"},
    {0x7F, "DELETE"},
    {0x85, "NEXT LINE"},
    {0xA0, "NO-BREAK SPACE"},
    {0xAD, "SOFT HYPHEN"},
    {0x034F, "COMBINING GRAPHEME JOINER"},
    {0x061C, "ARABIC LETTER MARK"},
    {0x180E, "MONGOLIAN VOWEL SEPARATOR"},
    {0x2000, "EN QUAD"},
    {0x2001, "EM QUAD"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE"},
    {0x2004, "THREE-PER-EM SPACE"},
    {0x2005, "FOUR-PER-EM SPACE"},
    {0x2006, "SIX-PER-EM SPACE"},
    {0x2007, "FIGURE SPACE"},
    {0x2008, "PUNCTUATION SPACE"},
    {0x2009, "THIN SPACE"},
    {0x200A, "HAIR SPACE"},
    {0x200B, "ZERO WIDTH SPACE"},
    {0x200C, "ZERO WIDTH NON-JOINER"},
    {0x200D, "ZERO WIDTH JOINER"},
    {0x200E, "LEFT-TO-RIGHT MARK"},
    {0x200F, "RIGHT-TO-LEFT MARK"},
    {0x2028, "LINE SEPARATOR"},
    {0x2029, "PARAGRAPH SEPARATOR"},
    {0x202A, "LEFT-TO-RIGHT EMBEDDING"},
    {0x202B, "RIGHT-TO-LEFT EMBEDDING"},
    {0x202C, "POP DIRECTIONAL FORMATTING"},
    {0x202D, "LEFT-TO-RIGHT OVERRIDE"},
    {0x202E, "RIGHT-TO-LEFT OVERRIDE"},
    {0x202F, "NARROW NO-BREAK SPACE"},
    {0x205F, "MEDIUM MATHEMATICAL SPACE"},
    {0x2060, "WORD JOINER"},
    {0x2061, "FUNCTION APPLICATION"},
    {0x2062, "INVISIBLE TIMES"},
    {0x2063, "INVISIBLE SEPARATOR"},
    {0x2064, "INVISIBLE PLUS"},
    {0x2066, "LEFT-TO-RIGHT ISOLATE"},
    {0x2067, "RIGHT-TO-LEFT ISOLATE"},
    {0x2068, "FIRST STRONG ISOLATE"},
    {0x2069, "POP DIRECTIONAL ISOLATE"},
    {0x3099, "COMBINING KATAKANA-HIRAGANA VOICED SOUND MARK"},
    {0x309A, "COMBINING KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK"},
    {0x3164, "HANGUL FILLER"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"},
}};

// Decides whether a character gets a name at all. The ordinary space U+0020 and the ideographic
// space U+3000 fail every test here and so count as showing themselves.
bool isInvisible(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x0300 && cp <= 0x036F) ||
         (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0000 && cp <= 0xE01EF) || cp == 0xA0 || cp == 0xAD ||
         cp == 0x034F || cp == 0x061C || cp == 0x180E || cp == 0x3099 || cp == 0x309A || cp == 0x3164 ||
         cp == 0xFEFF;
}

std::string codePoint(char32_t cp) { return "U+" + ascii::hexDigits(static_cast<std::uint32_t>(cp), 4); }

// " (Ctrl-Z)" for a control a Ctrl key types that has no key of its own
// (a tab, a line end, a backspace have theirs).
std::string ctrlKey(char32_t cp) {
  // NUL is left out as well, and so is everything from ESC (0x1B) on, because the sum below yields
  // a letter only for 1 to 26.
  if (cp < 0x01 || cp > 0x1A || (cp >= 0x08 && cp <= 0x0D)) return {};
  // 0x07 gives 'A' + 6, hence " (Ctrl-G)".
  return " (Ctrl-" + std::string(1, static_cast<char>('A' + cp - 1)) + ")";
}

}  // namespace

// Goes from the particular to the general: the table first, then the ranges, then the bare code
// point. The order matters where they overlap: U+034F lies among the combining marks but gets its
// own name from the table.
std::string invisibleCharacterName(char32_t cp) {
  if (!isInvisible(cp)) return {};
  std::string out = codePoint(cp);
  for (const Named& n : kNames) {
    // ctrlKey returns an empty text for anything but a suitable control, so it can be appended to
    // every name.
    if (n.cp == cp) return out + " " + std::string(n.name) + ctrlKey(cp);
  }
  // The first sixteen selectors, numbered from 1: U+FE0F is 15 + 1 = 16.
  if (cp >= 0xFE00 && cp <= 0xFE0F) return out + " VARIATION SELECTOR-" + std::to_string(cp - 0xFE00 + 1);
  // The numbering carries on from the block above: U+E0100 is 17 and U+E01EF is 239 + 17 = 256.
  if (cp >= 0xE0100 && cp <= 0xE01EF) return out + " VARIATION SELECTOR-" + std::to_string(cp - 0xE0100 + 17);
  if (cp >= 0x0300 && cp <= 0x036F) return out + " (a combining mark)";
  if (cp >= 0xE0000 && cp <= 0xE007F) return out + " (a tag character)";
  // Controls without a row in the table: 0x01 ends in "(a control character) (Ctrl-A)", while 0x80
  // has no Ctrl key to add.
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return out + " (a control character)" + ctrlKey(cp);
  // Left for code points inside an accepted range that have neither a row nor a description, such
  // as U+2065.
  return out;
}

}  // namespace kesimo::collection
