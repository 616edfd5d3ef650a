// Helpers of the module's functions for the page (module_files.h).
#include "programs/web/module_files.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "collection/collection_tool.h"
#include "text/dos_names.h"

namespace kesimo::web {

// Gives the page its data as JSON text, whole files, and screen cells as plain numbers. An upload
// is converted first and checked only if that succeeds. Refusals, problems and the page's own
// errors all pass through the same escaping into one comma-joined text, without enclosing
// brackets. The pass flag starts false, is set by the check, and a later page error can only
// withdraw it.
std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be escaped as control
    // characters below.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string findingJson(int line, std::string_view severity, std::string_view text) {
  return "{\"line\":" + std::to_string(line) + ",\"severity\":" + jsonString(severity) + ",\"text\":" +
         jsonString(text) + "}";
}

// The size is compared after reading, so an overlong file returns false with bytes already
// replaced; exactly limit bytes is accepted.
bool readFile(const std::filesystem::path& path, std::string& bytes, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return bytes.size() <= limit;
}

bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary = path;
  temporary += ".TMP";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  // The block above has ended, so the stream is flushed and closed before the file takes its final
  // name.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

bool isCollectionName(const std::filesystem::path& path) {
  // Searching back from position 0 can match only there, making this a prefix test: .VEX and .VET
  // both pass.
  return dos::foldCase(path.extension().string()).rfind(".VE", 0) == 0;
}

// The caller provides room for 80 * 25 * 4 = 8000 values; row 2, column 1 starts at index 320.
void fillCells(const ScreenModel& screen, std::uint32_t* cells) {
  std::size_t i = 0;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const ScreenModel::Cell& c = screen.cell(row, column);
      cells[i++] = static_cast<std::uint32_t>(c.character);
      cells[i++] = c.width;
      cells[i++] = c.foreground;
      cells[i++] = c.background;
    }
  }
}

CheckedUpload::CheckedUpload(std::string_view bytes) {
  using namespace kesimo::collection;
  ConvertResult converted = convertCollection(bytes);
  if (!converted.ok) {
    for (const Refusal& r : converted.refusals) add(r.line, "エラー", r.text);
    return;
  }
  CheckResult checked = checkCollection(converted.bytes);
  for (const Problem& p : checked.problems) add(p.line, p.severity == Severity::Error ? "エラー" : "注意", p.text);
  passes_ = checked.passes();
  // Kept even when the check found errors, so passes() decides whether the bytes may be used.
  bytes_ = std::move(converted.bytes);
}

void CheckedUpload::addError(int line, const std::string& text) {
  add(line, "エラー", text);
  passes_ = false;
}

void CheckedUpload::add(int line, const char* severity, const std::string& text) {
  if (!findings_.empty()) findings_ += ',';
  findings_ += findingJson(line, severity, text);
}

}  // namespace kesimo::web
