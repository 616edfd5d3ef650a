// The module's functions for the page's collection editor and for shared
// links: the length of a field in Shift-JIS as the conversion writes it, a
// collection converted and checked as an upload is, a collection read back
// for editing, the sample collections to start from, and the question screen
// of one record drawn by the game itself on a screen of its own.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "collection/collection_reading.h"
#include "collection/collection_tool.h"
#include "dos/console.h"
#include "dos/terminal.h"
#include "game/game.h"
#include "host/web/screen_model.h"
#include "programs/web/module_files.h"
#include "text/text.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;

// A platform that only takes screen bytes: the question screen is drawn on
// it, beside the screen the running program draws on. It has no input, no
// printer and no clock, and its waits return at once.
class DrawingPlatform final : public Platform {
 public:
  void writeScreen(std::string_view bytes) override { screen_.write(bytes); }
  void writePrinter(std::string_view) override {}
  InputEvent nextInput(int) override { return {InputEvent::Kind::End}; }
  void setMouseReporting(bool) override {}
  TimeOfDay timeOfDay() override { return {}; }
  void sleepMicroseconds(std::int64_t) override {}
  std::optional<std::string> environment(const char*) override { return std::nullopt; }
  int runProgram(const std::vector<std::string>&) override { return 2; }

  const ScreenModel& screen() const { return screen_; }

 private:
  ScreenModel screen_;
};

// The four lines of a record (question, three choices) as the game holds
// them once loaded: each converted as the conversion does, a character
// without a Shift-JIS form shown as "〓" (the collection cannot be saved
// with it), then read through the game's own reading, which cuts a line to
// its limit.
std::array<std::string, 4> heldLines(std::string_view joinedUtf8) {
  std::array<std::string, 4> lines;
  collection::Reader reader;
  // Read as record 2, after an empty record 1: a question beginning with
  // the header mark is then a text line (the editor flags it in record 1).
  for (std::string_view line : {"", "", "", "", "0"}) reader.take(line, false);
  for (int k = 0; k < 4; ++k) {
    std::size_t end = joinedUtf8.find('\n');
    std::string_view line = joinedUtf8.substr(0, end);
    joinedUtf8 = end == std::string_view::npos ? std::string_view() : joinedUtf8.substr(end + 1);
    reader.take(collection::convertLine(line, "〓"_sj).bytes, false);
  }
  reader.take("1", false);
  const auto& texts = reader.reading().texts[1];
  for (int k = 0; k < 4; ++k) lines[static_cast<std::size_t>(k)] = texts[static_cast<std::size_t>(k)];
  return lines;
}

std::string g_answer;

const char* answer(std::string text) {
  g_answer = std::move(text);
  return g_answer.c_str();
}

std::string utf8Of(std::string_view sjisText) { return sjis::toUtf8(sjisText); }

// The collection of a file as JSON: title, author and the 25 records as the
// game holds them, with the check's verdict and findings.
std::string collectionJson(const std::string& bytes) {
  web::CheckedUpload upload(bytes);
  std::string out = std::string("{\"ok\":") + (upload.passes() ? "true" : "false");
  out += ",\"findings\":[" + upload.findingsJson() + "]";
  if (upload.passes()) {
    collection::CheckResult checked = collection::checkCollection(upload.bytes());
    out += ",\"title\":" + web::jsonString(utf8Of(checked.title));
    out += ",\"author\":" + web::jsonString(utf8Of(checked.author));
    out += ",\"records\":[";
    for (std::size_t q = 0; q < checked.records.size(); ++q) {
      const collection::LoadedRecord& record = checked.records[q];
      if (q > 0) out += ',';
      out += "{\"lines\":[";
      for (std::size_t k = 0; k < record.lines.size(); ++k) {
        if (k > 0) out += ',';
        out += web::jsonString(utf8Of(record.lines[k]));
      }
      out += "],\"answer\":" + std::to_string(record.answer) + "}";
    }
    out += "]";
  }
  return out + "}";
}

void listSamples(const fs::path& folder, std::vector<std::string>& entries) {
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    if (!web::isCollectionName(entry.path())) continue;
    std::string bytes;
    if (!web::readFile(entry.path(), bytes, collection::kFileLimit)) continue;
    std::string title = utf8Of(collection::checkCollection(bytes).title);
    std::string genre = entry.path().parent_path().filename().string();
    entries.push_back("{\"path\":" + web::jsonString(entry.path().string()) + ",\"genre\":" + web::jsonString(genre) +
                      ",\"name\":" + web::jsonString(entry.path().filename().string()) +
                      ",\"title\":" + web::jsonString(title) + "}");
  }
}

}  // namespace
}  // namespace kesimo

