// Parsing of xterm SGR mouse reports: ESC [ < Cb ; Cx ; Cy M (press or
// motion) or m (release).
#pragma once

#include <cstddef>
#include <string_view>

#include "dos/platform.h"

namespace kesimo {

enum class ReportParse { Complete, Incomplete, Invalid };

// Looks at text, which starts with ESC [ <. On Complete, report and length
// (bytes taken) are set. Incomplete: more bytes are needed. Invalid: not a
// mouse report.
inline ReportParse parseMouseReport(std::string_view text, MouseReport& report, std::size_t& length) {
  if (text.size() < 3) return ReportParse::Incomplete;
  if (text[0] != '\x1b' || text[1] != '[' || text[2] != '<') return ReportParse::Invalid;
  long values[3] = {0, 0, 0};
  int field = 0;
  bool digits = false;
  for (std::size_t i = 3; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (values[field] < 100000) values[field] = values[field] * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      if (!digits || field == 2) return ReportParse::Invalid;
      ++field;
      digits = false;
    } else if (c == 'M' || c == 'm') {
      if (!digits || field != 2) return ReportParse::Invalid;
      report.buttonCode = static_cast<int>(values[0]);
      report.column = static_cast<int>(values[1]);
      report.row = static_cast<int>(values[2]);
      report.release = c == 'm';
      length = i + 1;
      return ReportParse::Complete;
    } else {
      return ReportParse::Invalid;
    }
    if (i > 32) return ReportParse::Invalid;
  }
  return ReportParse::Incomplete;
}

}  // namespace kesimo
