#include "host/browser/web_keys.h"

#include "text/text.h"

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

}  // namespace

std::string consoleBytesOfKey(std::string_view keyName) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == keyName) return std::string(k.bytes);
  }
  // Otherwise the key is one character.
  char32_t code = 0;
  if (keyName.empty() || utf8::sequenceAt(keyName, 0, code) != keyName.size()) return {};
  if (code < 0x80) return code >= 0x20 && code < 0x7F ? std::string(keyName) : std::string();
  // Other characters as the terminal host takes typed UTF-8 text: their
  // Shift-JIS bytes, nothing when they have none.
  std::string sjisBytes;
  if (!sjis::fromUtf8(keyName, sjisBytes)) return {};
  return sjisBytes;
}

}  // namespace kesimo
