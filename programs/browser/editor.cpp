// The module's functions for the page's collection editor and for shared
// links: the length of a field in Shift-JIS as the conversion writes it, a
// collection converted and checked as an upload is, a collection read back
// for editing, and the sample collections to start from (the question screen
// of one record is question_preview.cpp).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collection/character_names.h"
#include "collection/collection_names.h"
#include "collection/collection_reading.h"
#include "collection/collection_tool.h"
#include "collection/genre_config.h"
#include "programs/browser/json_writer.h"
#include "programs/browser/module_files.h"
#include "text/dos_names.h"
#include "text/text.h"
#include "text/words.h"

namespace kesimo {
namespace {

using web::answer;

std::string utf8Of(std::string_view sjisText) { return sjis::toUtf8(sjisText); }

// The collection of a file as JSON: the check's verdict and findings, and
// when it passes the title, author and 25 records as the game holds them.
void writeCollection(JsonWriter& json, const std::string& bytes) {
  web::CheckedUpload upload(bytes);
  json.beginObject().key("ok").value(upload.passes()).key("findings");
  upload.writeFindings(json);
  if (upload.passes()) {
    collection::CheckResult checked = collection::checkCollection(upload.bytes());
    json.key("title").value(utf8Of(checked.title)).key("author").value(utf8Of(checked.author));
    json.key("records").beginArray();
    for (const collection::LoadedRecord& record : checked.records) {
      json.beginObject().key("lines").beginArray();
      for (const std::string& line : record.lines) json.value(utf8Of(line));
      json.endArray().key("answer").value(record.answer).endObject();
    }
    json.endArray();
  }
  json.endObject();
}

// A file that cannot be read: the same answer as a check that failed.
const char* unreadable() {
  web::CheckedUpload upload;
  upload.addError(0, "ファイルを読めないか、大きすぎます (the file cannot be read or is too large)");
  JsonWriter json;
  json.beginObject().key("ok").value(false).key("findings");
  upload.writeFindings(json);
  return answer(json.endObject());
}

struct Sample {
  std::string path;
  std::string genre;
  std::string name;
  std::string title;
  bool operator<(const Sample& other) const { return path < other.path; }
};

// The folder below `folder` that a genre line's directory names (written in
// any case, with or without the closing backslash); empty when there is none.
std::string genreFolder(const std::string& folder, std::string directory) {
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  if (directory.empty()) return {};
  const std::string wanted = dos::foldCase(directory);
  for (const std::string& name : web::namesIn(folder)) {
    const std::string path = web::pathIn(folder, name);
    if (dos::foldCase(name) == wanted && web::isFolder(path)) return path;
  }
  return {};
}

// The sample collections of the genres VEX.CFG in `folder` lists, genre by
// genre in its order (each genre by its name there), by file name within one.
std::vector<Sample> samplesBelow(const std::string& folder) {
  std::vector<Sample> samples;
  std::string config;
  if (!web::readFile(web::pathIn(folder, "VEX.CFG"), config, collection::kFileLimit)) return samples;
  for (const collection::GenreLine& genre : collection::readGenreLines(config)) {
    const std::string directory = genreFolder(folder, genre.path);
    if (directory.empty()) continue;
    const std::string genreName = utf8Of(genre.name.empty() ? genre.path : genre.name);
    std::vector<Sample> inGenre;
    for (const std::string& name : web::namesIn(directory)) {
      const std::string path = web::pathIn(directory, name);
      if (!collection::meantForCollection(name) || !web::isFile(path)) continue;
      std::string bytes;
      if (!web::readFile(path, bytes, collection::kFileLimit)) continue;
      inGenre.push_back({path, genreName, name, utf8Of(collection::checkCollection(bytes).title)});
    }
    std::sort(inGenre.begin(), inGenre.end());
    samples.insert(samples.end(), inGenre.begin(), inGenre.end());
  }
  return samples;
}

}  // namespace
}  // namespace kesimo

using namespace kesimo;

