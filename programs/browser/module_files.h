// What the module's functions for the page share: whole files read and
// written in the module's file system, the screen's cells as the page paints
// them, and the one conversion and check that everything from outside the
// page (an uploaded file, a collection written in the page, a shared link)
// goes through before it is stored or played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collection/question_import.h"
#include "dos/platform.h"
#include "dos/screen_model.h"
#include "programs/browser/json_writer.h"

namespace kesimo::web {

// The module's last JSON answer, kept until the next one; the page reads it
// before its next call.
const char* answer(const JsonWriter& json);

// The module's file system through the C library's calls (the C++
// library's std::filesystem would bring its own error machinery into the
// module).
// False when the file cannot be read or is longer than limit.
bool readFile(const std::string& path, std::string& bytes, std::size_t limit);
// Writes the whole file under a temporary name first, then renames it.
bool writeFile(const std::string& path, std::string_view bytes);
// name in folder ("" for the current folder).
std::string pathIn(std::string_view folder, std::string_view name);
// The names in folder but "." and "..", in the file system's order; none
// when it cannot be read.
std::vector<std::string> namesIn(const std::string& folder);
bool isFile(const std::string& path);
bool isFolder(const std::string& path);

// The screen's 80 x 25 cells, four numbers each (code point, width,
// foreground, background), row by row, into cells.
void fillCells(const ScreenModel& screen, std::uint32_t* cells);

// The bytes a call of the page hands the module (a pointer and a length).
std::string_view bytesOf(const unsigned char* bytes, int length);

// Bytes the module hands the page: kept until the next such answer, read by
// the page (kesimo_last_bytes, kesimo_last_bytes_length) before its next call.
void keepBytes(std::string bytes);
const std::string& keptBytes();

// Findings as the page lists them, in one shape for every answer: an array
// of {line, severity, text}, the severity "エラー" (error) or "注意" (note),
// line 0 for the whole file.
void writeFindings(JsonWriter& json, const std::vector<collection::Finding>& findings);

// Findings gathered for one answer, written as writeFindings writes them.
class Findings {
 public:
  void add(int line, collection::Severity severity, std::string text);
  void addError(int line, std::string text) { add(line, collection::Severity::Error, std::move(text)); }
  bool empty() const { return findings_.empty(); }
  void write(JsonWriter& json) const { writeFindings(json, findings_); }

 private:
  std::vector<collection::Finding> findings_;
};

// A platform that only takes screen bytes, for work beside the running
// program (a question screen drawn for a preview, a file copied through the
// console layer): no input, no printer, no clock; its waits return at once.
class QuietPlatform final : public Platform {
 public:
  void writeScreen(std::string_view bytes) override { screen_.write(bytes); }
  void writePrinter(std::string_view) override {}
  InputEvent nextInput(int) override { return {InputEvent::Kind::End}; }
  void setMouseReporting(bool) override {}
  TimeOfDay timeOfDay() override { return {}; }
  void sleepMicroseconds(std::int64_t) override {}
  std::optional<std::string> environment(const char*) override { return std::nullopt; }
  int runProgram(const std::vector<std::string>&) override { return dosError::FileNotFound; }

  const ScreenModel& screen() const { return screen_; }

 private:
  ScreenModel screen_;
};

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
  // The findings as the page lists them (Findings).
  void writeFindings(JsonWriter& json) const { findings_.write(json); }

 private:
  bool passes_ = false;
  std::string bytes_;
  Findings findings_;
};

}  // namespace kesimo::web
