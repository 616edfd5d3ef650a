// The character set the terminal takes text in. A terminal is told it by the
// locale (LC_ALL, LC_CTYPE, LANG): UTF-8 for most, EUC-JP or Shift-JIS for
// some Japanese set-ups. Text for the terminal is made as UTF-8 and then
// converted to that set; a set that cannot show Japanese at all (plain ASCII,
// the C locale, the Latin ones) gets UTF-8, as the programs' texts would be
// lost in it anyway. What the terminal sends back (typed text) comes in the
// same set and is converted to UTF-8.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace kesimo {

class TerminalCharset {
 public:
  // The iconv name of the set to convert to for a locale's character set
  // (as nl_langinfo(CODESET) gives it), or "" for UTF-8: "EUC-JP" for EUC-JP,
  // "CP932" for Shift-JIS (so that "\" and "~" stay themselves).
  static std::string chooseFor(std::string_view codeset);
  // The character set of this process's locale (its LC_CTYPE, from the
  // environment), without changing the program's own locale.
  static std::string localeCodeset();

  // UTF-8 (no conversion) unless a set is named.
  explicit TerminalCharset(const std::string& iconvName = "");
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  bool isUtf8() const { return cd_ == kNone; }
  const std::string& name() const { return name_; }
  // Converts complete UTF-8 text. A character the set does not have becomes
  // "〓" when it takes two cells, "?" otherwise, so every line keeps its
  // width.
  std::string encode(std::string_view utf8);
  // Converts bytes typed on the terminal to UTF-8. A character left
  // incomplete at the end is kept for the next call; a byte that starts no
  // character of the set is dropped.
  std::string decode(std::string_view typed);

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  std::string name_;
  iconv_t cd_ = kNone;
  iconv_t fromCd_ = kNone;
  std::string pendingInput_;
  std::string wideStandIn_;
};

}  // namespace kesimo
