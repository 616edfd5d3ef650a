/*
 * Exercises Files, which gives DOS file operations on a host folder: reading and writing text
 * lines, checking names, searching, copying, replacing whole files and starting programs. Each
 * test has its own temporary folder, scripted platform and terminal. Helpers prepare and inspect
 * the folder directly on the host, while the tests reach the same files through DOS names. Names
 * and texts go into Files as Shift-JIS and are turned back into UTF-8 for comparison. Ordinary
 * failures are read from the error text; misuse of a file ends the program, which the tests catch
 * as ProgramExit.
 */
#include "dos/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "text/dos_names.h"
#include "tests/support/gone_process.h"
#include "tests/support/scripted_platform.h"
#include "tests/text/text_line_cases.h"

namespace kesimo {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPlatform;

// Literals here are UTF-8 and Files takes Shift-JIS. Names in plain ASCII have the same bytes in
// both and are passed without this.
std::string sj(std::string_view utf8) { return sjis::fromUtf8(utf8); }

// A fresh directory for one test, removed afterwards.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the chosen name over the six X, so the pattern must be a string that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "kesimo-files-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  // A test may leave a folder without write permission, and an ordinary user could not delete what
  // is in it. The owner's rights are therefore given back first. The error_code forms keep a
  // failure from throwing out of the destructor.
  ~TempDir() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // The iterator stands on a folder before it descends into it, so rights added here come in
      // time for the next increment to open it.
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
  }
};

// A local date and time as the host's file time.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  // tm counts years from 1900 and months from 0: 3 February 2001 is stored as year 101, month 1,
  // day 3.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime find out whether summer time applies on that date; a fixed 0 could shift a
  // summer time by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The order of the members matters: term is built on platform, and files on term and the folder.
// They are destroyed in reverse, so files goes while the folder and the terminal still exist.
struct FilesTest : ::testing::Test {
  ScriptedPlatform platform;
  Terminal term{platform, ""};
  TempDir tmp;
  Files files{term, tmp.path};

