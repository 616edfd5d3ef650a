// The chooser's options and its genres from VEX.CFG.
#include <gtest/gtest.h>

#include "tests/chooser/chooser_fixture.h"

namespace kesimo::testing {
namespace {

using namespace std::string_literals;

TEST(ChooserOptions, DelayMouseAndColours) {
  struct Case {
    std::string commandLine;
    std::int32_t delay;  // 0: measured
    bool mouse;
    bool background;
  };
  const Case cases[] = {
      {"/l350 /m", 350, true, true},
      {"/L350", 350, false, true},
      {"/M /F /L120", 120, true, false},
      {"/f", 0, false, false},
      {"/L", 0, false, true},
      {"/Lx", 0, false, true},
      {"/L0", 0, false, true},
      {"/L-5", 0, false, true},
      {"/Q /L 7", 0, false, true},
      {"/T /O /G", 0, false, true},  // letters of the game only
  };
  for (const Case& c : cases) {
    ChooserRun r;
    r.collection("A.VEX");
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run(c.commandLine), 0) << c.commandLine;
    if (c.delay != 0) {
      EXPECT_EQ(r.chooser->pauses().delayCalibration(), c.delay) << c.commandLine;
    } else {
      // Measured against the clock: one delayTicks(5) of the default tick
      // and a clock reading make a little under 2.7 ms.
      EXPECT_GT(r.chooser->pauses().delayCalibration(), 300) << c.commandLine;
      EXPECT_LT(r.chooser->pauses().delayCalibration(), 400) << c.commandLine;
    }
    EXPECT_EQ(r.platform.mouseReporting, c.mouse) << c.commandLine;
    EXPECT_EQ(r.chooser->usesMouse(), c.mouse) << c.commandLine;
    // The highlight is a bright cyan background, or reverse video with /F.
    ConsoleScreen shown = r.screenAtStep(0);
    EXPECT_EQ(shown.attribute(10, 5), c.background ? "1;46" : "1;36;7") << c.commandLine;
  }
}

// Started on its own without /L, the chooser measures the pause once and
// then takes the value remembered for the user, as the game does; the
// count is shared with the game.
TEST(ChooserOptions, MeasuredDelayIsRememberedForTheNextStart) {
  TempDir state("vexc-state");
  std::int32_t measured = 0;
  for (const char* commandLine : {"", "", "/L120"}) {
    SCOPED_TRACE(commandLine);
    ChooserRun r;
    r.platform.env["XDG_STATE_HOME"] = state.path().string();
    r.collection("A.VEX");
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run(commandLine), 0);
    if (*commandLine) {
      EXPECT_EQ(r.chooser->pauses().delayCalibration(), 120);
    } else if (measured == 0) {
      measured = r.chooser->pauses().delayCalibration();
      EXPECT_GT(r.platform.now, 1000000) << "the first start measures";
      EXPECT_LT(r.platform.clockReads, 1000) << "the clock was read in a loop";
    } else {
      EXPECT_EQ(r.chooser->pauses().delayCalibration(), measured);
      EXPECT_LT(r.platform.now, 1000000) << "the second start measured again";
    }
  }
  std::ifstream file(state.path() / "kesimo" / "calibration");
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "tick 532 calibration " + std::to_string(measured));
}

struct GenreCase {
  const char* what;
  std::vector<std::string> lines;       // genre lines of VEX.CFG (UTF-8)
  std::vector<std::string> directories; // host directories to make
  std::vector<std::string> paths;       // accepted genre directories
  std::vector<std::string> names;       // their names (UTF-8)
  std::vector<int> messages;            // messages while reading
};

void checkGenres(const GenreCase& c, bool driveA) {
  ChooserRun r;
  if (driveA) r.platform.env["KESIMO_DRIVE_A"] = (r.dir / "drivea").string();
  r.config(c.lines);
  for (const std::string& d : c.directories) r.makeDirectory(d);
  // No collection anywhere: the chooser says so and, with two genres or
  // more, offers the genre menu, which Esc leaves.
  r.when("ジャンルを選んで！", kEsc);
  EXPECT_EQ(r.run(), 0) << c.what;
  ASSERT_EQ(r.chooser->genres().count(), static_cast<std::int32_t>(c.paths.size())) << c.what;
  for (std::size_t g = 0; g < c.paths.size(); ++g) {
    EXPECT_EQ(r.chooser->genres().path(g + 1).str(), sjis::fromUtf8(c.paths[g])) << c.what << " genre " << g + 1;
    EXPECT_EQ(r.chooser->genres().name(g + 1).str(), sjis::fromUtf8(c.names[g])) << c.what << " genre " << g + 1;
  }
  std::vector<int> expected = c.messages;
  expected.push_back(1);
  EXPECT_EQ(r.messagesShown(), expected) << c.what;
  EXPECT_EQ(r.platform.scriptDone(), c.paths.size() >= 2) << c.what;
}