extern "C" {

// A field's text (UTF-8 bytes, length: a NUL is a character like any
// other): its length in Shift-JIS bytes, the characters it cannot hold, and
// whether it holds a separator of the header line's fields (a title or an
// author with one would be read as two words) or begins with the header
// mark. Each refused character comes with its name when it shows nothing
// (collection/character_names.h) and whether it is a control character.
// JSON: {bytes, refused: [{text, name, control}], separator, headerMark}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_measure_text(const unsigned char* utf8, int length) {
  std::string_view text = web::bytesOf(utf8, length);
  collection::LineConversion converted = collection::convertLine(text);
  JsonWriter json;
  json.beginObject().key("bytes").value(static_cast<long long>(converted.bytes.size())).key("refused").beginArray();
  for (const auto& r : converted.refused) {
    json.beginObject().key("text").value(utf8::encode(r.character));
    json.key("name").value(collection::invisibleCharacterName(r.character));
    json.key("control").value(collection::isControlCharacter(r.character)).endObject();
  }
  bool separator = false;
  for (std::size_t pos = 0; pos < converted.bytes.size(); pos += sjis::charLength(converted.bytes, pos)) {
    if (isSeparatorAt(converted.bytes, pos)) separator = true;
  }
  json.endArray().key("separator").value(separator).key("headerMark").value(collection::isHeaderLine(converted.bytes));
  return answer(json.endObject());
}

// Converts a collection's text (bytes, length) as an upload is converted
// and checks it; when it passes, the collection file is kept for the page
// (kesimo_last_bytes). JSON: {ok, findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_convert_collection(const unsigned char* bytes, int length) {
  web::CheckedUpload upload(web::bytesOf(bytes, length));
  web::keepBytes(upload.passes() ? upload.bytes() : std::string());
  JsonWriter json;
  json.beginObject().key("ok").value(upload.passes()).key("findings");
  upload.writeFindings(json);
  return answer(json.endObject());
}

// A collection (bytes, length) as the editor takes it up: JSON {ok,
// findings, title, author, records: [{lines: [4 texts], answer}]}; the
// texts only when it passes the check.
EMSCRIPTEN_KEEPALIVE const char* kesimo_read_collection(const unsigned char* bytes, int length) {
  JsonWriter json;
  writeCollection(json, std::string(web::bytesOf(bytes, length)));
  return answer(json);
}

// A sample collection (a path kesimo_list_samples gave) as
// kesimo_read_collection reads one.
EMSCRIPTEN_KEEPALIVE const char* kesimo_read_sample(const char* path) {
  std::string bytes;
  if (path == nullptr || !web::readFile(path, bytes, collection::kFileLimit)) return unreadable();
  JsonWriter json;
  writeCollection(json, bytes);
  return answer(json);
}

// The limits of a collection's fields in Shift-JIS bytes, as the reading
// of a collection holds them: JSON {title, author, question, choice}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_field_limits() {
  JsonWriter json;
  json.beginObject().key("title").value(static_cast<long long>(collection::kTitleLimit));
  json.key("author").value(static_cast<long long>(collection::kAuthorLimit));
  json.key("question").value(static_cast<long long>(collection::kQuestionLimit));
  json.key("choice").value(static_cast<long long>(collection::kChoiceLimit));
  json.key("file").value(static_cast<long long>(collection::kFileLimit));
  return answer(json.endObject());
}

// The sample collections of the genres folder/VEX.CFG lists, in its order:
// JSON [{path, genre (its name there), name, title}].
EMSCRIPTEN_KEEPALIVE const char* kesimo_list_samples(const char* folder) {
  JsonWriter json;
  json.beginArray();
  if (folder != nullptr) {
    for (const Sample& sample : samplesBelow(folder)) {
      json.beginObject().key("path").value(sample.path).key("genre").value(sample.genre).key("name").value(sample.name);
      json.key("title").value(sample.title).endObject();
    }
  }
  return answer(json.endArray());
}

}  // extern "C"
