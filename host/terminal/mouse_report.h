// Mouse reports as terminals send them, turned into one MouseReport form
// (the SGR one):
//   ESC [ < Cb ; Cx ; Cy M or m   SGR coding (1006): decimal, m for a release
//   ESC [ M and three bytes        X10 coding (1000-1003 without 1006): the
//                                  button code, column and row, each + 32
//   ESC [ Cb ; Cx ; Cy M           1015 coding: the button code + 32, column
//                                  and row in decimal
// The two older codings say of a release only that a button went up (button
// bits 3); the cells they give are taken up to 223, the farthest the X10
// coding can name.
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

// The farthest column or row the X10 and 1015 codings give.
constexpr int kLegacyMouseLimit = 223;

// A report of the older codings from its button code (without the 32
// added), column and row.
inline MouseReport legacyMouseReport(int buttonCode, long column, long row) {
  auto cell = [](long value) {
    return static_cast<int>(value < 1 ? 1 : (value > kLegacyMouseLimit ? kLegacyMouseLimit : value));
  };
  MouseReport report;
  report.buttonCode = buttonCode;
  report.column = cell(column);
  report.row = cell(row);
  // Button bits 3 without motion or wheel: a button was let go.
  report.release = (buttonCode & (32 | 64)) == 0 && (buttonCode & 3) == 3;
  return report;
}

// The three bytes after ESC [ M. A cell byte below 33 stands for a cell
// beyond 223: xterm sends 0 there, older terminals wrap round past 255.
inline MouseReport x10MouseReport(unsigned char button, unsigned char column, unsigned char row) {
  auto cell = [](unsigned char b) { return b < 33 ? kLegacyMouseLimit : b - 32; };
  return legacyMouseReport(button >= 32 ? button - 32 : button + 224, cell(column), cell(row));
}

// The parameters "Cb;Cx;Cy" of ESC [ ... M as a report in the 1015 coding;
// false when they are none (three decimal numbers, the first at least 32).
inline bool parseDecimalMouseReport(std::string_view params, MouseReport& report) {
  long values[3] = {0, 0, 0};
  int field = 0;
  bool digits = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (values[field] < 100000) values[field] = values[field] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && digits && field < 2) {
      ++field;
      digits = false;
    } else {
      return false;
    }
  }
  if (!digits || field != 2 || values[0] < 32 || values[0] > 32 + 255) return false;
  report = legacyMouseReport(static_cast<int>(values[0] - 32), values[1], values[2]);
  return true;
}

}  // namespace kesimo