TEST(ChooserGenres, OneGenreOnADrive) {
  checkGenres({"drive A",
               {"1 A:\\QUIZ\\SANSU さんすう"},
               {"drivea/QUIZ/SANSU"},
               {"A:\\QUIZ\\SANSU\\"},
               {"さんすう"},
               {}},
              true);
}

TEST(ChooserGenres, Table) {
  const GenreCase cases[] = {
      {"names made from the directory",
       {"1 Q", "2 DIR1\\DIR2\\DIR3ABC", "3 DIR1\\DIR2\\DIR3ABCD", "4 DIR1\\DIR2\\DIR3\\ABCD", "5 ABCDEFGHIJKLMNOP"},
       {"Q", "DIR1/DIR2/DIR3ABC", "DIR1/DIR2/DIR3ABCD", "DIR1/DIR2/DIR3/ABCD"},
       {"Q\\", "DIR1\\DIR2\\DIR3ABC\\", "DIR1\\DIR2\\DIR3ABCD\\", "DIR1\\DIR2\\DIR3\\ABCD\\"},
       {"< Q >", "< DIR1\\DIR2\\DIR3ABC", "< DIR1\\DIR2\\DIR3ABCD", "<  >"},
       {3}},
      {"four bytes",
       {"1 SUB\\ one", "2 A:\\Q"},
       {"drivea/Q"},
       {"SUB\\", "A:\\Q\\"},
       {"one", "< A:\\Q >"},
       {}},
      {"written with a backslash or a bare drive: taken unchecked",
       {"1 NOSUCH\\ なし", "2 B: ドライブ", "3 SUB サブ", "4 NODIR ない"},
       {"SUB"},
       {"NOSUCH\\", "B:", "SUB\\"},
       {"なし", "ドライブ", "サブ"},
       {2}},
      {"the list ends at ゲームキャラクタ",
       {"1 ONE いち", "2 TWO に", "ゲームキャラクタ THREE さん", "3 FOUR よん"},
       {"ONE", "TWO", "THREE", "FOUR"},
       {"ONE\\", "TWO\\"},
       {"いち", "に"},
       {}},
      {"the list ends at an empty line",
       {"1 ONE いち", "2 TWO に", "", "3 THREE さん"},
       {"ONE", "TWO", "THREE"},
       {"ONE\\", "TWO\\"},
       {"いち", "に"},
       {}},
      {"a line of blanks is malformed",
       {"1 ONE いち", "    ", "2 TWO に"},
       {"ONE", "TWO"},
       {"ONE\\", "TWO\\"},
       {"いち", "に"},
       {3}},
      {"missing and malformed directories are dropped",
       {"1 GONE x", "2 BAD*DIR y", "3 ONE いち", "4 VEX.CFG z", "5 TOOLONGNAME w", "6 TWO に"},
       {"ONE", "TWO"},
       {"ONE\\", "TWO\\"},
       {"いち", "に"},
       {2, 3, 2, 3}},
      {"over-long words",
       {"1 " + std::string(90, 'D') + " x", "2 ONE 一二三四五六七八九十一", "3 TWO に"},
       {"ONE", "TWO"},
       {"ONE\\", "TWO\\"},
       {"< ONE >", "に"},
       {3}},
      {"at most ten genres",
       {"1 G1 a", "2 G2 b", "3 G3 c", "4 G4 d", "5 G5 e", "6 G6 f", "7 G7 g", "8 G8 h", "9 G9 i", "10 G10 j",
        "11 G11 k"},
       {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G10", "G11"},
       {"G1\\", "G2\\", "G3\\", "G4\\", "G5\\", "G6\\", "G7\\", "G8\\", "G9\\", "G10\\"},
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       {}},
      {"a rejected line still counts towards the ten",
       {"1 G1 a", "2 G2 b", "3 G3 c", "4 G4 d", "5 G5 e", "6 G6 f", "7 G7 g", "8 G8 h", "9 NOPE i", "10 G10 j",
        "11 G11 k"},
       {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G10", "G11"},
       {"G1\\", "G2\\", "G3\\", "G4\\", "G5\\", "G6\\", "G7\\", "G8\\", "G10\\"},
       {"a", "b", "c", "d", "e", "f", "g", "h", "j"},
       {2}},
  };
  for (const GenreCase& c : cases) checkGenres(c, true);
}

TEST(ChooserGenres, BinaryLines) {
  ChooserRun r;
  r.makeDirectory("ONE");
  r.makeDirectory("TWO");
  std::string text = "title\r\ncomment\r\n";
  text += "\x01\xff\xfe\x80 \x7f\x1b\x9f zz\r\n"s;
  // A path with a lead byte whose trail is a blank, and a lone lead byte.
  text += "1 \x81 ONE\x00\x00 \xe0\r\n"s;
  text += "2 ONE \x82\xa0\x82\xa2\r\n"s;
  text += "3 TWO \xfc\r\n"s;
  text += "\x00\x1a\r\n"s;  // empty once its NUL and Ctrl-Z are dropped
  text += "4 THREE x\r\n"s;
  r.writeFile("VEX.CFG", text);
  r.when("ジャンルを選んで！", kEsc);
  EXPECT_EQ(r.run(), 0);
  ASSERT_EQ(r.chooser->genres().count(), 2);
  EXPECT_EQ(r.chooser->genres().path(1).str(), "ONE\\");
  EXPECT_EQ(r.chooser->genres().name(1).str(), "\x82\xa0\x82\xa2");
  EXPECT_EQ(r.chooser->genres().path(2).str(), "TWO\\");
  // A lone lead byte is no name to show: the name is made from the folder.
  EXPECT_EQ(r.chooser->genres().name(2).str(), "< TWO >");
  EXPECT_EQ(r.messagesShown(), (std::vector<int>{3, 3, 1}));
}

// Names are shown in the genre box: none may move the cursor or swallow the
// character after it.
TEST(ChooserGenres, NamesAreMadeDisplayable) {
  ChooserRun r;
  for (const char* d : {"ONE", "TWO", "THREE"}) r.makeDirectory(d);
  std::string text = "title\r\ncomment\r\n";
  text += "1 ONE a\x7f\x7f" "b\r\n";
  text += "2 TWO \x82\xa0\x82\r\n";
  text += "3 THREE \x7f\r\n";
  r.writeFile("VEX.CFG", text);
  r.when("ジャンルを選んで！", kEsc);
  EXPECT_EQ(r.run(), 0);
  ASSERT_EQ(r.chooser->genres().count(), 3);
  EXPECT_EQ(r.chooser->genres().name(1).str(), "a  b");
  EXPECT_EQ(r.chooser->genres().name(2).str(), "\x82\xa0");
  EXPECT_EQ(r.chooser->genres().name(3).str(), " ");
}

// A VEX.CFG that is no ordinary file is named in the message box, with the
// reason below it, for about three seconds; no genre comes from it and the
// current directory is listed. A named pipe without a writer is not waited for.
TEST(ChooserGenres, SettingsFileThatCannotBeRead) {
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path& path);
    const char* reason;
  } cases[] = {
      {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "フォルダです"},
      {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "ファイルのオープンに異常が有ります。"},
      {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "ファイルのオープンに異常が有ります。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChooserRun r;
    c.make(r.dir / "VEX.CFG");
    r.collection("A.VEX");
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.chooser->genres().count(), 0);
    std::string box = "\a";
    for (int row = 11; row <= 15; ++row) box += "\x1b[" + std::to_string(row) + ";16H" + std::string(38, ' ');
    box += "\x1b[13;19H" + sjis::fromUtf8(" 設定ﾌｧｲﾙ\"VEX.CFG\"が読めません。");
    box += "\x1b[14;19H" + sjis::fromUtf8(c.reason);
    EXPECT_NE(r.platform.screen.find(box), std::string::npos) << r.screenText();
    EXPECT_GT(r.platform.now, 2500000);
    EXPECT_EQ(r.messagesShown(), std::vector<int>{});
    // The current directory is listed.
    EXPECT_EQ(r.screenAtStep(0).row(10, 5, 8), "A");
  }
}

TEST(ChooserGenres, MessageBoxAndPause) {
  ChooserRun r;
  r.config({"1 NODIR x"});
  r.collection("A.VEX");
  r.when(kBanner, kEsc);
  EXPECT_EQ(r.run(), 0);
  const std::string& shown = r.platform.screen;
  // A beep, five rows of 38 blanks from column 16, the message at (13, 19).
  std::string box = "\a";
  for (int row = 11; row <= 15; ++row) box += "\x1b[" + std::to_string(row) + ";16H" + std::string(38, ' ');
  box += "\x1b[13;19H" + sjis::fromUtf8("  指定ディレクトリがありません。");
  EXPECT_NE(shown.find(box), std::string::npos);
  // The message stays for about three seconds before the list is drawn.
  EXPECT_GE(r.platform.deliveredAt.size(), 1u);
  EXPECT_GT(r.platform.now, 2500000);
  // No genre was accepted: the current directory is listed.
  EXPECT_EQ(r.chooser->genres().count(), 0);
  EXPECT_EQ(r.screenAtStep(0).row(10, 5, 8), "A");
}

}  // namespace
}  // namespace kesimo::testing
