// The remembered calibration: which files and counts are trusted, and what
// writers that were killed leave behind.
#include "dos/delay_memory.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/gone_process.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temp_dir.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;

struct StateFolder {
  testing::TempDir state{"kesimo-state"};
  testing::ScriptedPlatform platform;
  fs::path folder() const { return state.path() / "kesimo"; }
  fs::path file() const { return folder() / "calibration"; }

  StateFolder() {
    platform.env["XDG_STATE_HOME"] = state.path().string();
    fs::create_directory(folder());
    ::chmod(folder().c_str(), 0700);
  }
  void put(const std::string& line, mode_t mode) const {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << line;
    ::chmod(file().c_str(), mode);
  }
};

// A count the tick length cannot give (a second holds at most
// 1000000 / (5 x tick) cycles) would make every pause far too long, or
// nothing; a file others may write could be given any count.
TEST(DelayMemory, TrustsOnlyAPlausibleCountInAFileNoOneElseMayWrite) {
  struct Case {
    const char* line;
    mode_t mode;
    std::int32_t tick;
    std::int32_t recalled;  // 0: not trusted
  };
  const Case cases[] = {
      {"tick 532 calibration 376\n", 0600, 532, 376},
      {"tick 532 calibration 376\n", 0400, 532, 376},
      {"tick 532 calibration 376\n", 0644, 532, 376},    // others may read it
      {"tick 532 calibration 376\n", 0666, 532, 0},      // anyone may rewrite it
      {"tick 532 calibration 376\n", 0620, 532, 0},      // the group may
      {"tick 532 calibration 376\n", 0602, 532, 0},      // others may
      {"tick 532 calibration 10000000\n", 0600, 532, 0}, // every pause hours long
      {"tick 532 calibration 470\n", 0600, 532, 0},      // more than a second holds, with a quarter to spare
      {"tick 532 calibration 469\n", 0600, 532, 469},
      {"tick 532 calibration 17\n", 0600, 532, 0},       // under a twentieth of it
      {"tick 532 calibration 18\n", 0600, 532, 18},
      {"tick 100000 calibration 3\n", 0600, 100000, 3},
      {"tick 100000 calibration 4\n", 0600, 100000, 0},
      {"tick 1 calibration 250001\n", 0600, 1, 250001},
      {"tick 1 calibration 250002\n", 0600, 1, 0},
      {"tick 1000 calibration 200\n", 0600, 532, 0},     // another tick length
      {"tick 0 calibration 200\n", 0600, 0, 0},
      {"tick 532 calibration 999999999\n", 0600, 532, 0},
      {"tick 532 calibration 2147483647\n", 0600, 532, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " mode " + std::to_string(c.mode));
    StateFolder state;
    state.put(c.line, c.mode);
    EXPECT_EQ(DelayMemory(state.platform).recall(c.tick), c.recalled);
  }
}

// Counts that are no measurement are not kept either; a good one is kept
// for the user alone.
TEST(DelayMemory, KeepsOnlyPlausibleCountsForTheUserAlone) {
  StateFolder state;
  DelayMemory memory(state.platform);
  memory.remember(532, 10000000);
  EXPECT_FALSE(fs::exists(state.file()));
  memory.remember(532, 376);
  EXPECT_EQ(memory.recall(532), 376);
  struct stat st {};
  ASSERT_EQ(::stat(state.file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A folder others may write to is not used, whatever the file's own mode.
TEST(DelayMemory, AFolderOthersMayWriteToIsNotTrusted) {
  for (mode_t folderMode : {0770, 0707, 0777, 01777}) {
    SCOPED_TRACE(folderMode);
    StateFolder state;
    state.put("tick 532 calibration 376\n", 0600);
    ::chmod(state.folder().c_str(), folderMode);
    EXPECT_EQ(DelayMemory(state.platform).recall(532), 0);
  }
}

// A writer killed between writing and renaming leaves its temporary file;
// the next writer removes those of processes that are gone (also the names
// earlier versions used, ".calibration.<process id>") and keeps the rest.
TEST(DelayMemory, RemovesWhatKilledWritersLeft) {
  pid_t gone = testing::goneProcessId();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  StateFolder state;
  auto put = [&](const std::string& name) { std::ofstream(state.folder() / name) << "tick 532 calibration 1\n"; };
  const std::string removed[] = {".calibration." + dead, ".calibration.tmp-" + dead + "-aB3xYz"};
  const std::string kept[] = {".calibration." + alive, ".calibration.tmp-" + alive + "-aB3xYz",
                              ".calibration.x" + dead, ".other." + dead};
  for (const std::string& name : removed) put(name);
  for (const std::string& name : kept) put(name);
  DelayMemory(state.platform).remember(532, 376);
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(state.folder() / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(state.folder() / name)) << name;
  EXPECT_EQ(DelayMemory(state.platform).recall(532), 376);
}

// An XDG_STATE_HOME that does not exist yet is made, every folder on the
// way only for the user; nothing is said then.
TEST(DelayMemory, MakesAMissingStateFolder) {
  testing::TempDir top("kesimo-state");
  testing::ScriptedPlatform platform;
  const fs::path state = top.path() / "new" / "state";
  platform.env["XDG_STATE_HOME"] = state.string() + "/";
  DelayMemory(platform).remember(532, 376);
  EXPECT_EQ(DelayMemory(platform).recall(532), 376);
  for (const fs::path& folder : {top.path() / "new", state, state / "kesimo"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  EXPECT_TRUE(platform.notes.empty());
}

// Where the value cannot be kept, a note says so, in Japanese and English,
// naming the folder when there is one.
TEST(DelayMemory, SaysWhenTheValueCannotBeKept) {
  testing::TempDir top("kesimo-state");
  std::ofstream(top.path() / "file") << "x";
  const std::string underAFile = (top.path() / "file" / "state").string();
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string named;  // what the note names
  };
  const Case cases[] = {
      {"no HOME", {}, "HOME"},
      {"a relative HOME", {{"HOME", "home"}, {"XDG_STATE_HOME", "state"}}, "HOME"},
      {"a folder under a file", {{"XDG_STATE_HOME", underAFile}}, underAFile + "/kesimo"},
      {"a home that is not there", {{"HOME", (top.path() / "gone").string()}}, "gone/.local/state/kesimo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScriptedPlatform platform;
    platform.env = c.env;
    DelayMemory(platform).remember(532, 376);
    ASSERT_EQ(platform.notes.size(), 1u);
    const std::string& note = platform.notes.front();
    EXPECT_NE(note.find("起動のたびに測ります"), std::string::npos) << note;
    EXPECT_NE(note.find("cannot be kept"), std::string::npos) << note;
    EXPECT_NE(note.find(c.named), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
  }
  EXPECT_FALSE(fs::exists("home"));
  EXPECT_FALSE(fs::exists("state"));
}

}  // namespace
}  // namespace kesimo
