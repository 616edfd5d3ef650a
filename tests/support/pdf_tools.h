// Reading PDF pages back for tests: pdftotext, pdfinfo and pdftoppm
// (poppler-utils) run as plain commands. Where they are missing a test is
// skipped, except under CI (CI=true), which installs them: there it fails.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "print/pdf_printer.h"
#include "tests/support/run_command.h"

namespace kesimo::testing {

inline bool toolInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string candidate = dirs.substr(start, colon - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

inline bool runningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// What is missing for drawing and reading back PDF pages; empty when
// nothing is.
inline std::string missingPdfSupport() {
  if (!pdfRenderingAvailable()) return "this build draws no PDF (pangocairo was not found)";
  for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"}) {
    if (!toolInPath(tool)) return std::string(tool) + " is not installed (poppler-utils)";
  }
  return "";
}

// The lines pdftotext -layout reads from a PDF, blank lines and form feeds
// left out.
inline std::vector<std::string> pdfTextLines(const std::string& pdf) {
  CommandResult text = runCommand({"pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= text.output.size()) {
    std::size_t end = text.output.find('\n', from);
    if (end == std::string::npos) end = text.output.size();
    std::string line = text.output.substr(from, end - from);
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// A line with its blanks (ASCII and full-width) taken out: what is drawn,
// in order.
inline std::string visibleCharacters(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == ' ' || utf8[i] == '\f') {
      ++i;
    } else if (utf8.compare(i, 3, "\u3000") == 0) {
      i += 3;
    } else {
      out += utf8[i++];
    }
  }
  return out;
}

// A line as a row of character cells: every blank (ASCII or full-width)
// one " ", every other character itself, trailing blanks left out. A page
// of full-width characters reads back from pdftotext -layout this way with
// each character in its own column.
inline std::string asGrid(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (utf8[i] == ' ' || utf8[i] == '\f') {
      out += ' ';
      ++i;
    } else if (utf8.compare(i, 3, "\u3000") == 0) {
      out += ' ';
      i += 3;
    } else {
      out += utf8[i++];
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace kesimo::testing

// Skips the test where PDF support is missing on a developer's machine;
// under CI the same is a failure.
#define KESIMO_REQUIRE_PDF_TOOLS()                                          \
  do {                                                                      \
    std::string missing_ = ::kesimo::testing::missingPdfSupport();          \
    if (!missing_.empty()) {                                                \
      if (::kesimo::testing::runningUnderCi()) FAIL() << missing_;          \
      GTEST_SKIP() << missing_;                                             \
    }                                                                       \
  } while (false)