  std::string host(const std::string& relative) const { return tmp.path + "/" + relative; }
  // Missing parent folders are made and an existing file is replaced. The content is written by
  // its length, so NUL bytes are kept.
  void put(const std::string& relative, std::string_view content) {
    fs::create_directories(fs::path(host(relative)).parent_path());
    std::ofstream out(host(relative), std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  // A missing file gives "", the same as an empty one; tests that must tell them apart look at
  // listing() as well.
  std::string get(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void makeDir(const std::string& relative) { fs::create_directories(host(relative)); }
  void setTime(const std::string& relative, std::time_t t) {
    // The first entry is the time of access, the second that of modification; both get whole
    // seconds.
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host(relative).c_str(), times, 0), 0);
  }
  // The names in a host directory, sorted.
  std::vector<std::string> listing(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(relative.empty() ? tmp.path : host(relative))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string screen() {
    // Text may still wait in the terminal, so it is flushed before the platform's screen is read.
    term.flush();
    return platform.screen;
  }
  std::string error() const { return sjis::toUtf8(files.fileErrorText().view()); }
  std::string reason() const { return sjis::toUtf8(files.fileErrorReason()); }

  // Everything a search delivers, as "BASE.EXT" in UTF-8.
  std::vector<std::string> found(std::string_view pattern, std::uint16_t attribute = 0) {
    files.setSearchAttribute(attribute);
    std::vector<std::string> names;
    // The limit of 100000 names turns a search that does not end into a failed comparison instead
    // of a hanging test.
    for (bool ok = files.findFirst(sj(pattern)); ok && names.size() < 100000; ok = files.findNext()) {
      std::string name = sjis::toUtf8(files.foundEntry().baseName.view());
      // The point is added when there is an extension, so NOEXT, "." and ".." come out as they
      // are.
      if (!files.foundEntry().extension.empty()) name += "." + sjis::toUtf8(files.foundEntry().extension.view());
      names.push_back(name);
    }
    // The attribute stays set in files and also governs fileExists, so it goes back to 0 for
    // whatever the test does next.
    files.setSearchAttribute(0);
    return names;
  }

  // The exit code when action ends the program, -1 when it returns.
  static int exitCodeOf(const std::function<void()>& action) {
    // Ending the program arrives here as an exception, so the test goes on and can look at the
    // files and the screen afterwards.
    try {
      action();
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
};

// ------------------------------------------------------------------ reading

TEST_F(FilesTest, ReadsLinesWithEveryKindOfEnding) {
  for (const testing::TextLineCase& c : testing::textLineCases()) {
    SCOPED_TRACE(c.what);
    put("IN.TXT", c.content);
    TextFile file;
    files.openForReading(file, "IN.TXT", 1024);
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(error(), "");
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(files.readTextLine(file), expected);
      // Having read the last line does not yet count as the end. The end shows after a read that
      // finds nothing more, so a caller reads first and asks then.
      EXPECT_FALSE(files.atEndOfFile(file));
    }
    // An empty line and the end both give "", and atEndOfFile tells them apart. Reading on past
    // the end changes nothing.
    EXPECT_EQ(files.readTextLine(file), "");
    EXPECT_TRUE(files.atEndOfFile(file));
    EXPECT_EQ(files.readTextLine(file), "");
    EXPECT_TRUE(files.atEndOfFile(file));
    files.closeFile(file);
    EXPECT_EQ(error(), "");
  }
}

TEST_F(FilesTest, ReadsAcrossASmallBuffer) {
  put("IN.TXT", "first line\r\n" + sj("二行目です") + "\r\nthird");
  TextFile file;
  // With three bytes at a time, pieces of the text fall across refills: the first line takes
  // offsets 0 to 11 with its CR LF, so the second character of the second line, at 14 and 15, is
  // split between two of them.
  files.openForReading(file, "IN.TXT", 3);
  EXPECT_EQ(files.readTextLine(file), "first line");
  EXPECT_EQ(files.readTextLine(file), sj("二行目です"));
  EXPECT_EQ(files.readTextLine(file), "third");
  EXPECT_EQ(files.readTextLine(file), "");
  EXPECT_TRUE(files.atEndOfFile(file));
  files.closeFile(file);
}

TEST_F(FilesTest, HugeSingleLineFileReadsInBoundedMemory) {
  // 100 MB without a line break, made sparse so it costs no disk.
  const off_t size = 100LL * 1024 * 1024;
  // truncate then lengthens the file, and the added part reads as NUL bytes. Appending afterwards
  // puts the line break behind those 100 MiB.
  put("HUGE.TXT", "head");
  ASSERT_EQ(::truncate(host("HUGE.TXT").c_str(), size), 0);
  {
    std::ofstream out(host("HUGE.TXT"), std::ios::binary | std::ios::app);
    out << "\nend\n";
  }
  struct rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  TextFile file;
  files.openForReading(file, "HUGE.TXT", 1024);
  EXPECT_EQ(files.readTextLine(file), "head");  // the NUL bytes of the kept part are trailing ones
  // The line is read as far as kLineReadLimit; the file ends there, and the
  // 100 MB behind it are not read.
  EXPECT_EQ(files.readTextLine(file), "");
  EXPECT_TRUE(files.atEndOfFile(file));
  files.closeFile(file);
  struct rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is a peak and does not fall again, so memory that was held for a moment and freed
  // still counts. Growth must stay under 16 MiB for a line of 100 MiB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);  // kilobytes
}

// ------------------------------------------------------------------ writing

TEST_F(FilesTest, WritesLinesWithCrLfThroughTheBuffer) {
  TextFile file;
  // The buffer of 4 bytes is shorter than the first line, so a single line has to pass through it
  // in more than one piece.
  files.createForWriting(file, "OUT.TXT", 4);
  ASSERT_TRUE(file.isOpen());
  files.writeTextLine(file, "first line, longer than the buffer");
  files.writeTextLine(file, "");
  files.writeTextLine(file, sj("三行目"));
  // The flush puts the lines on the disk while the file stays open; the "x" written later gets
  // there with closeFile.
  files.flushFile(file);
  EXPECT_EQ(get("OUT.TXT"), "first line, longer than the buffer\r\n\r\n" + sj("三行目") + "\r\n");
  files.writeTextLine(file, "x");
  files.closeFile(file);
  EXPECT_EQ(error(), "");
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(get("OUT.TXT"), "first line, longer than the buffer\r\n\r\n" + sj("三行目") + "\r\nx\r\n");
}

TEST_F(FilesTest, CreatingEmptiesAnExistingFile) {
  put("OUT.TXT", "old content that is long\r\n");
  TextFile file;
  // The new content is shorter than the old, so a file that was not emptied would show the old
  // tail.
  files.createForWriting(file, "OUT.TXT", 1024);
  files.writeTextLine(file, "new");
  files.closeFile(file);
  EXPECT_EQ(get("OUT.TXT"), "new\r\n");
}

TEST_F(FilesTest, WriteToAFileOpenForReadingFailsAndLaterWritesAreIgnored) {
  put("IN.TXT", "abc\r\n");
  TextFile file;
  files.openForReading(file, "IN.TXT", 1024);
  // The first wrong write sets the message and marks the file as failed. The text is then cleared
  // to show that the second write adds no message of its own.
  files.writeTextLine(file, "x");
  EXPECT_EQ(error(), "ファイルの書き込みで異常が発生しました。");
  files.clearFileErrorText();
  files.writeTextLine(file, "y");
  EXPECT_EQ(error(), "");
  files.closeFile(file);
  EXPECT_EQ(get("IN.TXT"), "abc\r\n");
}

// Runs action with the size of files this process may write limited.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& action) {
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct sigaction ignore {};
  struct sigaction previous {};
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error that the code under test can handle.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  // The soft limit alone is lowered; an ordinary user could not raise a lowered hard limit again.
  // Limit and signal handler are put back after action returns, so action must not throw.
  struct rlimit limited = old;
  limited.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  action();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(FilesTest, FullDiskMarksTheFileFailed) {
  TextFile file;
  files.createForWriting(file, "OUT.TXT", 1024);
  withFileSizeLimit(100, [&] {
    // Each line takes 62 bytes with its CR LF. Twenty make 1240, more than the buffer's 1024 and
    // far more than the 100 allowed, so writing to the disk fails here or at the latest in the
    // flush.
    for (int i = 0; i < 20; ++i) files.writeTextLine(file, std::string(60, 'a'));
    files.flushFile(file);
  });
  EXPECT_EQ(error(), "ディスク容量限界です。");
  files.clearFileErrorText();
  files.writeTextLine(file, "ignored");
  files.flushFile(file);
  EXPECT_EQ(error(), "");
  // A failed file must still be closed, and closing it releases it like a good one.
  files.closeFile(file);
  EXPECT_FALSE(file.isOpen());
}

// ------------------------------------------------------------ name checks

TEST_F(FilesTest, FileNameAndDirectoryPathValidity) {
  struct Case {
    std::string text;
    bool fileName;
    bool directoryPath;
  };
  // "A:\" is 3 bytes and each of the four folders 12, which makes 51. The last name of 12 gives
  // 63, the longest path accepted; "X\" and a name of 11 give 64.
  std::string path63 = "A:\\";
  for (int i = 0; i < 4; ++i) path63 += "ABCDEFGH.IJ\\";
  // path64 is built from the common 51 bytes, so this must come before path63 gets its own last
  // name.
  std::string path64 = path63 + "X\\ABCDEFGH.IJ";
  path63 += "ABCDEFGH.IJK";
  ASSERT_EQ(path63.size(), 63u);
  ASSERT_EQ(path64.size(), 64u);
  // The limits of 8 and 3 count bytes, not characters: さんすう fills a base name with its 8 bytes,
  // and the five characters of さんすうこ are too long at 10. A path may be good for a folder and not
  // for a file, as "..", "A:" and a path ending in a separator are.
  const Case cases[] = {
      {"A:\\QUIZ\\SANSU", true, true},
      {"A:\\QUIZ\\", false, true},
      {path63, true, true},
      {path64, false, false},
      {"VEX.DAT", true, true},
      {"vex.dat", true, true},
      {"A:QUIZ", true, true},
      {"\\VEX.DAT", true, true},
      {"..\\VEX.DAT", true, true},
      {"QUIZ\\.\\..\\VEX.DAT", true, true},
      {"..", false, true},
      {".", false, true},
      {"A:", false, true},
      {"z:", false, true},
      {"A:\\", false, true},
      {"\\", false, true},
      {"", false, false},
      {"1:", false, false},
      {"AB:QUIZ", false, false},
      {"A:\\QUIZ\\\\SANSU", false, false},
      {"ABCDEFGH.VEX", true, true},
      {"ABCDEFGHI.VEX", false, false},
      {"SANSU.VEXX", false, false},
      {"X.Y.Z", false, false},
      {"X..Y", false, false},
      {"AB\x82.X", false, false},  // the "." is the trail byte of a pair
      {".DAT", false, false},
      {"VEX.", false, false},
      {"A B.VEX", false, false},
      {"A,B.VEX", false, false},
      {"A\tB", false, false},
      {"A*.VEX", false, false},
      {"A?.VEX", false, false},
      {"A/B", false, false},
      {"!#$%&'()", true, true},
      {"-^{}~_@.X", true, true},
      {sj("さんすう.VEX"), true, true},
      {sj("さんすうこ"), false, false},
      {sj("ソ.DAT"), true, true},  // trail byte 0x5C is no separator
      {sj("Ａ:\\X"), false, false},
      {"\xB6\xB9\xB2.VEX", true, true},  // half-width katakana
      {"\xA1\xDF.\xDF", true, true},        // its first and last, 0xA1 and 0xDF
      {"\xA0X", false, false},
      {"\xE0.X", false, false},            // 0xE0 is a lead byte, "." no trail byte
      {"\x88\x40\x88\x7E\x88\x80", true, true},  // trail bytes 0x40, 0x7E, 0x80 ...
      {"\x88\xFC.\xFC\x40", true, true},    // ... and 0xFC
      {"\x88\x3F", false, false},           // no trail bytes: 0x3F, 0x7F, 0xFD
      {"\x88\x7F", false, false},
      {"\x88\xFD", false, false},
      {"\xA4X", false, false},           // half-width ideographic comma
      {sj("Ａ　Ｂ"), false, false},       // full-width blank
      {sj("Ａ、Ｂ"), false, false},
      {sj("Ａ，Ｂ"), false, false},
      {"\x81", false, false},       // lead byte without its trail
      {"\x81\x20X", false, false},  // lead byte before a blank
      {"\x80X", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sjis::toUtf8(c.text));
    EXPECT_EQ(files.fileNameValid(c.text), c.fileName);
    // Over 63 bytes the name is refused without a message. A valid name must also find the text
    // empty, though the case before it may have set one.
    if (c.fileName || c.text.size() > 63) {
      EXPECT_EQ(error(), "");
    } else {
      EXPECT_EQ(error(), "ファイル名が誤りです。");
    }
    EXPECT_EQ(Files::directoryPathValid(c.text), c.directoryPath);
  }
}

// ---------------------------------------------------------- open failures

TEST_F(FilesTest, OpenFailuresLeaveTheFileClosedWithTheirMessage) {
  put("FILE.TXT", "x");
  makeDir("SUB");
  // Opening a FIFO normally waits for a partner at the other end, so this entry also shows that
  // Files refuses it instead of hanging.
  ASSERT_EQ(::mkfifo(host("PIPE.DAT").c_str(), 0644), 0);
  struct Case {
    std::string name;
    bool forWriting;
    const char* message;
  };
  // The message depends on what is missing: the file in a folder that exists, or a part of the way
  // to it. A file used as a folder and a drive that is not set up count as a wrong path.
  const Case cases[] = {
      {"NONE.DAT", false, "ファイルが有りません。"},
      {"NODIR\\X.DAT", false, "パス名が誤りです。"},
      {"FILE.TXT\\X.DAT", false, "パス名が誤りです。"},
      {"Q:\\X.DAT", false, "パス名が誤りです。"},
      {"SUB", false, "ファイルのオープンに異常が有ります。"},
      {"PIPE.DAT", false, "ファイルのオープンに異常が有ります。"},
      {"BAD NAME", false, "ファイル名が誤りです。"},
      {std::string(70, 'A'), false, "ファイル名が誤りです。"},
      {"\x85\x40.DAT", false, "ファイルが有りません。"},  // no Unicode form
      {"NODIR\\X.DAT", true, "パス名が誤りです。"},
      {"Q:X.DAT", true, "パス名が誤りです。"},
      {"SUB", true, "ファイルの生成に異常が有ります。"},
      {"PIPE.DAT", true, "ファイルの生成に異常が有ります。"},
      {"A*.DAT", true, "ファイル名が誤りです。"},
      {std::string(70, 'A'), true, "ファイル名が誤りです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new TextFile for each case, since opening one that is still open would end the program.
    TextFile file;
    if (c.forWriting) {
      files.createForWriting(file, c.name, 1024);
    } else {
      files.openForReading(file, c.name, 1024);
    }
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(error(), c.message);
  }
  // A failed open must not stay counted, or repeated failures would use up the places for open
  // files.
  EXPECT_EQ(term.openCount(), 0u);
}

TEST_F(FilesTest, ProgrammingErrorsEndTheProgram) {
  put("IN.TXT", "abc\r\n");
  struct Case {
    const char* what;
    std::function<void(TextFile&)> action;
    const char* message;
  };
  const Case cases[] = {
      {"opening an open file",
       [&](TextFile& f) {
         files.openForReading(f, "IN.TXT", 1024);
         // The second open of the same TextFile is the error under test. The final check shows
         // that the file opened by the first call is closed as the program ends.
         files.openForReading(f, "IN.TXT", 1024);
       },
       "ファイルを重複してオープンしようとしています。"},
      {"reading a closed file", [&](TextFile& f) { files.readTextLine(f); },
       "オープンされていないファイルをアクセスしました。"},
      {"writing a closed file", [&](TextFile& f) { files.writeTextLine(f, "x"); },
       "オープンされていないファイルをアクセスしました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The screen is emptied so that the last case's message, the same as the one before it, is not
    // found there from the earlier round.
    platform.screen.clear();
    TextFile file;
    EXPECT_EQ(exitCodeOf([&] { c.action(file); }), 1);
    EXPECT_NE(screen().find(sj(c.message) + "\r\n\a"), std::string::npos);
    EXPECT_FALSE(file.isOpen());
  }
}

TEST_F(FilesTest, MoreThanTwentyOpenFilesEndTheProgram) {
  put("IN.TXT", "abc\r\n");
  // One more than the limit: twenty files open normally and the twenty-first ends the program,
  // which closes the twenty as well.
  std::array<TextFile, 21> open;
  for (int i = 0; i < 20; ++i) {
    files.openForReading(open[i], "IN.TXT", 1024);
    ASSERT_TRUE(open[i].isOpen());
  }
  EXPECT_EQ(exitCodeOf([&] { files.openForReading(open[20], "IN.TXT", 1024); }), 1);
  std::string shown = sjis::toUtf8(screen());
  EXPECT_NE(shown.find("同時オープンするファイルの総数が限界です。"), std::string::npos);
  EXPECT_NE(shown.find("オープン中のファイルをクローズします。"), std::string::npos);
  for (const TextFile& f : open) EXPECT_FALSE(f.isOpen());
}

TEST_F(FilesTest, ClosingAClosedFileOnlySetsTheMessage) {
  TextFile file;
  files.closeFile(file);
  EXPECT_EQ(error(), "オープンされていないファイルをクローズしました。");
  // Closing twice is milder than reading or writing a closed file: it sets the text, shows nothing
  // and lets the program go on.
  EXPECT_EQ(screen(), "");
  put("IN.TXT", "abc");
  files.openForReading(file, "IN.TXT", 1024);
  files.closeFile(file);
  EXPECT_EQ(error(), "");
  files.closeFile(file);
  EXPECT_EQ(error(), "オープンされていないファイルをクローズしました。");
}

TEST_F(FilesTest, ProgramEndClosesOpenFilesAndKeepsWhatWasWritten) {
  TextFile out;
  files.createForWriting(out, "OUT.TXT", 1024);
  // The line is shorter than the buffer and is neither flushed nor closed here, so its place in
  // the file shows that the program's end writes buffers out.
  files.writeTextLine(out, "kept");
  EXPECT_EQ(exitCodeOf([&] { term.exitProgram(); }), 0);
  EXPECT_EQ(screen(), sj("オープン中のファイルをクローズします。") + "\r\n");
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(get("OUT.TXT"), "kept\r\n");
}

// --------------------------------------------------------- host names

TEST_F(FilesTest, ExistingNamesMatchWithoutRegardToCase) {
  put("vex.dat", "lower\r\n");
  put("Quiz/Sansu.Vex", "inside\r\n");
  TextFile file;
  files.openForReading(file, "VEX.DAT", 1024);
  EXPECT_EQ(files.readTextLine(file), "lower");
  files.closeFile(file);
  files.openForReading(file, "QUIZ\\SANSU.VEX", 1024);
  EXPECT_EQ(files.readTextLine(file), "inside");
  files.closeFile(file);

  // Creating VEX.DAT finds the existing vex.dat and empties that one, keeping its spelling; a new
  // file gets the name just as it was given. The listing shows that no second file differing in
  // case appeared.
  files.createForWriting(file, "VEX.DAT", 1024);
  files.writeTextLine(file, "replaced");
  files.closeFile(file);
  files.createForWriting(file, "New.Txt", 1024);
  files.closeFile(file);
  EXPECT_EQ(listing(), (std::vector<std::string>{"New.Txt", "Quiz", "vex.dat"}));
  EXPECT_EQ(get("vex.dat"), "replaced\r\n");
}

TEST_F(FilesTest, DrivesMapThroughTheEnvironment) {
  put("drive/QUIZ/Q1.VEX", "on drive a\r\n");
  // The variable is set when files already exists, so a drive is looked up when it is used, not
  // when Files is made.
  platform.env["KESIMO_DRIVE_A"] = host("drive");
  TextFile file;
  files.openForReading(file, "a:\\quiz\\q1.vex", 1024);
  EXPECT_EQ(files.readTextLine(file), "on drive a");
  files.closeFile(file);
  EXPECT_EQ(found("A:\\QUIZ\\*.VE*"), (std::vector<std::string>{"Q1.VEX"}));
  // Without a backslash after the colon the path starts at the folder set for the drive, so
  // "A:QUIZ" and "A:\QUIZ" lead to the same place.
  EXPECT_EQ(found("A:QUIZ\\Q?.VEX"), (std::vector<std::string>{"Q1.VEX"}));
  EXPECT_EQ(found("A:QUIZ", 0x10), (std::vector<std::string>{"QUIZ"}));
  // Drive B has no folder set. A search there finds nothing, while opening a file reports a wrong
  // path.
  EXPECT_TRUE(found("B:\\QUIZ\\*.*").empty());
  files.openForReading(file, "B:\\QUIZ\\Q1.VEX", 1024);
  EXPECT_EQ(error(), "パス名が誤りです。");
}

// ------------------------------------------------------------- searching

struct SearchTest : FilesTest {
  void SetUp() override {
    put("SANSU.VEX", "0123456789");
    put("kuku.vet", "");
    put("KOKUGO.VEX", "");
    put("README.TXT", "");
    put("NOEXT", "");
    // Names on the host are UTF-8, so the name is brought to Shift-JIS and back. Writing it
    // through both forms gives the spelling that found() will return.
    put(sjis::toUtf8(sj("さんすう.VEX")), "");
    put("QUIZ/Q1.VEX", "");
    makeDir("SUB.VEX");
    // Names no DOS program can see.
    put("longer_than_eight.vex", "");
    put("ab cd.vex", "");
    put(".hidden.vex", "");
    put(".VEX.DAT.tmp-abc123", "");
    put("caf\xc3\xa9.vex", "");  // é has no Shift-JIS form
    put("too.many.vex", "");
    ::symlink("SANSU.VEX", host("LINK.VEX").c_str());
    ::symlink("MISSING.VEX", host("BROKEN.VEX").c_str());
    ::mkfifo(host("FIFO.VEX").c_str(), 0644);
  }
};

TEST_F(SearchTest, PatternsFindTheirNamesInSortedOrder) {
  struct Case {
    std::string pattern;
    std::uint16_t attribute;
    std::vector<std::string> names;
  };
  std::string root = tmp.path;
  // A path with a leading backslash and no drive is taken from the host's root. The temporary
  // folder's name is longer than 8 characters, so this case also shows that such a folder can be
  // passed through.
  std::replace(root.begin(), root.end(), '/', '\\');
  const Case cases[] = {
      {"*.VE*", 0, {"KOKUGO.VEX", "kuku.vet", "LINK.VEX", "SANSU.VEX", "さんすう.VEX"}},
      {"*.ve?", 0, {"KOKUGO.VEX", "kuku.vet", "LINK.VEX", "SANSU.VEX", "さんすう.VEX"}},
      {"*.VE*", 0x10, {"KOKUGO.VEX", "kuku.vet", "LINK.VEX", "SANSU.VEX", "SUB.VEX", "さんすう.VEX"}},
      {"*.*", 0, {"KOKUGO.VEX", "kuku.vet", "LINK.VEX", "NOEXT", "README.TXT", "SANSU.VEX", "さんすう.VEX"}},
      {"*.*",
       0x10,
       {".", "..", "KOKUGO.VEX", "kuku.vet", "LINK.VEX", "NOEXT", "QUIZ", "README.TXT", "SANSU.VEX", "SUB.VEX",
        "さんすう.VEX"}},
      {"*", 0, {"NOEXT"}},
      {"*", 0x10, {".", "..", "NOEXT", "QUIZ"}},
      {"SANSU.VEX", 0, {"SANSU.VEX"}},
      {"sansu.vex", 0, {"SANSU.VEX"}},
      {"KUKU.VET", 0, {"kuku.vet"}},
      {"S?NSU.VEX", 0, {"SANSU.VEX"}},
      {"SANSU???.VEX", 0, {"SANSU.VEX"}},
      {"????.VEX", 0, {"LINK.VEX", "さんすう.VEX"}},
      {"さ*.*", 0, {"さんすう.VEX"}},
      {"QUIZ", 0, {}},
      {"QUIZ", 0x10, {"QUIZ"}},
      {"..", 0x10, {".."}},
      {"quiz\\*.*", 0, {"Q1.VEX"}},
      {".\\QUIZ\\..\\QUIZ\\Q1.VEX", 0, {"Q1.VEX"}},
      {root + "\\QUIZ\\*.VEX", 0, {"Q1.VEX"}},
      {"NODIR\\*.*", 0x10, {}},
      {"BROKEN.VEX", 0, {}},
      {"FIFO.VEX", 0, {}},
      {"TOO.MANY.VEX", 0, {}},
      {"*.TXT", 0, {"README.TXT"}},
      {"Q*\\*.*", 0, {}},
      {"", 0x10, {}},
      {"\\", 0x10, {}},
      {"QUIZ\\", 0x10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(found(c.pattern, c.attribute), c.names);
  }
}

TEST_F(SearchTest, ASearchAgainGivesTheSameNamesAndSeesEveryChange) {
  const std::vector<std::string> listed{"KOKUGO.VEX", "kuku.vet", "LINK.VEX", "SANSU.VEX", "さんすう.VEX"};
  EXPECT_EQ(found("*.VE*"), listed);
  EXPECT_EQ(found("*.VE*"), listed);  // from the folder's snapshot
  EXPECT_EQ(found("SANSU.VEX"), std::vector<std::string>{"SANSU.VEX"});
  EXPECT_EQ(found("*.VE*"), listed);
  // Each change is seen by the very next search, however soon it comes.
  std::vector<std::string> now = listed;
  for (int round = 0; round < 20; ++round) {
    std::string name = "NEW" + std::to_string(round) + ".VEX";
    put(name, "x");
    // The expected list is kept in the search's order, by Shift-JIS bytes with the case folded.
    // The numbers sort as text: NEW1.VEX comes before NEW10.VEX, since "." is below "0", and
    // NEW10.VEX before NEW2.VEX.
    now.insert(std::upper_bound(now.begin(), now.end(), name,
                                [](const std::string& a, const std::string& b) {
                                  return dos::foldCase(sj(a)) < dos::foldCase(sj(b));
                                }),
               name);
    ASSERT_EQ(found("*.VE*"), now) << round;
    // Odd rounds delete the file again, so adding and removing are both followed by an immediate
    // search. The files of the even rounds stay, and with them the NEW0.VEX used below.
    if (round % 2 == 1) {
      ::unlink(host(name).c_str());
      now.erase(std::find(now.begin(), now.end(), name));
      ASSERT_EQ(found("*.VE*"), now) << round;
    }
  }
  EXPECT_TRUE(files.fileExists("NEW0.VEX"));
  ::unlink(host("NEW0.VEX").c_str());
  EXPECT_FALSE(files.fileExists("NEW0.VEX"));
}

TEST_F(SearchTest, FoundEntryDescribesTheHostFile) {
  setTime("SANSU.VEX", localTime(2001, 2, 3, 4, 5, 6));
  ASSERT_TRUE(files.findFirst("SANSU.VEX"));
  const FoundEntry& e = files.foundEntry();
  EXPECT_EQ(e.baseName, "SANSU");
  EXPECT_EQ(e.extension, "VEX");
  // The size is that of the ten digits SetUp writes.
  EXPECT_EQ(e.size, 10);
  EXPECT_EQ(e.attribute, 0);
  EXPECT_FALSE(files.isDirectory());
  EXPECT_EQ((std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second}),
            (std::vector<int>{2001, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(files.findNext());

  ASSERT_TRUE(files.findFirst(sj("さんすう.vex")));
  EXPECT_EQ(files.foundEntry().baseName, sj("さんすう"));
  EXPECT_EQ(files.foundEntry().extension, "VEX");

  files.setSearchAttribute(0x10);
  ASSERT_TRUE(files.findFirst("quiz"));
  EXPECT_EQ(files.foundEntry().baseName, "QUIZ");
  EXPECT_TRUE(files.isDirectory());
  // fileExists goes by the search attribute: the folder QUIZ exists for it while 0x10 is set, and
  // no longer once it is 0.
  EXPECT_TRUE(files.fileExists("QUIZ"));
  files.setSearchAttribute(0);
  EXPECT_FALSE(files.fileExists("QUIZ"));
  EXPECT_TRUE(files.fileExists("readme.txt"));
  EXPECT_FALSE(files.fileExists("MISSING.TXT"));
}

TEST_F(FilesTest, LargeFolderIsDeliveredCompletelyInOrder) {
  // More names than one batch of the search holds; case mixed on purpose.
  std::vector<std::string> expected;
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    // Every third name is in small letters. With the case folded the order is that of the numbers,
    // f00000, F00001, F00002, f00003; sorted by plain bytes the capitals would come first.
    std::snprintf(name, sizeof name, i % 3 == 0 ? "f%05d.vex" : "F%05d.VEX", i);
    ::close(::open(host(name).c_str(), O_CREAT | O_WRONLY, 0644));
    expected.push_back(name);
  }
  // One name that does not fit, to show that the pattern is applied to the large listing too.
  put("OTHER.TXT", "");
  EXPECT_EQ(found("*.VEX"), expected);
}

TEST_F(FilesTest, ASearchMovesPastManyEntriesWithoutLookingAtThem) {
  auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "N%03d.VEX", i);
    return std::string(text);
  };
  // File number i is i bytes long, so the size shows that the entry delivered was really looked up
  // and not carried over from a neighbour.
  for (int i = 0; i < 300; ++i) put(name(i), std::string(static_cast<std::size_t>(i), 'x'));
  // Before a first search there is nothing to move through: the call gives false and no entries
  // are left.
  EXPECT_FALSE(files.findNextAfter(5));
  EXPECT_EQ(files.entriesLeft(), 0u);
  ASSERT_TRUE(files.findFirst("*.VEX"));
  EXPECT_EQ(files.entriesLeft(), 299u);
  // The argument is how many entries to pass over. After N000, 99 more (N001 to N099) are skipped
  // and N100 is delivered; 300 - 101 leaves 199.
  ASSERT_TRUE(files.findNextAfter(99));
  EXPECT_EQ(files.foundEntry().baseName, "N100");
  EXPECT_EQ(files.foundEntry().size, 100);
  EXPECT_EQ(files.entriesLeft(), 199u);
  // Passing over none is the same as a plain step to the next entry.
  ASSERT_TRUE(files.findNextAfter(0));
  EXPECT_EQ(files.foundEntry().baseName, "N101");
  // The entries passed over are not looked at: ones removed since the
  // folder was read still count, where stepping would pass over them.
  for (int i = 102; i < 250; ++i) ::unlink(host(name(i)).c_str());
  // N102 to N249 are 148 names, gone from the disk but still in the list read earlier. Skipping
  // them reaches N250, and of 198 entries 49 are left.
  ASSERT_TRUE(files.findNextAfter(148));
  EXPECT_EQ(files.foundEntry().baseName, "N250");
  EXPECT_EQ(files.foundEntry().size, 250);
  EXPECT_EQ(files.entriesLeft(), 49u);
  // Passing over the last 49 leaves none to deliver, so the call fails and the search is at its
  // end.
  EXPECT_FALSE(files.findNextAfter(49));
  EXPECT_EQ(files.entriesLeft(), 0u);
  EXPECT_FALSE(files.findNext());
  // A search again reads the changed folder.
  ASSERT_TRUE(files.findFirst("*.VEX"));
  // 300 files less the 148 removed are 152; the first is delivered already, so 151 remain. N001 to
  // N101 are then the 101 names before N250.
  EXPECT_EQ(files.entriesLeft(), 151u);
  ASSERT_TRUE(files.findNextAfter(101));
  EXPECT_EQ(files.foundEntry().baseName, "N250");
}

TEST_F(FilesTest, NamesAlikeInTheirFirstBytesAreOrderedByTheWholeName) {
  // Names that agree in their first eight bytes, differ only in case, end
  // early or hold bytes above 0x7F (Shift-JIS and half-width katakana),
  // written in an order unlike the listing's. Every name is listed once: by
  // the name with a-z raised, then by the name itself.
  const std::vector<std::string> names{
      "ABCDEFGH.VEX", "abcdefgh.vex", "AbCdEfGh.VEX", "ABCDEFGH.VE1", "ABCDEFGH", "ABCDEFG.VEX", "ABCDEFGI",
      "ABCDEFGH.A", "さんすう.VEX", "さんすう.VE1", "さんすう", "さんすA.VEX", "ｱｲｳｴｵｶｷｸ.VEX", "ｱｲｳｴｵｶｷｸ.VE",
      "ｱｲｳｴｵｶｷｸ", "ZZ", "zz", "Zz", "!", "~A.VEX", "1.VEX", "A", "a", "AA.A", "AA"};
  // The files are made in the reverse of the list, so an order taken over from the folder would
  // not pass by chance. The host must keep ZZ, zz and Zz apart as three files.
  for (auto it = names.rbegin(); it != names.rend(); ++it) put(*it, "");
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    // The folded name decides first and the raw bytes settle a tie: ZZ, Zz and zz fold alike and
    // follow in that order, since "Z" is below "z" in ASCII.
    return std::pair(dos::foldCase(sj(a)), sj(a)) < std::pair(dos::foldCase(sj(b)), sj(b));
  });
  EXPECT_EQ(found("*.*"), expected);
}

TEST_F(FilesTest, OddNamesNeverBreakTheOperations) {
  const std::string odd[] = {"", "\\", "\\\\\\", ":", "A:", "\xff\xfe", "\x81", std::string(300, 'A'),
                             std::string(300, '\\'), "..\\..\\..\\..\\..\\..", "*\\*", "A:\\\x81"};
  for (const std::string& name : odd) {
    SCOPED_TRACE(name);
    files.setSearchAttribute(0x10);
    // The results of the searches are not checked: some of these names are real folders, and what
    // counts is that the call returns.
    files.findFirst(name);
    files.setSearchAttribute(0);
    files.fileExists(name);
    TextFile file;
    files.openForReading(file, name, 1024);
    EXPECT_FALSE(file.isOpen());
    EXPECT_NE(error(), "");
    files.createForWriting(file, name, 1024);
    EXPECT_FALSE(file.isOpen());
    EXPECT_NE(error(), "");
    files.copyFile(name, "OUT.DAT");
    EXPECT_NE(error(), "");
    // OUT.DAT was not created by the copy above, so this direction has a missing source as well as
    // an odd destination and must report an error too.
    files.copyFile("OUT.DAT", name);
    EXPECT_NE(error(), "");
  }
  // Nothing may have been created in the folder, neither under an odd name nor as a rest of a
  // failed copy.
  EXPECT_TRUE(listing().empty());
}

// --------------------------------------------------------------- copying

TEST_F(FilesTest, CopyReplacesTheDestinationWithDateAndTimeKept) {
  std::string content;
  // The 3000 bytes run through the 256 values more than eleven times, so a copy that treated line
  // ends or Ctrl-Z as text would differ.
  for (int i = 0; i < 3000; ++i) content += static_cast<char>(i % 256);  // NUL, CR, LF, Ctrl-Z among them
  put("QUIZ/SANSU.VEX", content);
  setTime("QUIZ/SANSU.VEX", localTime(1999, 12, 31, 23, 59, 58));
  // The old destination is longer than the source: 5000 bytes against 3000. Bytes left over from
  // it would show in the content and the size.
  put("vex.dat", std::string(5000, 'o'));
  ::chmod(host("vex.dat").c_str(), 0640);

  files.copyFile("QUIZ\\SANSU.VEX", "VEX.DAT");
  EXPECT_EQ(error(), "");
  EXPECT_EQ(listing(), (std::vector<std::string>{"QUIZ", "vex.dat"}));
  EXPECT_EQ(get("vex.dat"), content);
  struct stat st {};
  ASSERT_EQ(::stat(host("vex.dat").c_str(), &st), 0);
  // The replaced file keeps its own permissions, while its date and time come from the source.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_TRUE(files.findFirst("VEX.DAT"));
  const FoundEntry& e = files.foundEntry();
  EXPECT_EQ((std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second}),
            (std::vector<int>{1999, 12, 31, 23, 59, 58}));
  EXPECT_EQ(e.size, 3000);

  files.copyFile("QUIZ\\SANSU.VEX", "QUIZ\\COPY.VEX");
  EXPECT_EQ(error(), "");
  EXPECT_EQ(get("QUIZ/COPY.VEX"), content);
  ASSERT_EQ(::stat(host("QUIZ/COPY.VEX").c_str(), &st), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  // A new destination gets 0644 less what the umask takes away: 0644 with a umask of 022, 0600
  // with 077.
  EXPECT_EQ(st.st_mode & 07777, 0644u & ~mask);
}

TEST_F(FilesTest, CopyOfAFileOntoItselfKeepsIt) {
  put("VEX.DAT", "same\r\n");
  // The two spellings name one file. Emptying the destination before reading the source would lose
  // the content here.
  files.copyFile("vex.dat", "VEX.DAT");
  EXPECT_EQ(error(), "");
  EXPECT_EQ(get("VEX.DAT"), "same\r\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"VEX.DAT"}));
}

TEST_F(FilesTest, FailedCopyLeavesTheOldDestinationWhole) {
  put("SRC.VEX", std::string(5000, 'n'));
  put("QUIZ.VEX", "");
  makeDir("SUB");
  put("VEX.DAT", "old\r\n");
  struct Case {
    const char* source;
    const char* destination;
    const char* message;
  };
  // The message tells which side failed: for the folder SUB it speaks of opening when SUB is the
  // source, and of creating when it is the destination.
  const Case cases[] = {
      {"MISSING.VEX", "VEX.DAT", "ファイルが有りません。"},
      {"NODIR\\SRC.VEX", "VEX.DAT", "パス名が誤りです。"},
      {"SUB", "VEX.DAT", "ファイルのオープンに異常が有ります。"},
      {"BAD NAME", "VEX.DAT", "ファイル名が誤りです。"},
      {"SRC.VEX", "NODIR\\VEX.DAT", "パス名が誤りです。"},
      {"SRC.VEX", "SUB", "ファイルの生成に異常が有ります。"},
      {"SRC.VEX", "VEX.D*", "ファイル名が誤りです。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.destination);
    files.copyFile(c.source, c.destination);
    EXPECT_EQ(error(), c.message);
    EXPECT_EQ(get("VEX.DAT"), "old\r\n");
    // After each failure the folder holds the same four names, so no temporary file is left
    // either.
    EXPECT_EQ(listing(), (std::vector<std::string>{"QUIZ.VEX", "SRC.VEX", "SUB", "VEX.DAT"}));
  }

  // A disk that fills up halfway through the copy; the message comes with
  // the reason the system gave.
  withFileSizeLimit(2048, [&] { files.copyFile("SRC.VEX", "VEX.DAT"); });
  // The write over the limit fails because the file is too large. The message is the one for a
  // full disk, and the reason gives the system's own cause.
  EXPECT_EQ(error(), "ディスク容量限界です。");
  EXPECT_EQ(reason(), "ファイルが大きすぎます");
  files.copyFile("SRC.VEX", "SUB");
  EXPECT_EQ(error(), "ファイルの生成に異常が有ります。");
  EXPECT_EQ(reason(), "フォルダです");
  // A missing file is what the message says: no reason is added.
  files.copyFile("MISSING.VEX", "VEX.DAT");
  EXPECT_EQ(error(), "ファイルが有りません。");
  // The reason must be empty again, though the failure just before had set one.
  EXPECT_EQ(reason(), "");
  EXPECT_EQ(get("VEX.DAT"), "old\r\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"QUIZ.VEX", "SRC.VEX", "SUB", "VEX.DAT"}));
}

// A copy killed while it writes may leave its temporary file (where the file
// system gives no unnamed files). A later copy to the same name removes
// those of processes that are gone, and leaves the rest alone: those of a
// running process, one still locked, and other names.
TEST_F(FilesTest, CopyRemovesTheTemporaryFilesOfKilledCopies) {
  pid_t gone = testing::goneProcessId();
  ASSERT_GT(gone, 0);
  // The test's own process id serves as that of a running copy.
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  put("SRC.VEX", std::string(3000, 'n'));
  const std::vector<std::string> kept = {
      ".VEX.DAT.tmp-" + alive + "-aB3xYz",   // a copy still at work
      ".VEX.DAT.tmp-" + dead + "-Locked",    // held by a process of another machine
      ".VEX.DAT.tmp-abc123",                 // no process named
      ".VEX.DAT.tmp-" + dead + "-toolong1",  // not a temporary file's name
      ".KESMO.CFG.tmp-" + dead + "-aB3xYz",  // of another file
  };
  for (const std::string& name : kept) put(name, "kept");
  put(".VEX.DAT.tmp-" + dead + "-aB3xYz", std::string(3000, 'n'));
  // An empty temporary file is removed too, as it is left when a copy dies before its first byte.
  put(".VEX.DAT.tmp-" + dead + "-000000", "");
  // kept[1] is the "-Locked" name, so the order of the list above matters. Its process id is a
  // dead one; the lock alone protects the file.
  int locked = ::open(host(kept[1]).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  // An flock belongs to the opened file, not to the process. Files opens the same name anew and
  // meets the lock even though both run in this one process.
  ASSERT_EQ(::flock(locked, LOCK_EX), 0);

  files.copyFile("SRC.VEX", "VEX.DAT");
  ::close(locked);
  EXPECT_EQ(error(), "");
  EXPECT_EQ(get("VEX.DAT"), std::string(3000, 'n'));
  // Expected are the five kept names, the source and the copy. The two names put in after the kept
  // ones must be gone.
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"SRC.VEX", "VEX.DAT"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listing(), expected);
}

// A file written in one go holds all of it afterwards, or what it held
// before, or (where there was none) nothing.
TEST_F(FilesTest, WholeFileIsWrittenCompletelyOrNotAtAll) {
  makeDir("SUB");
  put("OLD.CFG", "old\r\n");
  files.writeWholeFile("NEW.CFG", "new\r\n");
  EXPECT_EQ(error(), "");
  EXPECT_EQ(get("NEW.CFG"), "new\r\n");
  // The small letters reach the existing OLD.CFG, which keeps its name and gets the new content.
  files.writeWholeFile("old.cfg", "replaced\r\n");
  EXPECT_EQ(get("OLD.CFG"), "replaced\r\n");

  const std::string big(5000, 'b');
  struct Case {
    const char* name;
    rlim_t limit;
    const char* message;
  };
  // The first three fail because of the name or the place, without a limit. With limit 0 not one
  // byte fits, with 2048 the 5000 bytes break off partway. FULL.CFG must not exist afterwards, and
  // OLD.CFG must keep its content.
  const Case cases[] = {
      {"NODIR\\X.CFG", RLIM_INFINITY, "パス名が誤りです。"},
      {"SUB", RLIM_INFINITY, "ファイルの生成に異常が有ります。"},
      {"X.C*", RLIM_INFINITY, "ファイル名が誤りです。"},
      {"FULL.CFG", 0, "ディスク容量限界です。"},
      {"FULL.CFG", 2048, "ディスク容量限界です。"},
      {"OLD.CFG", 2048, "ディスク容量限界です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    withFileSizeLimit(c.limit, [&] { files.writeWholeFile(c.name, big); });
    EXPECT_EQ(error(), c.message);
    EXPECT_EQ(get("OLD.CFG"), "replaced\r\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"NEW.CFG", "OLD.CFG", "SUB"}));
  }
}

// A umask that takes every permission away (as the web edition's C library
// reports one) still leaves a new file readable and writable by its owner.
TEST_F(FilesTest, ANewWholeFileStaysTheOwnersUnderAnyUmask) {
  // 0777 would leave a file made in the usual way with no permissions. The umask is put back right
  // after the write so that the rest of the test runs as before.
  mode_t before = ::umask(0777);
  files.writeWholeFile("MASKED.CFG", "x\r\n");
  ::umask(before);
  EXPECT_EQ(error(), "");
  struct stat st {};
  ASSERT_EQ(::stat(host("MASKED.CFG").c_str(), &st), 0);
  // Just the owner's read and write bits are compared; the others are left open.
  EXPECT_EQ(st.st_mode & (S_IRUSR | S_IWUSR), static_cast<mode_t>(S_IRUSR | S_IWUSR));
}

TEST_F(FilesTest, CopyIntoAnUnwritableDirectoryLeavesItUntouched) {
  put("SRC.VEX", "new\r\n");
  // The file itself may be written, but its folder becomes 0555, so no new file can be made beside
  // it. The temporary folder is opened to 0755 because mkdtemp makes it 0700 and the child below,
  // running as another user, has to reach it.
  put("RO/VEX.DAT", "old\r\n");
  ::chmod(tmp.path.c_str(), 0755);
  ::chmod(host("SRC.VEX").c_str(), 0644);
  ::chmod(host("RO/VEX.DAT").c_str(), 0644);
  ::chmod(host("RO").c_str(), 0555);
  std::string message;
  if (::geteuid() != 0) {
    files.copyFile("SRC.VEX", "RO\\VEX.DAT");
    message = error() + " " + reason();
  } else {
    // Permissions do not stop the superuser: copy as an ordinary user.
    int pipeFds[2];
    // The child has its own copy of files, so its error text would be lost when it ends. The pipe
    // carries the text back to the parent.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit and so skips the destructors, which would delete the folder
    // under the parent, and the test runner's own closing work.
    if (child == 0) {
      ::close(pipeFds[0]);
      // The group is changed first, because after giving up the superuser's rights the process
      // could no longer change it. Exit code 2 reports a failure here, 3 a message not written
      // whole.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      files.copyFile("SRC.VEX", "RO\\VEX.DAT");
      std::string text = error() + " " + reason();
      ssize_t written = ::write(pipeFds[1], text.data(), text.size());
      ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    // The parent has closed its own writing end; otherwise the read below would wait for more text
    // and not see the end when the child exits.
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(message, "ファイルの生成に異常が有ります。 書きこみが許可されていません");
  EXPECT_EQ(get("RO/VEX.DAT"), "old\r\n");
  EXPECT_EQ(listing("RO"), (std::vector<std::string>{"VEX.DAT"}));
}

// ------------------------------------------------------ starting programs

TEST_F(FilesTest, RunProgramPassesTheWordsAndReportsFailures) {
  struct Case {
    int result;
    const char* message;
  };
  // The results 2 and 3 have messages of their own, the same as for a missing file and a wrong
  // path. Other failures, -1 among them, share the general one.
  const Case cases[] = {
      {0, ""},
      {2, "ファイルが有りません。"},
      {3, "パス名が誤りです。"},
      {5, "プログラム実行に異常が有りました。"},
      {-1, "プログラム実行に異常が有りました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    platform.programsRun.clear();
    platform.screen.clear();
    std::string screenWhenRun;
    platform.onRunProgram = [&](const std::vector<std::string>&) {
      // The screen is noted at the moment the program starts: text written before must be out by
      // then, or it would appear after the program's own output.
      screenWhenRun = platform.screen;
      return c.result;
    };
    term.writeText("before");
    // Leading blanks and the CR at the end belong to no word, so four words arrive.
    files.runProgram("  VEXC.COM /M /F /L350\r");
    EXPECT_EQ(screenWhenRun, "before");
    ASSERT_EQ(platform.programsRun.size(), 1u);
    EXPECT_EQ(platform.programsRun[0], (std::vector<std::string>{"VEXC.COM", "/M", "/F", "/L350"}));
    EXPECT_EQ(error(), c.message);
  }
  platform.programsRun.clear();
  // A line without a word starts nothing and still reports the general failure.
  files.runProgram(" \r");
  EXPECT_TRUE(platform.programsRun.empty());
  EXPECT_EQ(error(), "プログラム実行に異常が有りました。");
}

TEST_F(FilesTest, JoinTextKeepsAtMostEightyBytes) {
  EXPECT_EQ(Files::joinText("A:\\QUIZ\\", "*.VE*"), "A:\\QUIZ\\*.VE*");
  EXPECT_EQ(Files::joinText("", "VEX.DAT"), "VEX.DAT");
  // 79 bytes and a character of 2 would make 81, so the character is dropped whole and not cut
  // after its lead byte.
  EXPECT_EQ(Files::joinText(std::string(79, 'x'), sj("あ")), std::string(79, 'x'));
  // 78 bytes and あ make exactly 80; い no longer fits.
  EXPECT_EQ(Files::joinText(std::string(78, 'x'), sj("あい")), std::string(78, 'x') + sj("あ"));
}

}  // namespace
}  // namespace kesimo
