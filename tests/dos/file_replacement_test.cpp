// Replacing a file whole: the one way files are written that must never be
// seen half written.
#include "dos/file_replacement.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;

// A missing file also reads as "", so a check against an empty text would not prove that the file
// exists.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step looks at it.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// lstat gives a link's own mode instead of its target's. A missing file gives 0.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Only the files a test put there, no temporary file beside them.
std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileReplacement, ANewFileGetsTheBytesAndTheUsualPermissions) {
  testing::TempDir dir;
  // A fixed umask makes the expected 0644 independent of the user's settings. It is put back
  // before the first ASSERT, which could leave the test early and hand the mask on to later tests.
  mode_t mask = ::umask(022);
  Replacement done = replaceFileWhole((dir.path() / "NEW.VEX").string(), "new\r\n");
  ReplaceOptions own;
  own.newMode = 0600;
  Replacement second = replaceFileWhole((dir.path() / "OWN").string(), "x", own);
  ::umask(mask);
  ASSERT_TRUE(done.done());
  ASSERT_TRUE(second.done());
  EXPECT_EQ(readAll(dir.path() / "NEW.VEX"), "new\r\n");
  EXPECT_EQ(modeOf(dir.path() / "NEW.VEX"), 0644u);
  EXPECT_EQ(modeOf(dir.path() / "OWN"), 0600u);
  EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(FileReplacement, ReplacingKeepsThePermissionsWhenAsked) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "VEX.DAT";
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    put(file, "old");
    ::chmod(file.c_str(), 0640);
    ReplaceOptions options;
    // newMode differs from the 0640 on the disk, so the result shows which of the two was applied:
    // 0640 when kept, 0600 when not.
    options.newMode = 0600;
    options.keepOldPermissions = keep;
    ASSERT_TRUE(replaceFileWhole(file.string(), "new", options).done());
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(modeOf(file), keep ? 0640u : 0600u);
  }
}

// What fails leaves the old file whole and nothing beside it.
TEST(FileReplacement, AFailureLeavesTheOldFileWhole) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  const fs::path file = dir.path() / "VEX.DAT";
  struct Case {
    const char* what;
    std::string folder;
    std::string name;
    FileFiller fill;
    ReplaceOptions options;
    ReplaceStep step;
    int error;
  };
  // errno is set after the write, which could change it. The filler's false makes the replacement
  // fail, and the errno it leaves is what the caller finds in error.
  auto writesHalfThenFails = [](int fd) {
    (void)writeAllBytes(fd, "half");
    errno = ENOSPC;
    return false;
  };
  // writeAllBytes returns 0 on success while a filler returns true, hence the comparison.
  auto writes = [](int fd) { return writeAllBytes(fd, "new") == 0; };
  ReplaceOptions ownFolder;
  // With ownFolderOnly a folder that others may write to is refused with EACCES, and a link
  // standing in for the folder with ENOTDIR, though it leads to a good folder.
  ownFolder.ownFolderOnly = true;
  const Case cases[] = {
      {"the fill fails", dir.path().string(), "VEX.DAT", writesHalfThenFails, {}, ReplaceStep::Fill, ENOSPC},
      {"a folder in its place", dir.path().string(), "SUB", writes, {}, ReplaceStep::Destination, EISDIR},
      {"no such folder", (dir.path() / "GONE").string(), "VEX.DAT", writes, {}, ReplaceStep::Folder, ENOENT},
      {"a folder others may write to", dir.path().string(), "VEX.DAT", writes, ownFolder, ReplaceStep::Folder, EACCES},
      {"a link in place of the folder", (elsewhere.path() / "LINK").string(), "VEX.DAT", writes, ownFolder,
       ReplaceStep::Folder, ENOTDIR},
  };
  fs::create_directory(dir.path() / "SUB");
  fs::create_directory_symlink(dir.path(), elsewhere.path() / "LINK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from the same old file. The folder is opened to 0777 for the EACCES case
    // alone and closed again before the checks.
    put(file, "old");
    ::chmod(dir.path().c_str(), c.step == ReplaceStep::Folder && c.error == EACCES ? 0777 : 0700);
    Replacement done = replaceFileWhole(c.folder, c.name, c.fill, c.options);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(done.failedStep, c.step);
    EXPECT_EQ(done.error, c.error);
    EXPECT_EQ(readAll(file), "old");
    // The two entries are VEX.DAT and SUB; a temporary file left behind would make three. LINK
    // lies in the other folder and does not count.
    EXPECT_EQ(entries(dir.path()), 2u);
  }
}

// A link in the destination's place is replaced, never written through.
TEST(FileReplacement, ALinkIsReplacedNotFollowed) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  put(elsewhere.path() / "TARGET", "outside");
  fs::create_symlink(elsewhere.path() / "TARGET", dir.path() / "VEX.DAT");
  ASSERT_TRUE(replaceFileWhole((dir.path() / "VEX.DAT").string(), "new").done());
  // symlink_status looks at the entry itself. Following the link would find a regular file too and
  // hide that it was still a link.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "VEX.DAT")));
  EXPECT_EQ(readAll(dir.path() / "VEX.DAT"), "new");
  EXPECT_EQ(readAll(elsewhere.path() / "TARGET"), "outside");
}

TEST(FileReplacement, MovingAFileOverAnother) {
  testing::TempDir dir;
  put(dir.path() / "A.VEX", "a");
  put(dir.path() / "B.VEX", "b");
  EXPECT_TRUE(moveFileOver(dir.path().string(), "A.VEX", "B.VEX"));
  EXPECT_EQ(readAll(dir.path() / "B.VEX"), "a");
  EXPECT_FALSE(fs::exists(dir.path() / "A.VEX"));
  // The first move took A.VEX away, so the same call now has no source and reports false.
  EXPECT_FALSE(moveFileOver(dir.path().string(), "A.VEX", "B.VEX"));
}

}  // namespace
}  // namespace kesimo
