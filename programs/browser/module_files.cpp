// Helpers of the module's functions for the page (module_files.h).
#include "programs/browser/module_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "collection/collection_tool.h"
#include "dos/file_replacement.h"
#include "text/dos_names.h"

namespace kesimo::web {

// The text is copied into a static string because callers build the writer as a local that is gone
// once they return. Each call overwrites that string, so a pointer from an earlier answer must not
// be used after it.
const char* answer(const JsonWriter& json) {
  static std::string text;
  text = json.text();
  return text.c_str();
}

std::string_view bytesOf(const unsigned char* bytes, int length) {
  // A negative length has to stop here: cast to size_t it would become a huge size. The view
  // returned otherwise only borrows the caller's memory.
  if (bytes == nullptr || length <= 0) return {};
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)};
}

namespace {
// Built on first use, so asking for the kept bytes before anything was kept gives an empty string.
std::string& kept() {
  static std::string bytes;
  return bytes;
}
}  // namespace

void keepBytes(std::string bytes) { kept() = std::move(bytes); }
const std::string& keptBytes() { return kept(); }

void Findings::add(int line, collection::Severity severity, std::string text) {
  findings_.push_back({line, severity, std::move(text)});
}

void writeFindings(JsonWriter& json, const std::vector<collection::Finding>& findings) {
  json.beginArray();
  for (const collection::Finding& f : findings) {
    json.beginObject().key("line").value(f.line).key("severity");
    json.value(f.severity == collection::Severity::Error ? "エラー" : "注意").key("text").value(f.text).endObject();
  }
  json.endArray();
}

bool readFile(const std::string& path, std::string& bytes, std::size_t limit) {
  // The C library's reading: the C++ streams would bring their locale
  // machinery into the module, a large part of its size.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return false;
  // Cleared only once the file is open: a failed open leaves the caller's string as it was.
  bytes.clear();
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) bytes.append(buffer, n);
  // fread returns 0 at the end and on an error alike, so ferror tells them apart. The limit is
  // compared after the whole file is read: with a limit of 65536, a file of 65537 bytes gives
  // false, yet bytes holds all of it.
  return !std::ferror(in.get()) && bytes.size() <= limit;
}

bool writeFile(const std::string& path, std::string_view bytes) {
  // The page's calls cannot wait for the disk; the page keeps the play
  // folder in the browser's storage after each (WebHost::syncFiles).
  ReplaceOptions options;
  options.sync = false;
  return replaceFileWhole(path, bytes, options).done();
}

std::string pathIn(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // "MINE" and "A.VEX" give "MINE/A.VEX"; an empty folder gets no slash, which would make the path
  // start at the root.
  if (!path.empty() && path.back() != '/') path += '/';
  return path.append(name);
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // The name is copied, as the next readdir may overwrite the entry.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

namespace {
bool hasMode(const std::string& path, mode_t type) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && (facts.st_mode & S_IFMT) == type;
}
}  // namespace

bool isFile(const std::string& path) { return hasMode(path, S_IFREG); }
bool isFolder(const std::string& path) { return hasMode(path, S_IFDIR); }

// cells needs room for kRows * kColumns * 4 numbers. Rows and columns count from 1: at 80 columns,
// row 2, column 1 starts at index 320.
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
    for (const Refusal& r : converted.refusals) findings_.addError(r.line, r.text);
    // passes_ is still false and bytes_ empty here.
    return;
  }
  CheckResult checked = checkCollection(converted.bytes);
  for (const Problem& p : checked.problems) findings_.add(p.line, p.severity, p.text);
  passes_ = checked.passes();
  // Moved only after the check has read them, and kept even when it fails, so callers must ask
  // passes() first.
  bytes_ = std::move(converted.bytes);
}

void CheckedUpload::addError(int line, std::string text) {
  findings_.addError(line, std::move(text));
  passes_ = false;
}

}  // namespace kesimo::web
