// The sample play folder (samples/): every collection loads cleanly with the
// game's loader and asks 25 questions of three different choices, the
// chooser's VEX.CFG names genre folders that hold collections, and the
// Shift-JIS files are up to date with their UTF-8 masters in samples-src/.
// (tools/make-samples.sh --check runs `vexc --check` on every collection, a
// test of its own.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/console.h"
#include "game/game.h"
#include "text/text.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPlatform;

// The source tree: from KESIMO_SOURCE_DIR when the test runner sets it,
// otherwise from where this file was compiled (tests/game/ in it).
fs::path sourceDir() {
  if (const char* dir = std::getenv("KESIMO_SOURCE_DIR"); dir && *dir) return fs::path(dir);
  fs::path self(__FILE__);
  return self.is_absolute() ? self.parent_path().parent_path().parent_path() : fs::path();
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The files the chooser lists in a genre folder: extension beginning with VE.
std::vector<fs::path> collectionsIn(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && upper(entry.path().extension().string()).rfind(".VE", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> allCollections(const fs::path& samples) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(samples)) {
    if (!entry.is_directory()) continue;
    auto inGenre = collectionsIn(entry.path());
    found.insert(found.end(), inGenre.begin(), inGenre.end());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A choice as a reader tells it from the others: without blanks (half- or
// full-width), with full-width letters and digits taken as the ASCII ones.
std::string asSeen(std::string_view sjisText) {
  std::u32string codePoints;
  utf8::decode(sjis::toUtf8(sjisText), codePoints);
  std::string seen;
  for (char32_t c : codePoints) {
    if (c == U' ' || c == U'\u3000') continue;
    if (c >= U'\uFF01' && c <= U'\uFF5E') c = c - U'\uFF01' + U'!';
    seen += utf8::encode(c);
  }
  return seen;
}

// A scratch folder that disappears with the test.
struct ScratchDir {
  testing::TempDir folder{"kesimo-samples"};
  fs::path path = folder.path();
};

struct SamplesTest : ::testing::Test {
  fs::path samples;
  void SetUp() override {
    ASSERT_FALSE(sourceDir().empty()) << "source tree unknown: set KESIMO_SOURCE_DIR";
    samples = sourceDir() / "samples";
    ASSERT_TRUE(fs::is_directory(samples)) << samples;
  }
};

TEST_F(SamplesTest, EveryCollectionLoadsWithoutAMessage) {
  auto collections = allCollections(samples);
  collections.push_back(samples / "VEX.DAT");
  for (const fs::path& collection : collections) {
    SCOPED_TRACE(collection.string());
    ScratchDir play;
    ASSERT_FALSE(play.path.empty());
    fs::copy_file(collection, play.path / "VEX.DAT");

    ScriptedPlatform platform;
    Console console(platform, "", play.path.string());
    Game game(console);
    game.setQuestionsEnabled(true);
    game.pauses().setDelayCalibration(1);
    game.loadQuestions();
    console.terminal.flush();

    // A clean load shows nothing: no beep, no error box.
    EXPECT_TRUE(platform.screen.empty()) << "the loader showed: " << sjis::toUtf8(platform.screen);
    EXPECT_TRUE(game.questionsEnabled());
    EXPECT_EQ(console.terminal.openCount(), 0u);
    EXPECT_FALSE(game.questions().collectionTitle().empty());
    EXPECT_FALSE(game.questions().collectionAuthor().empty());

    // Every record was read: even a step without a question has its line.
    int firstUnread = 0;
    for (int q = kStepsPerCourse; q >= 1; --q) {
      if (game.questions().questionText(q, 1).empty()) firstUnread = q;
    }
    EXPECT_EQ(firstUnread, 0) << "records from " << firstUnread << " on were not read";

    std::set<int> rightChoices;
    for (int q = 1; q <= kStepsPerCourse; ++q) {
      SCOPED_TRACE("record " + std::to_string(q));
      // Every step asks its question: one right choice of three.
      int answer = game.questions().questionAnswer(q);
      EXPECT_GE(answer, 1);
      ASSERT_LE(answer, 3);
      rightChoices.insert(answer);
      // Three different choices, also to a child's eye: blanks and the
      // width of letters and digits make no difference.
      std::set<std::string> choices;
      for (int k = 2; k <= 4; ++k) {
        EXPECT_FALSE(game.questions().questionText(q, k).empty());
        choices.insert(asSeen(game.questions().questionText(q, k).str()));
      }
      EXPECT_EQ(choices.size(), 3u) << "two choices read the same";
    }
    // The right answer is not always in the same place.
    EXPECT_EQ(rightChoices, (std::set<int>{1, 2, 3}));
  }
}

TEST_F(SamplesTest, StartCollectionIsACopyOfTheFirstCollection) {
  std::string start = readBytes(samples / "VEX.DAT");
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start, readBytes(samples / "SANSU" / "たしざん.VEX"));
  // The game writes its own settings file on first start.
  EXPECT_FALSE(fs::exists(samples / "KESMO.CFG"));
}

TEST_F(SamplesTest, FilesAreShiftJisWithCrLfAndMatchTheirMasters) {
  std::vector<fs::path> files = allCollections(samples);
  files.push_back(samples / "VEX.CFG");
  // A master that was never converted is a collection the player cannot see.
  for (const auto& entry : fs::recursive_directory_iterator(sourceDir() / "samples-src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    fs::path relative = fs::relative(entry.path(), sourceDir() / "samples-src");
    fs::path sample = samples / relative.parent_path() / (relative.stem().string() + ".VEX");
    if (relative == "VEX.CFG.txt") sample = samples / "VEX.CFG";
    EXPECT_TRUE(fs::exists(sample)) << sample << " is missing: run tools/make-samples.sh";
  }
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::string bytes = readBytes(file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos) << "Ctrl-Z in file";
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "bare LF at byte " << at;
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    fs::path relative = fs::relative(file, samples);
    fs::path master = sourceDir() / "samples-src" / relative.parent_path() / (relative.stem().string() + ".txt");
    if (file.filename() == "VEX.CFG") master = sourceDir() / "samples-src" / "VEX.CFG.txt";
    std::string utf8 = readBytes(master);
    ASSERT_FALSE(utf8.empty()) << "no master " << master;
    std::string expected;
    std::string converted;
    ASSERT_TRUE(sjis::fromUtf8(utf8, converted)) << master;
    for (char c : converted) {
      if (c == '\n') expected += '\r';
      expected += c;
    }
    EXPECT_TRUE(bytes == expected) << file << " is out of date: run tools/make-samples.sh";
  }
}

// The genre folders as the chooser sees them: through the DOS names of the
// console layer, with VEX.CFG read the way the chooser reads it.
TEST_F(SamplesTest, GenresNameFoldersWithCollections) {
  ScriptedPlatform platform;
  Console console(platform, "", samples.string());
  Files& files = console.files;

  TextFile config;
  files.openForReading(config, "VEX.CFG", 1024);
  ASSERT_TRUE(files.fileErrorText().empty()) << sjis::toUtf8(files.fileErrorText().view());
  files.readTextLine(config);  // title line
  files.readTextLine(config);  // comment line
  int genres = 0;
  for (std::string line = files.readTextLine(config); !line.empty(); line = files.readTextLine(config)) {
    ++genres;
    std::string label = takeToken(line);
    std::string directory = takeToken(line);
    std::string name = takeToken(line);
    SCOPED_TRACE(sjis::toUtf8(directory));
    EXPECT_FALSE(label.empty());
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 20u);
    EXPECT_TRUE(takeToken(line).empty()) << "more than three words";
    ASSERT_TRUE(files.fileNameValid(directory));

    files.setSearchAttribute(0x10);
    ASSERT_TRUE(files.findFirst(directory));
    EXPECT_TRUE(files.isDirectory());
    files.setSearchAttribute(0);

    std::vector<std::string> names;
    for (bool found = files.findFirst(Files::joinText(directory, "\\*.VE*")); found; found = files.findNext()) {
      std::string fileName = files.foundEntry().baseName.str() + "." + files.foundEntry().extension.str();
      EXPECT_TRUE(files.fileNameValid(fileName)) << sjis::toUtf8(fileName);
      names.push_back(fileName);
    }
    EXPECT_GE(names.size(), 2u);
    // Every collection file of the folder is listed: none has a name the
    // chooser cannot show.
    EXPECT_EQ(names.size(), collectionsIn(samples / sjis::toUtf8(directory)).size());
  }
  files.closeFile(config);
  // With one genre the chooser would show no genre menu at all; it reads
  // ten at most.
  EXPECT_GE(genres, 2);
  EXPECT_LE(genres, 10);
}

}  // namespace
}  // namespace kesimo
