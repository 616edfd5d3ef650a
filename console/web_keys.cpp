#include "console/web_keys.h"

#include "console/text.h"

namespace kesimo {
namespace {

struct NamedKey {
  std::string_view name;
  std::string_view bytes;
};

constexpr NamedKey kNamedKeys[] = {
    {"ArrowUp", "\x1e"},    {"ArrowDown", "\x1f"}, {"ArrowRight", "\x1c"}, {"ArrowLeft", "\x1d"},
    {"Enter", "\r"},        {"Escape", "\x1b"},    {"Tab", "\t"},          {"Backspace", "\b"},
    {"Delete", "\x7f"},     {"F1", "\x1bS"},       {"F2", "\x1bT"},        {"F3", "\x1bU"},
    {"F4", "\x1bV"},        {"F5", "\x1bW"},
};

// Whether text is one UTF-8 character (judged by its first byte).
bool isOneCharacter(std::string_view text) {
  if (text.empty()) return false;
  auto first = static_cast<unsigned char>(text[0]);
  std::size_t length = first < 0x80 ? 1 : (first >= 0xF0 ? 4 : (first >= 0xE0 ? 3 : (first >= 0xC0 ? 2 : 0)));
  return length == text.size();
}

}  // namespace

std::string consoleBytesOfKey(std::string_view keyName) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == keyName) return std::string(k.bytes);
  }
  if (!isOneCharacter(keyName)) return {};
  auto first = static_cast<unsigned char>(keyName[0]);
  if (first < 0x80) return first >= 0x20 && first < 0x7F ? std::string(keyName) : std::string();
  // Other characters as the terminal host takes typed UTF-8 text: their
  // Shift-JIS bytes, nothing when they have none.
  std::string sjisBytes;
  if (!sjis::fromUtf8(keyName, sjisBytes)) return {};
  return sjisBytes;
}

}  // namespace kesimo
