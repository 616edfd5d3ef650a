// Which escape sequences reach the terminal: the console's own commands with
// plain decimal parameters, and nothing that would switch the terminal into
// another mode, whatever bytes a collection or settings file puts on the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "console/output_converter.h"

namespace kesimo {
namespace {

std::string convertAll(std::string_view bytes) {
  OutputConverter c;
  std::string out = c.convert(bytes);
  return out + c.finish();
}

TEST(ConverterSequences, OnlyPlainConsoleCommandsPass) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"cursor placement", "\x1b[23;5HA", "\x1b[23;5HA"},
      {"colours", "\x1b[1;33;7mA\x1b[0m", "\x1b[1;33;7mA\x1b[0m"},
      {"cursor save and restore", "\x1b[sA\x1b[u", "\x1b[sA\x1b[u"},
      {"clear also homes the cursor", "\x1b[2J", "\x1b[2J\x1b[H"},
      {"keyboard protocol switch", "A\x1b[>1uB", "AB"},
      {"key modifier reports", "A\x1b[>4;2mB", "AB"},
      {"private colour form", "A\x1b[?1mB", "AB"},
      {"equals marker", "A\x1b[=5uB", "AB"},
      {"intermediate byte", "A\x1b[1 AB", "AB"},
      {"mouse reports on", "A\x1b[?1003hB", "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convertAll(c.input), c.output) << c.what;
  }
}

}  // namespace
}  // namespace kesimo
