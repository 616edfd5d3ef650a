#include "dos/printer.h"

#include "text/text.h"

namespace kesimo {

// The screen is brought up to date first: a printer that does not take the
// page is reported on the screen, after what has been written there.
void Printer::printerWrite(std::string_view text) {
  term_.pollWatch().activity();
  term_.flush();
  term_.platform().writePrinter(text);
}

void Printer::printerNewLine() {
  term_.pollWatch().activity();
  term_.flush();
  term_.platform().writePrinter("\r");
  term_.platform().writePrinter("\n");
}

void Printer::printerChar(std::uint16_t code) {
  term_.pollWatch().activity();
  term_.flush();
  term_.platform().writePrinter(sjis::codeBytes(code));
}

}  // namespace kesimo
