// The web page's keys become the console bytes the terminal host's decoder
// makes of the same keys.
#include "host/browser/web_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "host/terminal/input_decoder.h"
#include "text/text.h"

namespace kesimo {
namespace {

// The console bytes the decoder gives for what a terminal sends.
std::string decoded(const std::string& terminalBytes) {
  InputDecoder decoder(InputDecoder::Source::Terminal);
  for (char c : terminalBytes) decoder.feed(static_cast<unsigned char>(c), 0);
  decoder.timePassed(1000);
  std::string out;
  while (decoder.hasEvent()) {
    InputEvent e = decoder.takeEvent();
    if (e.kind == InputEvent::Kind::Byte) out += static_cast<char>(e.byte);
  }
  return out;
}

TEST(WebKeys, SameBytesAsTheTerminalDecoder) {
  const struct {
    const char* key;
    std::string terminal;  // what xterm sends for it
  } cases[] = {
      {"ArrowUp", "\x1b[A"}, {"ArrowDown", "\x1b[B"}, {"ArrowRight", "\x1b[C"}, {"ArrowLeft", "\x1b[D"},
      {"Enter", "\r"},       {"Escape", "\x1b"},      {"Tab", "\t"},          {"Backspace", "\x7f"},
      {"Delete", "\x1b[3~"}, {"F1", "\x1bOP"},        {"F2", "\x1bOQ"},       {"F3", "\x1bOR"},
      {"F4", "\x1bOS"},      {"F5", "\x1b[15~"},      {"1", "1"},             {"a", "a"},
      {"/", "/"},            {" ", " "},              {"あ", "あ"},           {"ｱ", "ｱ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::string bytes = consoleBytesOfKey(c.key);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, decoded(c.terminal));
  }
}

TEST(WebKeys, KeysTheProgramsDoNotUseGiveNothing) {
  for (const char* key : {"Shift", "Control", "F6", "F12", "Home", "PageDown", "Unidentified", "", "ab", "😀"}) {
    EXPECT_EQ(consoleBytesOfKey(key), "") << key;
  }
}

}  // namespace
}  // namespace kesimo
