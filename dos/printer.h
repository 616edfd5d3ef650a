// The printer device as the programs see it: text, line ends and single
// characters sent to the system's printer.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/terminal.h"

namespace kesimo {

class Printer {
 public:
  explicit Printer(Terminal& terminal) : term_(terminal) {}

  void printerWrite(std::string_view text);
  void printerNewLine();
  void printerChar(std::uint16_t code);

 private:
  Terminal& term_;
};

}  // namespace kesimo
