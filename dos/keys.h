// The console's key codes: the byte (or, for a function key, ESC and a
// byte) that each key reaches the programs as. Both hosts make these bytes
// of what the user presses, and the programs compare with them.
#pragma once

#include <cstdint>
#include <string>

namespace kesimo {

using KeyCode = std::uint16_t;

namespace keys {
constexpr KeyCode Enter = 13;
constexpr KeyCode Esc = 27;
constexpr KeyCode Tab = 9;
constexpr KeyCode Backspace = 8;
constexpr KeyCode Delete = 0x7F;
constexpr KeyCode Up = 0x1E;
constexpr KeyCode Down = 0x1F;
constexpr KeyCode Left = 0x1D;
constexpr KeyCode Right = 0x1C;
constexpr KeyCode CtrlC = 3;
constexpr KeyCode CtrlX = 24;
// The cursor keys of consoles that send one control code for each; the
// left one has the code of Backspace.
constexpr KeyCode AltUp = 11;
constexpr KeyCode AltDown = 10;
constexpr KeyCode AltLeft = Backspace;
constexpr KeyCode AltRight = 12;

// Function keys F1 to F5 reach the programs as ESC and a byte, 'S' for F1
// up to 'W' for F5.
constexpr int kFunctionKeys = 5;
constexpr char functionKeyByte(int n) { return static_cast<char>('S' + (n - 1)); }
inline std::string functionKeyBytes(int n) { return std::string{static_cast<char>(Esc), functionKeyByte(n)}; }
}  // namespace keys

}  // namespace kesimo
