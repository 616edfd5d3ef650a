// What the module's functions for the page share: JSON texts for their
// answers, whole files read and written in the module's file system, and the
// one conversion and check that everything from outside the page (an
// uploaded file, a collection written in the page, a shared link) goes
// through before it is stored or played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/web/screen_model.h"

namespace kesimo::web {

// A JSON string of UTF-8 text.
std::string jsonString(std::string_view utf8);

// A finding of a check as the page lists it: {line, severity, text}.
std::string findingJson(int line, std::string_view severity, std::string_view text);

// False when the file cannot be read or is longer than limit.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::size_t limit);
// Writes the whole file under a temporary name first, then renames it.
bool writeFile(const std::filesystem::path& path, std::string_view bytes);

// Whether a file's extension makes it a collection the chooser lists (.VE...).
bool isCollectionName(const std::filesystem::path& path);

// The screen's 80 x 25 cells, four numbers each (code point, width,
// foreground, background), row by row, into cells.
void fillCells(const ScreenModel& screen, std::uint32_t* cells);

// A collection as an upload is taken: converted as by `vexc --convert`, then
// checked as by `vexc --check`.
class CheckedUpload {
 public:
  explicit CheckedUpload(std::string_view bytes);

  // Converted and without errors: the bytes can be stored and played.
  bool passes() const { return passes_; }
  // The collection file (Shift-JIS, CR LF); empty when the conversion failed.
  const std::string& bytes() const { return bytes_; }
  // The findings as JSON objects {line, severity, text}, joined by commas.
  const std::string& findingsJson() const { return findings_; }
  // Adds a finding of the page's own.
  void addError(int line, const std::string& text);

 private:
  void add(int line, const char* severity, const std::string& text);

  bool passes_ = false;
  std::string bytes_;
  std::string findings_;
};

}  // namespace kesimo::web
