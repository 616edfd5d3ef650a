#include "host/browser/web_keys.h"

#include "dos/keys.h"
#include "text/text.h"

namespace kesimo {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode key;
  int functionKey;  // 1-5 for F1-F5 (key is then unused)
};

constexpr NamedKey kNamedKeys[] = {
    {"ArrowUp", keys::Up, 0},     {"ArrowDown", keys::Down, 0}, {"ArrowRight", keys::Right, 0},
    {"ArrowLeft", keys::Left, 0}, {"Enter", keys::Enter, 0},    {"Escape", keys::Esc, 0},
    {"Tab", keys::Tab, 0},        {"Backspace", keys::Backspace, 0}, {"Delete", keys::Delete, 0},
    {"F1", 0, 1},                 {"F2", 0, 2},                 {"F3", 0, 3},
    {"F4", 0, 4},                 {"F5", 0, 5},
};

}  // namespace

std::string consoleBytesOfKey(std::string_view keyName) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != keyName) continue;
    if (k.functionKey != 0) return keys::functionKeyBytes(k.functionKey);
    return std::string(1, static_cast<char>(k.key));
  }
  // Otherwise the key is one character.
  char32_t code = 0;
  if (keyName.empty() || utf8::sequenceAt(keyName, 0, code) != keyName.size()) return {};
  if (code < 0x80) return sjis::isPrintableAscii(static_cast<unsigned char>(code)) ? std::string(keyName) : std::string();
  // Other characters as the terminal host takes typed UTF-8 text: their
  // Shift-JIS bytes, nothing when they have none.
  std::string sjisBytes;
  if (!sjis::fromUtf8(keyName, sjisBytes)) return {};
  return sjisBytes;
}

}  // namespace kesimo
