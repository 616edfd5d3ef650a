// Keys of a web page (the names of DOM KeyboardEvent.key) as console bytes,
// the same bytes the terminal host's input decoder makes of the keys
// (input_decoder.h): arrows 0x1E 0x1F 0x1C 0x1D, F1-F5 ESC 'S'..'W', Delete
// 127, Backspace 8, Enter 13, Escape 27, Tab 9, a printable character its
// Shift-JIS bytes. Every other key gives no bytes and is not used.
#pragma once

#include <string>
#include <string_view>

namespace kesimo {

std::string consoleBytesOfKey(std::string_view keyName);

}  // namespace kesimo
