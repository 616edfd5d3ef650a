// The web edition's module: both programs on the web host, and the
// functions the page calls (keys, pointer, the screen's cells, own
// collections). The page starts a program with kesimo_run_game (an
// asynchronous call: the program yields to the browser at its waits).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "chooser/chooser.h"
#include "collection/collection_names.h"
#include "collection/collection_tool.h"
#include "collection/genre_config.h"
#include "dos/console.h"
#include "dos/file_replacement.h"
#include "text/dos_names.h"
#include "dos/screen_model.h"
#include "text/text.h"
#include "text/text_lines.h"
#include "host/browser/web_host.h"
#include "host/browser/web_keys.h"
#include "game/game.h"
#include "programs/browser/json_writer.h"
#include "programs/browser/module_files.h"
#include "programs/browser/own_collections.h"

extern "C" void kesimo_program_ended(int code);

namespace kesimo {
namespace {

WebHost& host() {
  static WebHost instance;
  return instance;
}

bool g_running = false;
Game* g_game = nullptr;
Chooser* g_chooser = nullptr;
std::int32_t g_calibration = 0;

std::string shiftJisOf(const char* utf8) {
  std::string out;
  if (utf8 == nullptr || !sjis::fromUtf8(utf8, out)) return {};
  return out;
}

int runChooser(std::string_view commandTail) {
  Console console(host(), commandTail);
  Chooser chooser(console);
  Chooser* outer = g_chooser;
  g_chooser = &chooser;
  int code = runMainSequence(console.terminal, [&] { chooser.chooserMain(); });
  if (chooser.pauses().delayCalibration() > 0) g_calibration = chooser.pauses().delayCalibration();
  g_chooser = outer;
  return code;
}

int runGame(std::string_view commandTail) {
  Console console(host(), commandTail);
  Game game(console);
  g_game = &game;
  int code = runMainSequence(console.terminal, [&] { game.gameMain(); });
  if (game.pauses().delayCalibration() > 0) g_calibration = game.pauses().delayCalibration();
  g_game = nullptr;
  return code;
}

template <typename Program>
int runTopProgram(const char* argsUtf8, Program program) {
  if (g_running) return -1;
  g_running = true;
  int code = 1;
  try {
    code = program(shiftJisOf(argsUtf8));
  } catch (...) {
    // Nothing else leaves a program; should it, the page can start anew.
    g_game = nullptr;
    g_chooser = nullptr;
  }
  g_running = false;
  WebHost::syncFiles();
  kesimo_program_ended(code);
  return code;
}

}  // namespace

bool runWebProgram(const std::string& dosName, std::string_view commandTail) {
  if (dosName != "VEXC.COM") return false;
  runChooser(commandTail);
  return true;
}

namespace {

// ---- own collections

constexpr const char* kOwnDirectory = "MINE";
// Genre names are one word of VEX.CFG.
constexpr const char* kOwnGenreName = "じぶんのもんだい";

using web::isFile;
using web::namesIn;
using web::pathIn;
using web::readFile;
using web::writeFile;

// The host name (UTF-8) of a DOS name (Shift-JIS).
std::string hostName(std::string_view dosName) { return sjis::toUtf8(dosName); }

// A file name without its folder and its extension (the part from its last
// '.' on, unless that is its first character); "." and ".." as they are.
std::string stemOf(std::string_view path) {
  std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (name == "." || name == ".." || dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

// A DOS base name for an uploaded file: the allowed characters of its own
// base name, letters in capitals, at most 8 bytes; "MINE" and a number when
// nothing of it is left.
std::string dosBaseName(const char* originalUtf8) {
  std::string base = stemOf(originalUtf8 == nullptr ? "" : originalUtf8);
  std::string sjisBase = shiftJisOf(base.c_str());
  std::string kept;
  for (std::size_t pos = 0; pos < sjisBase.size();) {
    std::size_t length = 1;
    if (dos::allowedCharAt(sjisBase, pos, length)) {
      if (kept.size() + length > 8) break;
      kept.append(sjisBase, pos, length);
    }
    pos += length;
  }
  return dos::foldCase(kept);
}

// The first name in the own folder that no collection has: the base itself,
// otherwise the base shortened (by whole characters) to leave room for a
// number from 2 on, so that it stays a DOS name of at most 8 bytes. Empty
// when every candidate is taken.
bool ownNameTaken(const std::string& base) {
  struct stat facts {};
  return ::stat(pathIn(kOwnDirectory, hostName(base + ".VEX")).c_str(), &facts) == 0;
}

std::string freeBaseName(const std::string& base) {
  if (!ownNameTaken(base)) return base;
  for (int n = 2; n < 1000; ++n) {
    const std::string number = std::to_string(n);
    std::string stem;
    for (std::size_t pos = 0; pos < base.size();) {
      const std::size_t length = sjis::charLength(base, pos);
      if (stem.size() + length + number.size() > 8) break;
      stem.append(base, pos, length);
      pos += length;
    }
    if (!ownNameTaken(stem + number)) return stem + number;
  }
  return {};
}

// VEX.CFG's lines, whole, as the programs read them (without line ends).
std::vector<std::string> configLines(const std::string& bytes) {
  std::vector<std::string> lines;
  TextLines source(bytes);
  for (TextLine line = source.next(); line.present; line = source.next()) lines.emplace_back(line.whole);
  return lines;
}

std::string joinConfig(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The genre lines of VEX.CFG as the chooser reads them: how many there are,
// and the index of the own genre's line (-1 when it has none).
struct GenreLines {
  std::size_t end = collection::kGenreHeaderLines;  // the index after the last genre line
  int count = 0;
  int own = -1;
};

GenreLines genreLines(const std::string& bytes) {
  GenreLines g;
  for (const collection::GenreLine& genre : collection::readGenreLines(bytes)) {
    std::string path = dos::foldCase(genre.path);
    if (path == kOwnDirectory || path == std::string(kOwnDirectory) + "\\") g.own = genre.line - 1;
    ++g.count;
    g.end = static_cast<std::size_t>(genre.line);
  }
  return g;
}

// Adds the own genre to VEX.CFG when it is not listed. False when it cannot
// (ten genres are listed already, or the file cannot be written).
bool listOwnGenre(std::string& problem) {
  std::string bytes;
  readFile("VEX.CFG", bytes, 64 * 1024);
  std::vector<std::string> lines = configLines(bytes);
  while (lines.size() < collection::kGenreHeaderLines) lines.emplace_back();
  GenreLines g = genreLines(bytes);
  if (g.own >= 0) return true;
  if (g.count >= collection::kMaxGenres) {
    problem = "VEX.CFG にジャンルが 10 あるので、じぶんの もんだいを加えられません (VEX.CFG lists ten genres already)";
    return false;
  }
  std::string line = numberToText(g.count + 1) + " " + kOwnDirectory + " " + sjis::fromUtf8(kOwnGenreName);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(g.end), line);
  if (!writeFile("VEX.CFG", joinConfig(lines))) {
    problem = "VEX.CFG を書けません (VEX.CFG cannot be written)";
    return false;
  }
  return true;
}

void unlistOwnGenre() {
  std::string bytes;
  if (!readFile("VEX.CFG", bytes, 64 * 1024)) return;
  std::vector<std::string> lines = configLines(bytes);
  GenreLines g = genreLines(bytes);
  if (g.own < 0) return;
  lines.erase(lines.begin() + g.own);
  writeFile("VEX.CFG", joinConfig(lines));
}

// Only a plain name of a collection in the own folder.
bool isOwnCollectionName(const char* name) {
  return name != nullptr && std::string_view(name).find('/') == std::string_view::npos &&
         collection::meantForCollection(name);
}

using web::answer;

bool ownCollectionExists(const char* name) {
  return isOwnCollectionName(name) && isFile(pathIn(kOwnDirectory, name));
}

// A new own collection's name (host form, with .VEX) for nameUtf8: its DOS
// base, the next free one when that is taken (taken then names it), "MINE"
// and a number when nothing of nameUtf8 makes one. Empty when every
// candidate is taken.
std::string newOwnName(const char* nameUtf8, std::string& taken) {
  std::string base = dosBaseName(nameUtf8);
  if (base.empty()) {
    for (int n = 1; n < 1000 && base.empty(); ++n) {
      std::string candidate = "MINE" + std::to_string(n);
      if (!ownNameTaken(candidate)) base = candidate;
    }
  } else {
    // A name in use is never replaced here: the new collection gets the
    // next free name, and the page offers the replacing.
    std::string free = freeBaseName(base);
    if (free != base) taken = hostName(base + ".VEX");
    base = free;
  }
  return base.empty() ? std::string() : hostName(base + ".VEX");
}

// An own collection's file as the folder lists it: its name, and the size
// and time of change that say whether what is known of it still holds.
struct OwnFile {
  std::string name;
  std::uintmax_t size = 0;
  std::int64_t changed = 0;  // nanoseconds
};

// The own folder's collection files, each looked at once (a folder of a
// thousand is gone through at every upload).
std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files;
  for (const std::string& name : namesIn(kOwnDirectory)) {
    if (!collection::meantForCollection(name)) continue;
    struct stat facts {};
    if (::stat(pathIn(kOwnDirectory, name).c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
    files.push_back({name, static_cast<std::uintmax_t>(facts.st_size),
                     static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec});
  }
  return files;
}

// What is known of each own collection by name: its title and a digest of
// its bytes, with the size and time of the file they were read from, so
// that a list of a thousand, or the search for one holding given bytes,
// reads only what changed. The module's own writers forget a name they
// write.
struct OwnFacts {
  std::uintmax_t size = 0;
  std::int64_t changed = -1;
  std::string title;  // UTF-8; '' when it has none or cannot be read
  std::size_t digest = 0;
};

std::map<std::string, OwnFacts>& ownFacts() {
  static std::map<std::string, OwnFacts> facts;
  return facts;
}

void forgetOwnFacts(const std::string& name) { ownFacts().erase(name); }

std::size_t digestOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

const OwnFacts& factsOf(const OwnFile& file) {
  OwnFacts& known = ownFacts()[file.name];
  if (known.size == file.size && known.changed == file.changed) return known;
  known = OwnFacts{file.size, file.changed, {}, 0};
  std::string bytes;
  if (readFile(pathIn(kOwnDirectory, file.name), bytes, collection::kFileLimit)) {
    known.title = sjis::toUtf8(collection::collectionTitle(bytes));
    known.digest = digestOf(bytes);
  }
  return known;
}

// The own collection that holds exactly these bytes, or ''.
std::string ownCollectionHolding(std::string_view bytes) {
  const std::size_t digest = digestOf(bytes);
  for (const OwnFile& file : ownFiles()) {
    const OwnFacts& facts = factsOf(file);
    if (facts.size != bytes.size() || facts.digest != digest) continue;
    std::string stored;
    if (readFile(pathIn(kOwnDirectory, file.name), stored, collection::kFileLimit) && stored == bytes) return file.name;
  }
  return {};
}

const char* tookAnswer(const web::Findings& findings) {
  if (findings.empty()) WebHost::syncFiles();
  JsonWriter json;
  json.beginObject().key("ok").value(findings.empty()).key("findings");
  findings.write(json);
  return answer(json.endObject());
}

}  // namespace
}  // namespace kesimo

namespace kesimo::web {

std::string ownCollectionName(const char* nameUtf8) {
  const std::string base = dosBaseName(nameUtf8);
  return base.empty() ? std::string() : hostName(base + ".VEX");
}

bool ownCollectionThere(const std::string& name) { return ownCollectionExists(name.c_str()); }

const char* storeOwnCollection(std::optional<std::string_view> bytes, const char* nameUtf8, const char* overUtf8) {
  std::string name;
  std::string taken;
  bool ok = false;
  bool already = false;
  bool namesUsedUp = false;
  web::CheckedUpload upload;
  const bool over = overUtf8 != nullptr && *overUtf8 != '\0';
  if (!bytes || bytes->size() > collection::kFileLimit) {
    upload.addError(0, "ファイルを読めないか、大きすぎます (the file cannot be read or is too large)");
  } else if (over && !ownCollectionExists(overUtf8)) {
    upload.addError(0, "その もんだいは ありません (no such collection)");
  } else {
    upload = web::CheckedUpload(*bytes);
    std::string problem;
    const std::string same = upload.passes() && !over ? ownCollectionHolding(upload.bytes()) : std::string();
    if (!same.empty()) {
      ok = true;
      already = true;
      name = same;
    } else if (upload.passes() && listOwnGenre(problem)) {
      ::mkdir(kOwnDirectory, 0777);
      std::string stored = over ? std::string(overUtf8) : newOwnName(nameUtf8, taken);
      if (stored.empty()) {
        namesUsedUp = true;
        upload.addError(0, "なまえが もう ありません。つかわない もんだいを けして ください (every name this collection could get is taken: remove collections you no longer use)");
      } else if (writeFile(pathIn(kOwnDirectory, stored), upload.bytes())) {
        ok = true;
        name = stored;
        forgetOwnFacts(stored);
        WebHost::syncFiles();
      } else {
        upload.addError(0, "保存できません (the collection cannot be stored)");
      }
    } else if (!problem.empty()) {
      upload.addError(0, problem);
    }
  }
  if (!ok) taken.clear();
  JsonWriter json;
  json.beginObject().key("ok").value(ok).key("name").value(name).key("taken").value(taken);
  json.key("already").value(already).key("namesUsedUp").value(namesUsedUp).key("findings");
  upload.writeFindings(json);
  return answer(json.endObject());
}

}  // namespace kesimo::web

using namespace kesimo;

extern "C" {

EMSCRIPTEN_KEEPALIVE int kesimo_run_game(const char* argsUtf8) { return runTopProgram(argsUtf8, runGame); }

EMSCRIPTEN_KEEPALIVE int kesimo_run_chooser(const char* argsUtf8) { return runTopProgram(argsUtf8, runChooser); }

EMSCRIPTEN_KEEPALIVE void kesimo_key(const char* keyName) {
  if (keyName != nullptr) host().pushKeyBytes(consoleBytesOfKey(keyName));
}

EMSCRIPTEN_KEEPALIVE int kesimo_key_used(const char* keyName) {
  return keyName != nullptr && !consoleBytesOfKey(keyName).empty() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kesimo_pointer(int kind, int button, int column, int row) {
  host().pushPointer(kind, button, column, row);
}

EMSCRIPTEN_KEEPALIVE std::uint32_t* kesimo_screen_cells() {
  static std::uint32_t cells[ScreenModel::kRows * ScreenModel::kColumns * 4];
  web::fillCells(host().screen(), cells);
  return cells;
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* kesimo_palette() { return ScreenModel::palette().data(); }

EMSCRIPTEN_KEEPALIVE int kesimo_cursor_row() { return host().screen().cursorRow(); }
EMSCRIPTEN_KEEPALIVE int kesimo_cursor_column() { return host().screen().cursorColumn(); }
EMSCRIPTEN_KEEPALIVE int kesimo_cursor_visible() { return 1; }

EMSCRIPTEN_KEEPALIVE const char* kesimo_screen_text() {
  static std::string text;
  text = host().screen().text();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int kesimo_calibration() {
  if (g_game != nullptr && g_game->pauses().delayCalibration() > 0) return g_game->pauses().delayCalibration();
  if (g_chooser != nullptr && g_chooser->pauses().delayCalibration() > 0) return g_chooser->pauses().delayCalibration();
  return g_calibration;
}

// Stores a collection (bytes, length: a file or text from outside the page's
// own files) in the own genre, converted and checked as an upload is. With
// an own collection's name in `over`, it takes that one's place in one step
// (the old file whole until the new one is complete); otherwise it is stored
// as a new one under the name kesimo_own_name gives for `nameUtf8` (a file's
// name or a title), the next free name when that one is taken ("taken" then
// names it), unless an own collection holds these very bytes already: then
// nothing is stored and "already" is true, "name" that collection's.
// "namesUsedUp" says that every name the collection could get is taken.
// JSON: {ok, name, taken, already, namesUsedUp, findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_store_collection(const unsigned char* bytes, int length, const char* nameUtf8,
                                                         const char* overUtf8) {
  return web::storeOwnCollection(length < 0 ? std::nullopt : std::optional(web::bytesOf(bytes, length)), nameUtf8,
                                 overUtf8);
}

// The name a collection (bytes, length) would have in the own genre under
// `nameUtf8` (a file's name or a title), derived as kesimo_store_collection
// derives it: JSON {name, taken, same}; taken when an own collection has that
// name, same when that one holds these very bytes; already names the own
// collection (under any name) that holds these very bytes, '' when none
// does. name is empty when nothing of nameUtf8 makes a DOS name.
EMSCRIPTEN_KEEPALIVE const char* kesimo_own_name(const unsigned char* bytes, int length, const char* nameUtf8) {
  const std::string base = dosBaseName(nameUtf8);
  const std::string name = base.empty() ? std::string() : hostName(base + ".VEX");
  const bool taken = !base.empty() && ownNameTaken(base);
  std::string stored;
  const bool same = taken && readFile(pathIn(kOwnDirectory, name), stored, collection::kFileLimit) &&
                    stored == web::bytesOf(bytes, length);
  const std::string already = same ? name : ownCollectionHolding(web::bytesOf(bytes, length));
  JsonWriter json;
  json.beginObject().key("name").value(name).key("taken").value(taken).key("same").value(same);
  json.key("already").value(already);
  return answer(json.endObject());
}

// Makes an own collection the one in use: its bytes written whole to
// VEX.DAT. JSON: {ok, findings}. (Not through Files::copyFile, as the
// chooser copies: its sync of the new file is an asynchronous wait on the
// browser's storage here, which a call of the page, made while a program
// waits, cannot wait for. The page saves the play folder after the call.)
EMSCRIPTEN_KEEPALIVE const char* kesimo_take_own_collection(const char* name) {
  web::Findings findings;
  std::string bytes;
  if (!isOwnCollectionName(name) || !readFile(pathIn(kOwnDirectory, name), bytes, collection::kFileLimit)) {
    findings.addError(0, "その もんだいは よめません (the collection cannot be read)");
  } else if (!writeFile("VEX.DAT", bytes)) {
    findings.addError(0, "VEX.DAT を書けません (VEX.DAT cannot be written)");
  }
  return tookAnswer(findings);
}

// Makes a collection (bytes, length: as the editor converted it) the one
// in use, checked as an upload is, written whole to VEX.DAT. JSON: {ok,
// findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_take_collection(const unsigned char* bytes, int length) {
  web::CheckedUpload upload(web::bytesOf(bytes, length));
  web::Findings findings;
  if (!upload.passes()) {
    findings.addError(0, "この もんだいは つかえません (the collection does not pass its check)");
  } else if (!writeFile("VEX.DAT", upload.bytes())) {
    findings.addError(0, "VEX.DAT を書けません (VEX.DAT cannot be written)");
  }
  return tookAnswer(findings);
}

// The bytes of an own collection, kept for the page (kesimo_last_bytes):
// 1, or 0 when there is no such collection.
EMSCRIPTEN_KEEPALIVE int kesimo_own_collection_bytes(const char* name) {
  std::string bytes;
  if (!isOwnCollectionName(name) || !readFile(pathIn(kOwnDirectory, name), bytes, collection::kFileLimit)) {
    web::keepBytes({});
    return 0;
  }
  web::keepBytes(std::move(bytes));
  return 1;
}

// The settings file KESMO.CFG, kept for the page (kesimo_last_bytes): 1,
// or 0 when the play folder has none yet.
EMSCRIPTEN_KEEPALIVE int kesimo_settings_bytes() {
  std::string bytes;
  if (!readFile("KESMO.CFG", bytes, 64 * 1024)) {
    web::keepBytes({});
    return 0;
  }
  web::keepBytes(std::move(bytes));
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* kesimo_last_bytes() { return web::keptBytes().data(); }
EMSCRIPTEN_KEEPALIVE int kesimo_last_bytes_length() { return static_cast<int>(web::keptBytes().size()); }

// The sheet the printer printed last, laid out by the browser host:
// JSON {columns, lines: [[{text, wide}]]}, exactly as many lines as a sheet
// holds, each already cut to its columns.
EMSCRIPTEN_KEEPALIVE const char* kesimo_printed_sheet() {
  JsonWriter json;
  json.beginObject().key("columns").value(kSheetColumns).key("lines").beginArray();
  for (const auto& line : host().printedSheet()) {
    json.beginArray();
    for (const SheetCharacter& c : line) json.beginObject().key("text").value(c.text).key("wide").value(c.wide).endObject();
    json.endArray();
  }
  return answer(json.endArray().endObject());
}

EMSCRIPTEN_KEEPALIVE const char* kesimo_list_own_collections() {
  struct Own {
    std::string name;
    std::string title;
    bool operator<(const Own& other) const { return name < other.name; }
  };
  std::vector<Own> own;
  for (const OwnFile& file : ownFiles()) own.push_back({file.name, factsOf(file).title});
  std::sort(own.begin(), own.end());
  JsonWriter json;
  json.beginArray();
  for (const Own& o : own) json.beginObject().key("name").value(o.name).key("title").value(o.title).endObject();
  return answer(json.endArray());
}

EMSCRIPTEN_KEEPALIVE int kesimo_remove_collection(const char* name) {
  if (!isOwnCollectionName(name)) return 0;
  forgetOwnFacts(name);
  if (std::remove(pathIn(kOwnDirectory, name).c_str()) != 0) return 0;
  // A genre without collections would only show that it has none.
  if (ownFiles().empty()) unlistOwnGenre();
  WebHost::syncFiles();
  return 1;
}

// Puts the own collection `from` in the place of `to` (both plain names in
// the own folder): the page's answer to an upload whose name was taken.
EMSCRIPTEN_KEEPALIVE int kesimo_replace_collection(const char* from, const char* to) {
  if (!isOwnCollectionName(from) || !isOwnCollectionName(to) || std::string_view(from) == to) return 0;
  if (!isFile(pathIn(kOwnDirectory, from))) return 0;
  forgetOwnFacts(from);
  forgetOwnFacts(to);
  if (!moveFileOver(kOwnDirectory, from, to)) return 0;
  WebHost::syncFiles();
  return 1;
}

// An uploaded KESMO.CFG (bytes, length): checked by the game's reading of
// the file, and kept (in Shift-JIS with CR LF) only when it is sound; the
// file there before stays otherwise. JSON: {ok, findings}.
EMSCRIPTEN_KEEPALIVE const char* kesimo_check_settings(const unsigned char* bytes, int length) {
  bool ok = false;
  web::Findings findings;
  if (length < 0 || length > 64 * 1024) {
    findings.addError(0, "ファイルを読めないか、大きすぎます (the file cannot be read or is too large)");
  } else {
    collection::SettingsCheck check = collection::checkSettingsFile(std::string(web::bytesOf(bytes, length)));
    for (const collection::Refusal& r : check.findings) findings.addError(r.line, r.text);
    if (check.ok) {
      ok = writeFile("KESMO.CFG", check.bytes);
      if (ok) {
        WebHost::syncFiles();
      } else {
        findings.addError(0, "KESMO.CFG を書けません (KESMO.CFG cannot be written)");
      }
    }
  }
  JsonWriter json;
  json.beginObject().key("ok").value(ok).key("findings");
  findings.write(json);
  return answer(json.endObject());
}

// A name (UTF-8) with its ASCII letters in capitals, as DOS names are
// compared: "kuku.vex" and "KUKU.VEX" name one file.
EMSCRIPTEN_KEEPALIVE const char* kesimo_fold_case(const char* utf8) {
  static std::string folded;
  folded = ascii::upperCase(utf8 == nullptr ? std::string_view() : std::string_view(utf8));
  return folded.c_str();
}

// The length of the programs' long right press in milliseconds: fifteen
// checks a tenth of a second apart.
EMSCRIPTEN_KEEPALIVE int kesimo_long_press_ms() { return Pauses::kLongPressChecks * 100; }

}  // extern "C"
