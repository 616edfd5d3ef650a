// Text the programs write as plain commands, outside the game's screen: the
// usage, the collection tool's lines, the warnings on standard error. It is
// made as UTF-8 and written in the character set of the locale
// (terminal_charset.h: EUC-JP or Shift-JIS for those locales, UTF-8
// otherwise), a line at a time, so that what reaches a terminal or a file
// reads as the user's other programs' text does.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "host/terminal/terminal_charset.h"

namespace kesimo {

class LocaleText {
 public:
  // Writes to the descriptors 1 and 2 (or the ones given).
  explicit LocaleText(int outFd = 1, int errFd = 2);
  ~LocaleText();
  LocaleText(const LocaleText&) = delete;
  LocaleText& operator=(const LocaleText&) = delete;

  std::ostream& out();
  std::ostream& err();
  // One text in the locale's set, as out() would write it.
  std::string encode(std::string_view utf8) { return charset_.encode(utf8); }

  // Flushes both; status, or 1 when standard output did not take its text
  // (a full disk), which is then said on standard error.
  int finish(int status, std::string_view programName);

 private:
  class Buffer;
  TerminalCharset charset_;
  std::unique_ptr<Buffer> outBuffer_, errBuffer_;
  std::unique_ptr<std::ostream> out_, err_;
};

}  // namespace kesimo
