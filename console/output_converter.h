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
// The converter keeps its state between calls, so a character or a sequence
// split across two writes converts as if written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kesimo {

// How the terminal draws East Asian "ambiguous" characters (← ◆ ■ ─ Greek,
// Cyrillic...): in one cell (most terminals, tmux) or in two.
enum class AmbiguousWidth { Narrow, Wide };

// What the console shows for a double-byte code (lead 0x81-0x9F or
// 0xE0-0xFC, trail 0x40-0xFC without 0x7F), as UTF-8: its character, the
// stand-in for a code the alternative course tiles use, or "〓" for a code
// without a character. Shared by the terminal output and the screen model.
std::string_view shownDoubleByte(unsigned char lead, unsigned char trail);
// The decoration character shown for ESC followed by byte b (b >= 0x20,
// not '['), as UTF-8.
std::string_view shownDecoration(unsigned char b);

class OutputConverter {
 public:
  explicit OutputConverter(AmbiguousWidth ambiguous = AmbiguousWidth::Narrow) : ambiguous_(ambiguous) {}

  void setAmbiguousWidth(AmbiguousWidth ambiguous) { ambiguous_ = ambiguous; }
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
  enum class State { Text, Trail, Escape, Csi, CsiSkip };
  void putDoubleByte(unsigned char lead, unsigned char trail, std::string& out) const;
  void putSingleByte(unsigned char b, std::string& out) const;
  void endCsi(unsigned char final, std::string& out);

  AmbiguousWidth ambiguous_;
  State state_ = State::Text;
  unsigned char lead_ = 0;
  std::string sequence_;  // the ESC [ sequence being collected
};

}  // namespace kesimo
