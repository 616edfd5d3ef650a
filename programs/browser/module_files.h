// What the module's functions for the page share: whole files read and
// written in the module's file system, the screen's cells as the page paints
// them, and the one conversion and check that everything from outside the
// page (an uploaded file, a collection written in the page, a shared link)
// goes through before it is stored or played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "collection/question_import.h"
#include "host/browser/screen_model.h"
#include "programs/browser/json_writer.h"

namespace kesimo::web {

// The module's last JSON answer, kept until the next one; the page reads it
// before its next call.
const char* answer(const JsonWriter& json);

// False when the file cannot be read or is longer than limit.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::size_t limit);
// Writes the whole file under a temporary name first, then renames it.
bool writeFile(const std::filesystem::path& path, std::string_view bytes);

// Whether a file's extension makes it a collection the chooser lists (.VE...).
bool isCollectionName(const std::filesystem::path& path);

// The screen's 80 x 25 cells, four numbers each (code point, width,
// foreground, background), row by row, into cells.
void fillCells(const ScreenModel& screen, std::uint32_t* cells);

// Findings as the page lists them: an array of {line, severity, text}, the
// severity "エラー" (error) or "注意" (note), line 0 for the whole file.
void writeFindings(JsonWriter& json, const std::vector<collection::Finding>& findings);

// A collection as an upload is taken: converted as by `vexc --convert`, then
// checked as by `vexc --check`.
class CheckedUpload {
 public:
  // Nothing checked yet: it does not pass.
  CheckedUpload() = default;
  explicit CheckedUpload(std::string_view bytes);

  // Converted and without errors: the bytes can be stored and played.
  bool passes() const { return passes_; }
  // The collection file (Shift-JIS, CR LF); empty when the conversion failed.
  const std::string& bytes() const { return bytes_; }
  // An error of the page's own (a file that cannot be read or stored): the
  // collection does not pass.
  void addError(int line, std::string text);
  // The findings as the page lists them: an array of {line, severity, text}.
  void writeFindings(JsonWriter& json) const;

 private:
  bool passes_ = false;
  std::string bytes_;
  std::vector<collection::Finding> findings_;
};

}  // namespace kesimo::web