using namespace kesimo;

extern "C" {

// A field's length in Shift-JIS bytes, the characters it cannot hold, and
// whether it holds a separator of the header line's fields (a title or an
// author with one would be read as two words) or begins with the header
// mark. JSON: {bytes, refused: [characters], separator, headerMark}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_measure_text(const char* utf8) {
  std::string_view text = utf8 == nullptr ? std::string_view() : std::string_view(utf8);
  collection::LineConversion converted = collection::convertLine(text);
  std::string refused;
  for (const auto& r : converted.refused) {
    if (!refused.empty()) refused += ',';
    refused += web::jsonString(r.character == 0xFFFD ? std::string("\xEF\xBF\xBD") : utf8::encode(r.character));
  }
  bool separator = false;
  for (std::size_t pos = 0; pos < converted.bytes.size(); pos += sjis::charLength(converted.bytes, pos)) {
    if (Terminal::isSeparatorAt(converted.bytes, pos)) separator = true;
  }
  bool headerMark = collection::isHeaderLine(converted.bytes);
  return answer("{\"bytes\":" + std::to_string(converted.bytes.size()) + ",\"refused\":[" + refused +
                "],\"separator\":" + (separator ? "true" : "false") + ",\"headerMark\":" +
                (headerMark ? "true" : "false") + "}");
}

// Converts the collection text in inPath as an upload is converted and
// checks it; when it passes, writes the collection file to outPath. JSON:
// {ok, findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_convert_collection(const char* inPath, const char* outPath) {
  std::string bytes;
  if (inPath == nullptr || outPath == nullptr || !web::readFile(inPath, bytes, collection::kFileLimit)) {
    return answer("{\"ok\":false,\"findings\":[" +
                  web::findingJson(0, "エラー", "ファイルを読めないか、大きすぎます (the file cannot be read or is too large)") +
                  "]}");
  }
  web::CheckedUpload upload(bytes);
  bool ok = upload.passes() && web::writeFile(outPath, upload.bytes());
  if (upload.passes() && !ok) upload.addError(0, "保存できません (the collection cannot be stored)");
  return answer(std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"findings\":[" + upload.findingsJson() + "]}");
}

// The collection in path as the editor takes it up: JSON {ok, findings,
// title, author, records: [{lines: [4 texts], answer}]}; the texts only
// when it passes the check.
EMSCRIPTEN_KEEPALIVE const char* kesimo_read_collection(const char* path) {
  std::string bytes;
  if (path == nullptr || !web::readFile(path, bytes, collection::kFileLimit)) {
    return answer("{\"ok\":false,\"findings\":[" +
                  web::findingJson(0, "エラー", "ファイルを読めないか、大きすぎます (the file cannot be read or is too large)") +
                  "]}");
  }
  return answer(collectionJson(bytes));
}

// The sample collections below folder: JSON [{path, genre, name, title}].
EMSCRIPTEN_KEEPALIVE const char* kesimo_list_samples(const char* folder) {
  std::vector<std::string> entries;
  if (folder != nullptr) listSamples(folder, entries);
  std::sort(entries.begin(), entries.end());
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i > 0 ? "," : "") + entries[i];
  return answer(out + "]");
}

// The question screen of one record, drawn by the game's own question
// screen on a screen of its own with the game's options (commandTail, as
// the page starts the game with): the four lines (question and choices,
// UTF-8) joined by LF. Returns the screen's 80 x 25 cells of four numbers
// each (code point, width, foreground, background), as kesimo_screen_cells.
EMSCRIPTEN_KEEPALIVE std::uint32_t* kesimo_preview_question(const char* linesUtf8, const char* commandTailUtf8) {
  static std::uint32_t cells[ScreenModel::kRows * ScreenModel::kColumns * 4];
  std::array<std::string, 4> lines = heldLines(linesUtf8 == nullptr ? "" : linesUtf8);
  std::string commandTail;
  if (commandTailUtf8 == nullptr || !sjis::fromUtf8(commandTailUtf8, commandTail)) commandTail.clear();
  DrawingPlatform platform;
  {
    Console console(platform, commandTail);
    Game game(console);
    game.parseOptions();
    game.delayCalibration = 0;
    for (int k = 1; k <= 4; ++k) game.questionText[1][static_cast<std::size_t>(k)].store(lines[static_cast<std::size_t>(k - 1)]);
    game.questionAnswer[1] = 1;
    game.stepNumber = 1;
    game.showQuestion();
    console.terminal.flush();
  }
  web::fillCells(platform.screen(), cells);
  return cells;
}

}  // extern "C"
