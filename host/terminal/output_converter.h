// Turns the programs' screen bytes (Shift-JIS text with ANSI escape
// sequences, as a DOS console took them) into UTF-8 for a terminal.
//
// What a terminal receives from it:
//   - text: every character as UTF-8; every double-byte character takes two
//     cells, so a character the terminal draws in one cell is followed by a
//     blank;
//   - ESC [ params final: passed through when the final byte is one of the
//     console's own commands (A B C D H f J K m s u) and the parameters are
//     only digits and ";" (ESC [>1u or ESC [?1m are no console commands);
//     ESC [2J is followed by ESC [H, because a terminal does not home the
//     cursor on a clear; every other ESC [ sequence (mode switches, queries, scroll regions) is dropped;
//   - ESC and any other byte from 0x20 up: one decoration character, one
//     cell wide (ESC 0x88 "▘", ESC 0x8A "▝", ESC 0x8C "▗", ESC 0x8E "▖",
//     others "▚"); an ESC before a control byte is dropped;
//   - BEL, BS, TAB, LF and CR as they are; other control bytes are dropped;
//   - a byte that is no character ("?" in one cell); a double-byte code
//     without a character ("〓" in two cells, or a stand-in of the same look
//     for the codes the alternative course tiles use).
// With the console's own colours on (setConsoleColours), the default
// attributes are the console's light grey on black rather than the
// terminal's own default colours: the output starts with ESC [0;37;40m, a
// reset in ESC [...m (0 or an empty parameter) becomes 0;37;40, and the
// default colours 39 and 49 become 37 and 40. Erasing then fills with
// black, as the terminal erases with the current background. With the
// terminal's own colours, the console's white and bright white text (37,
// 97; bold 37 stays bold) become the terminal's default foreground 39, so
// that they show on a light theme as on a dark one; where the theme would
// hide a colour, the console's own colour stays: text on a coloured
// background keeps the console's light grey (not the theme's foreground,
// black on a light theme), and green, yellow and cyan text on the theme's
// background gets the console's black behind it.
// The converter keeps its state between calls, so a character or a sequence
// split across two writes converts as if written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/console_stream.h"
#include "text/shown_glyphs.h"

namespace kesimo {

class OutputConverter {
 public:
  explicit OutputConverter(AmbiguousWidth ambiguous = AmbiguousWidth::Narrow) : ambiguous_(ambiguous) {}

  void setAmbiguousWidth(AmbiguousWidth ambiguous) { ambiguous_ = ambiguous; }
  // Draws with the console's colours (light grey on black) instead of the
  // terminal's default colours.
  void setConsoleColours(bool on) { consoleColours_ = on; }
  bool consoleColours() const { return consoleColours_; }
  // With the terminal's own colours: whether the console's colours stay
  // where the theme would hide the text (on by default; the programs' last
  // screen, which the shell's prompt follows, is drawn without them).
  void setColoursKeptReadable(bool on) { keptReadable_ = on; }
  // The sequence that sets the default attributes: the console's, or the
  // terminal's own.
  std::string_view defaultAttributes() const { return consoleColours_ ? kConsoleDefault : "\x1b[0m"; }
  static constexpr std::string_view kConsoleDefault = "\x1b[0;37;40m";

  // The lowest row of the 80 x 25 screen that holds something written since
  // it was last cleared (0: nothing), followed through the text, the line
  // feeds and the cursor commands; where a program leaving the terminal puts
  // the cursor below.
  int usedRows() const { return cursor_.used; }
  // Whether the screen was cleared since the start and nothing written after.
  bool clearedLast() const { return cursor_.cleared && cursor_.used == 0; }
  AmbiguousWidth ambiguousWidth() const { return ambiguous_; }

  // Converts bytes; a character or sequence left incomplete at the end is
  // kept for the next call.
  std::string convert(std::string_view bytes);
  // Ends the output: what is still incomplete is shown as "?" (a lone lead
  // byte) or dropped (an unfinished escape sequence).
  std::string finish();

  // Cells a Unicode character takes on a terminal: 2 for East Asian Wide and
  // Fullwidth, 1 or 2 for ambiguous ones, 1 otherwise.
  static int cellWidth(char32_t codePoint, AmbiguousWidth ambiguous);
  static bool isWide(char32_t codePoint);
  static bool isAmbiguous(char32_t codePoint);

 private:
  struct Writer;
  void putDoubleByte(unsigned char lead, unsigned char trail, std::string& out) const;
  void putSingleByte(unsigned char b, std::string& out) const;
  void endCsi(std::string_view sequence, unsigned char final, std::string& out);

  // Where the cursor stands and which rows are used, on the console's screen.
  struct CursorTrack {
    int row = 1, column = 1, used = 0, savedRow = 1, savedColumn = 1;
    bool cleared = false;
    void text(int cells);
    void control(unsigned char b);
    void command(std::string_view sequence, unsigned char final);  // ESC [ and its parameters
  };

  // The colours the program has set (ESC [ ... m), for the terminal's own
  // colours: -1 the default; and the console colours put in besides them.
  struct Graphics {
    int foreground = -1, background = -1;
    bool bold = false, reverse = false;
    bool greyAdded = false, blackAdded = false;
    void apply(std::string_view sequence);
    // The parameters to add after the program's own (";37", ";40", ";39"...).
    std::string consoleColoursKept();
  };

  AmbiguousWidth ambiguous_;
  CursorTrack cursor_;
  Graphics graphics_;
  bool consoleColours_ = false;
  bool keptReadable_ = true;
  bool started_ = false;
  ConsoleStreamReader reader_;
};

}  // namespace kesimo
