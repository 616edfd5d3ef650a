// Choosing a collection by keys and mouse, copying it to VEX.DAT, and the
// genre menu.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/chooser/chooser_fixture.h"

namespace kesimo::testing {
namespace {

void twelveCollections(ChooserRun& r) {
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "C%02d.VEX", i);
    r.collection(name);
  }
}

// Three genres, ONE, TWO and THREE, holding A.VEX, B.VEX and C.VEX; the
// second genre's name is given.
void threeGenres(ChooserRun& r, const std::string& secondName) {
  r.config({"1 ONE いち", "2 TWO " + secondName, "3 THREE さん"});
  r.collection("ONE/A.VEX");
  r.collection("TWO/B.VEX");
  r.collection("THREE/C.VEX");
}

int highlightedCells(const ConsoleScreen& s) {
  int n = 0;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 5; ++c) n += s.attribute(cellRow(r), cellColumn(c)) == kHighlight ? 1 : 0;
  return n;
}

// Twelve collections, the keys (if any), then each pointer report on its
// own, then Esc: the one highlight ends at row, column.
void expectHighlightAfter(bool pointerReal, const std::string& keys, const std::vector<std::string>& moves, int row,
                          int column, const char* what) {
  ChooserRun r;
  r.platform.pointerReal = pointerReal;
  twelveCollections(r);
  if (!keys.empty()) r.when(kBanner, keys);
  r.whenInTurn(keys.empty() ? kBanner : "", moves);
  r.when("", kEsc);
  EXPECT_EQ(r.run("/L350 /M"), 0) << what;
  ConsoleScreen s = r.screenAtStep(r.platform.deliveredAt.size() - 1);
  EXPECT_EQ(ChooserRun::highlighted(s), std::make_pair(row, column)) << what;
  EXPECT_EQ(highlightedCells(s), 1) << what;
}

// The highlighted line of the genre menu (1 = first genre), or 0.
int menuCursor(const ConsoleScreen& s) {
  for (int g = 1; g <= 10; ++g)
    if (s.attribute(g + 9, 56) == kHighlight) return g;
  return 0;
}

TEST(ChooserKeys, MovesOverThePage) {
  struct Case {
    std::string keys;
    int row, column;
  };
  // Twelve entries: rows 1 and 2 full, row 3 holds two.
  const Case cases[] = {
      {kRight + kRight + kRight + kRight, 1, 5},
      {kRight + kRight + kRight + kRight + kRight, 2, 1},  // past the end of a row
      {kDown + kLeft, 1, 5},                                // back over the start of a row
      {kLeft, 1, 1},
      {kUp, 1, 1},
      {kDown + kDown, 3, 1},
      {kDown + kDown + kDown, 3, 1},
      {kRight + kRight + kDown + kDown, 2, 3},  // entry 13 does not exist
      {kDown + kDown + kRight + kRight, 3, 2},
      {"\x0c\x0c\x0a", 2, 3},  // consoles that send control codes
      {"\x0a\x0b", 1, 1},
      {"\x0c\x08\x0c", 1, 2},
      {"x1~" + kRight, 1, 2},  // other keys do nothing
  };
  for (const Case& c : cases) {
    ChooserRun r;
    twelveCollections(r);
    r.when(kBanner, c.keys).when("", kEsc);
    EXPECT_EQ(r.run(), 0);
    ConsoleScreen s = r.screenAtStep(1);
    EXPECT_EQ(ChooserRun::highlighted(s), std::make_pair(c.row, c.column)) << c.keys;
    EXPECT_EQ(highlightedCells(s), 1) << c.keys;
    EXPECT_FALSE(r.exists("VEX.DAT")) << c.keys;
  }
}

TEST_F(ChooserTest, EnterCopiesTheCollectionWithItsDateAndTime) {
  std::string bytes;
  for (int round = 0; round < 5; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  collection("A.VEX");
  writeFile("QUIZ.VEX", bytes);
  const time_t when2001 = 981173106;
  setModified("QUIZ.VEX", when2001);
  writeFile("VEX.DAT", "an older collection, longer than the new one would be if it were cut short\r\n");
  when(kBanner, kRight).when("", kEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("VEX.DAT"), bytes);
  EXPECT_EQ(modified("VEX.DAT"), when2001);
  // The wait message replaces the Esc hint, then the screen is cleared.
  const std::string decoration = "\x1b\x88\x1b\x8a\x1b\x8c\x1b\x8e";
  std::string wait = "\x1b[23;5H" + std::string(45, ' ') + "\x1b[33m" + decoration + "\x1b[0m" + "\x1b[43m" +
                     sjis::fromUtf8(" ちょっと、待って.. ") + decoration + "\x1b[0m";
  std::size_t at = platform.screen.find(wait);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(platform.screen.substr(at + wait.size()), "\x1b[2J");
}

TEST_F(ChooserTest, TakesAJapaneseNameFromAGenreOnADrive) {
  platform.env["KESIMO_DRIVE_A"] = (dir / "drivea").string();
  config({"1 A:\\QUIZ\\SANSU さんすう"});
  collection("drivea/QUIZ/SANSU/たしざん.VEX");
  when(kBanner, kEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screenAtStep(0).row(10, 5, 8), "たしざん");
  EXPECT_EQ(readFile("VEX.DAT"), readFile("drivea/QUIZ/SANSU/たしざん.VEX"));
  EXPECT_EQ(std::string(chooser->chosenPath()), sjis::fromUtf8("A:\\QUIZ\\SANSU\\たしざん.VEX"));
}

TEST(ChooserTake, VexIsPreferredOverVet) {
  for (const std::string& keys : {kEnter, kRight + kEnter}) {
    ChooserRun r;
    r.writeFile("A.VET", "the VET file\r\n");
    r.writeFile("A.VEX", "the VEX file\r\n");
    r.when(kBanner, keys);
    EXPECT_EQ(r.run(), 0);
    ConsoleScreen s = r.screenAtStep(0);
    EXPECT_EQ(s.row(10, 5, 8), "A");
    EXPECT_EQ(s.row(10, 20, 8), "A");
    EXPECT_EQ(r.readFile("VEX.DAT"), "the VEX file\r\n");
  }
}

// Names that differ only in case are listed one cell each, and each cell
// takes the very file it stands for.
TEST(ChooserTake, NamesDifferingOnlyInCaseEachTakeTheirOwnFile) {
  struct Case {
    std::vector<std::string> files;
    std::string keys;
    std::string taken;
  };
  const std::vector<std::string> three = {"ABC.VEX", "Abc.Vex", "abc.vex"};
  const std::vector<std::string> oneBase = {"Q.VEX", "Q.vex"};
  const Case cases[] = {
      {three, kEnter, "ABC.VEX"},
      {three, kRight + kEnter, "Abc.Vex"},
      {three, kRight + kRight + kEnter, "abc.vex"},
      {oneBase, kEnter, "Q.VEX"},
      {oneBase, kRight + kEnter, "Q.vex"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    for (const std::string& name : c.files) r.collection(name);
    r.when(kBanner, c.keys);
    EXPECT_EQ(r.run(), 0) << c.taken;
    ConsoleScreen s = r.screenAtStep(0);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      std::string base = c.files[i].substr(0, c.files[i].find('.'));
      EXPECT_EQ(s.row(10, cellColumn(static_cast<int>(i) + 1), static_cast<int>(base.size())), base) << c.taken;
    }
    EXPECT_EQ(r.readFile("VEX.DAT"), r.readFile(c.taken)) << c.taken;
  }
}

TEST(ChooserTake, VexDatStaysWhole) {
  struct Case {
    const char* what;
    const char* collection;
    std::string keys;
    int exitCode;
    const char* failure;  // the copy's message, or empty
  };
  const Case cases[] = {
      {"Esc", "A.VEX", kEsc, 0, ""},
      // The copy fails: its message is shown and the exit code is 1.
      {"no .VEX or .VET file behind the name", "A.VEZ", kEnter, 1, "ファイルが有りません。"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    r.collection(c.collection);
    r.writeFile("VEX.DAT", "the collection in use\r\n");
    r.setModified("VEX.DAT", 981173106);
    r.when(kBanner, c.keys);
    EXPECT_EQ(r.run(), c.exitCode) << c.what;
    EXPECT_EQ(r.readFile("VEX.DAT"), "the collection in use\r\n") << c.what;
    EXPECT_EQ(r.modified("VEX.DAT"), 981173106) << c.what;
    EXPECT_TRUE(r.messagesShown().empty()) << c.what;
    if (*c.failure) {
      EXPECT_NE(r.platform.screen.find(sjis::fromUtf8(c.failure)), std::string::npos) << c.what;
    }
    EXPECT_EQ(r.platform.screen.substr(r.platform.screen.size() - 4), "\x1b[2J") << c.what;
    // Nothing else is left behind in the directory.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(r.dir)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2) << c.what;
  }
}

// A copy that fails (here VEX.DAT is a folder, which not even root can
// replace) is no success: its message stays for the message time, VEX.DAT
// is left as it was and the exit code is 1.
TEST(ChooserTake, FailedCopyIsReported) {
  ChooserRun r;
  r.collection("A.VEX");
  r.makeDirectory("VEX.DAT");
  r.when(kBanner, "\r");
  EXPECT_EQ(r.run("/L350"), 1);
  EXPECT_NE(r.platform.screen.find("\x1b[13;19H" + sjis::fromUtf8("ファイルの生成に異常が有ります。")),
            std::string::npos);
  // Why, on the row below.
  EXPECT_NE(r.platform.screen.find("\x1b[14;19H" + sjis::fromUtf8("フォルダです")), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(r.dir / "VEX.DAT"));
  EXPECT_TRUE(std::filesystem::is_empty(r.dir / "VEX.DAT"));
  // The message stays about three seconds (on the virtual clock).
  EXPECT_GE(r.platform.now, 2500000);
  EXPECT_LT(r.platform.now, 3500000);
}

TEST(ChooserKeys, FiveAndF5AskForTheGenreMenu) {
  for (const std::string& key : {std::string("5"), kF5}) {
    ChooserRun r;
    r.config({"1 ONE いち", "2 TWO に"});
    r.collection("ONE/A.VEX");
    r.collection("TWO/B.VEX");
    r.when(kBanner, key).when("ジャンルを選んで！", kEsc).when(kBanner, kEsc);
    EXPECT_EQ(r.run(), 0) << key;
    EXPECT_TRUE(r.platform.scriptDone()) << key;
    ConsoleScreen menu = r.screenAtStep(1);
    EXPECT_EQ(menu.row(8, 54, 24), "|  ジャンルを選んで！  |") << key;
    // A cancelled menu lists the same genre again.
    ConsoleScreen again = r.screenAtStep(2);
    EXPECT_EQ(again.row(8, 5, 72), std::string(72, '=')) << key;
    EXPECT_EQ(again.row(10, 5, 8), "A") << key;
    EXPECT_FALSE(r.exists("VEX.DAT")) << key;
  }
  // With one genre the same keys only draw the screen again.
  for (const std::string& key : {std::string("5"), kF5}) {
    ChooserRun r;
    r.collection("A.VEX");
    r.collection("B.VEX");
    r.when(kBanner, kRight + key).when(kBanner, kEsc);
    EXPECT_EQ(r.run(), 0) << key;
    EXPECT_TRUE(r.platform.scriptDone()) << key;
    EXPECT_EQ(ChooserRun::highlighted(r.screenAtStep(1)), std::make_pair(1, 1)) << key;
  }
}

TEST_F(ChooserTest, GenreMenuByKeys) {
  threeGenres(*this, "にばんめ");
  when(kBanner, kF5)
      .when("ジャンルを選んで！", kUp)  // 1: up from the first genre
      .when("", kDown)
      .when("", kDown)
      .when("", kDown)  // 4: down from the last genre
      .when("", kUp)
      .when("", kEnter)
      .when(kBanner, kEnter);
  EXPECT_EQ(run(), 0);
  ConsoleScreen menu = screenAtStep(1);
  EXPECT_EQ(menu.row(7, 54, 24), "|~~~~~~~~~~~~~~~~~~~~~~|");
  EXPECT_EQ(menu.row(9, 54, 24), "|======================|");
  EXPECT_EQ(menu.row(10, 54, 24), boxLine("いち"));
  EXPECT_EQ(menu.row(11, 54, 24), boxLine("にばんめ"));
  EXPECT_EQ(menu.row(12, 54, 24), boxLine("さん"));
  EXPECT_EQ(menu.row(13, 54, 24), "|______________________|");
  EXPECT_EQ(menu.attribute(7, 54), "1;33");
  EXPECT_EQ(menu.attribute(8, 57), "1;32");
  // The list's highlight is taken off while the menu is open.
  EXPECT_EQ(ChooserRun::highlighted(menu), std::make_pair(0, 0));
  const int cursor[] = {1, 1, 2, 3, 3, 2};
  for (int step = 1; step <= 6; ++step) EXPECT_EQ(menuCursor(screenAtStep(step)), cursor[step - 1]) << step;
  ConsoleScreen list = screenAtStep(7);
  EXPECT_EQ(list.row(10, 5, 8), "B");
  EXPECT_EQ(list.row(4, 56, 20), "にばんめ");
  EXPECT_EQ(readFile("VEX.DAT"), readFile("TWO/B.VEX"));
}

TEST_F(ChooserTest, KeysTypedBeforeThePageAreDropped) {
  config({"1 ONE いち", "2 TWO に"});
  collection("ONE/A.VEX");
  makeDirectory("TWO");
  // The second Enter arrives before the new page is up.
  when(kBanner, kF5).when("ジャンルを選んで！", kEnter + kEnter).when(kBanner, kEsc);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(platform.scriptDone());
  EXPECT_FALSE(exists("VEX.DAT"));
}

// ---- the mouse

TEST(ChooserMouse, PushesMoveTheHighlight) {
  struct Case {
    const char* what;
    std::string keys;               // moves made first
    std::vector<std::string> moves; // mouse reports, each delivered on its own
    int row, column;
  };
  // The first entry is at row 10, column 5; the pointer is placed at pixel
  // (160, 40). A report for cell (column c, row r) is at pixel (16r - 8, 8c - 4).
  const Case cases[] = {
      {"84 pixels right", "", {ScriptedPlatform::motion(16, 10)}, 1, 2},
      {"76 pixels right", "", {ScriptedPlatform::motion(15, 10)}, 1, 1},
      {"24 pixels down", "", {ScriptedPlatform::motion(5, 12)}, 2, 1},
      {"8 pixels down", "", {ScriptedPlatform::motion(5, 11)}, 1, 1},
      {"each push moves by one",
       "",
       {ScriptedPlatform::motion(16, 10), ScriptedPlatform::motion(31, 10)},
       1,
       3},
      {"the same report again is no push", "", {ScriptedPlatform::motion(16, 10), ScriptedPlatform::motion(16, 10)},
       1, 2},
      {"84 pixels left", kRight, {ScriptedPlatform::motion(10, 10)}, 1, 1},
      {"40 pixels up", kDown, {ScriptedPlatform::motion(5, 9)}, 1, 1},
      {"up from the first row", "", {ScriptedPlatform::motion(5, 1)}, 1, 1},
      {"right from column 5", kRight + kRight + kRight + kRight, {ScriptedPlatform::motion(80, 10)}, 1, 5},
      {"right and down at once", "", {ScriptedPlatform::motion(16, 12)}, 2, 2},
      {"past the last entry", kDown + kDown + kRight, {ScriptedPlatform::motion(40, 21)}, 3, 2},
  };
  for (const Case& c : cases) expectHighlightAfter(false, c.keys, c.moves, c.row, c.column, c.what);
}

TEST(ChooserMouse, LeftClickTakesTheHighlightedCollection) {
  struct Case {
    std::vector<std::string> steps;
    const char* taken;
  };
  const Case cases[] = {
      {{ScriptedPlatform::press(5, 10)}, "C01.VEX"},
      {{ScriptedPlatform::click(5, 10)}, "C01.VEX"},  // press and release in one go
      {{ScriptedPlatform::motion(16, 10), ScriptedPlatform::press(16, 10)}, "C02.VEX"},
      {{ScriptedPlatform::motion(16, 10), ScriptedPlatform::click(16, 10)}, "C02.VEX"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    twelveCollections(r);
    r.whenInTurn(kBanner, c.steps);
    EXPECT_EQ(r.run("/L350 /M"), 0) << c.taken;
    EXPECT_EQ(r.readFile("VEX.DAT"), r.readFile(c.taken)) << c.taken;
  }
}

TEST(ChooserMouse, RightButton) {
  // A short press quits.
  {
    ChooserRun r;
    r.config({"1 ONE いち", "2 TWO に"});
    r.collection("ONE/A.VEX");
    r.makeDirectory("TWO");
    r.when(kBanner, ScriptedPlatform::click(30, 15, 2));
    EXPECT_EQ(r.run("/L350 /M"), 0);
    EXPECT_EQ(r.screenText().find("ジャンルを選んで！"), std::string::npos);
    EXPECT_FALSE(r.exists("VEX.DAT"));
  }
  // Held for 1.5 s it opens the genre menu; the menu waits for the release.
  {
    ChooserRun r;
    r.config({"1 ONE いち", "2 TWO に"});
    r.collection("ONE/A.VEX");
    r.makeDirectory("TWO");
    r.when(kBanner, ScriptedPlatform::press(30, 15, 2))
        .when("ジャンルを選んで！", ScriptedPlatform::release(30, 15, 2))
        .when("", kEsc)
        .when(kBanner, kEsc);
    EXPECT_EQ(r.run("/L350 /M"), 0);
    EXPECT_TRUE(r.platform.scriptDone());
    EXPECT_GT(r.platform.now, 1300000);
    EXPECT_EQ(menuCursor(r.screenAtStep(2)), 1);
  }
  // With one genre a long press draws the screen again.
  {
    ChooserRun r;
    r.collection("A.VEX");
    r.when(kBanner, ScriptedPlatform::press(30, 15, 2))
        .when(kBanner, ScriptedPlatform::release(30, 15, 2))
        .when("", kEsc);
    EXPECT_EQ(r.run("/L350 /M"), 0);
    EXPECT_TRUE(r.platform.scriptDone());
  }
}

TEST(ChooserMouse, GenreMenu) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // in the menu, each delivered on its own
    std::vector<int> cursor;         // the menu's cursor after each of them but the last
    std::string listed;              // the collection listed afterwards
  };
  // The cursor starts on genre 1 (row 10); the pointer is placed at pixel 160.
  const Case cases[] = {
      {"down, down, past the last, choose",
       {ScriptedPlatform::motion(60, 12), ScriptedPlatform::motion(60, 14), ScriptedPlatform::motion(60, 20),
        ScriptedPlatform::click(60, 12)},
       {2, 3, 3},
       "C"},
      {"up from the first, then back down and choose",
       {ScriptedPlatform::motion(60, 1), ScriptedPlatform::motion(60, 12), ScriptedPlatform::click(60, 11)},
       {1, 2},
       "B"},
      {"a right click cancels", {ScriptedPlatform::motion(60, 12), ScriptedPlatform::click(60, 12, 2)}, {2}, "A"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    threeGenres(r, "に");
    r.when(kBanner, kF5).whenInTurn("ジャンルを選んで！", c.steps);
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run("/L350 /M"), 0) << c.what;
    EXPECT_TRUE(r.platform.scriptDone()) << c.what;
    for (std::size_t i = 0; i < c.cursor.size(); ++i)
      EXPECT_EQ(menuCursor(r.screenAtStep(i + 2)), c.cursor[i]) << c.what << " step " << i;
    EXPECT_EQ(r.screenAtStep(r.platform.deliveredAt.size() - 1).row(10, 5, 8), c.listed) << c.what;
  }
}

// Where the reports give the real pointer (a terminal's), the highlight goes
// to the name under it and stays where no name is.
TEST(ChooserPointer, HighlightFollowsThePointerOntoNames) {
  struct Case {
    const char* what;
    std::vector<std::string> moves;
    int row, column;
  };
  // "C01.VEX" .. "C12.VEX" list as C01 .. C12: three cells from columns 5, 20, 35, 50, 65.
  const Case cases[] = {
      {"onto the third name", {ScriptedPlatform::motion(37, 10)}, 1, 3},
      {"its last cell", {ScriptedPlatform::motion(22, 11)}, 2, 2},
      {"far down and back", {ScriptedPlatform::motion(5, 12), ScriptedPlatform::motion(65, 10)}, 1, 5},
      {"right of a name: stays", {ScriptedPlatform::motion(20, 10), ScriptedPlatform::motion(23, 10)}, 1, 2},
      {"a row without names: stays", {ScriptedPlatform::motion(50, 11), ScriptedPlatform::motion(50, 12)}, 2, 4},
      {"where the page has no entry: stays", {ScriptedPlatform::motion(20, 12), ScriptedPlatform::motion(50, 12)}, 3, 2},
      {"off the screen", {ScriptedPlatform::motion(35, 11), ScriptedPlatform::motion(5000, 5000)}, 2, 3},
  };
  for (const Case& c : cases) expectHighlightAfter(true, "", c.moves, c.row, c.column, c.what);
}

// A click with no movement before it takes the name under it; a click where
// no name is takes the highlighted one.
TEST(ChooserPointer, ClickTakesTheNameUnderIt) {
  struct Case {
    std::vector<std::string> steps;
    const char* taken;
  };
  const Case cases[] = {
      {{ScriptedPlatform::click(21, 10)}, "C02.VEX"},
      {{ScriptedPlatform::click(66, 11)}, "C10.VEX"},
      {{ScriptedPlatform::click(5, 12)}, "C11.VEX"},
      {{ScriptedPlatform::press(21, 12)}, "C12.VEX"},
      {{ScriptedPlatform::click(37, 12)}, "C01.VEX"},  // no entry there
      {{ScriptedPlatform::motion(50, 11), ScriptedPlatform::click(40, 18)}, "C09.VEX"},
      {{ScriptedPlatform::click(30, 3)}, "C01.VEX"},
      {{kRight, ScriptedPlatform::click(79, 25)}, "C02.VEX"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    r.platform.pointerReal = true;
    twelveCollections(r);
    r.whenInTurn(kBanner, c.steps);
    EXPECT_EQ(r.run("/L350 /M"), 0) << c.taken;
    EXPECT_EQ(r.readFile("VEX.DAT"), r.readFile(c.taken)) << c.taken;
  }
}

TEST(ChooserPointer, GenreMenuTakesTheGenreUnderThePointer) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    std::string listed;
  };
  // Genre g is named on row g + 9 from column 56.
  const Case cases[] = {
      {"a click on the third", {ScriptedPlatform::click(57, 12)}, "C"},
      {"a click on the second", {ScriptedPlatform::click(59, 11)}, "B"},
      {"onto the third, then a click beside the names", {ScriptedPlatform::motion(56, 12), ScriptedPlatform::click(75, 5)}, "C"},
      {"a click beside the names keeps the first", {ScriptedPlatform::click(40, 11)}, "A"},
  };
  for (const Case& c : cases) {
    ChooserRun r;
    r.platform.pointerReal = true;
    threeGenres(r, "にばんめ");
    r.when(kBanner, kF5).whenInTurn("ジャンルを選んで！", c.steps);
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run("/L350 /M"), 0) << c.what;
    EXPECT_TRUE(r.platform.scriptDone()) << c.what;
    EXPECT_EQ(r.screenAtStep(r.platform.deliveredAt.size() - 1).row(10, 5, 8), c.listed) << c.what;
  }
}

TEST(ChooserMouse, StrayReportsDoNoHarm) {
  ChooserRun r;
  twelveCollections(r);
  std::string noise = ScriptedPlatform::motion(5000, 5000) + ScriptedPlatform::press(0, 0, 1) +
                      ScriptedPlatform::release(0, 0, 1) + ScriptedPlatform::press(3, 3, 64) +
                      ScriptedPlatform::press(3, 3, 1) + ScriptedPlatform::press(3, 3, 0) +
                      ScriptedPlatform::release(3, 3, 3) + "\x1b[<0;9;9" + "\x1b[<;;M";
  r.when(kBanner, noise).when("", kEsc);
  EXPECT_EQ(r.run("/L350 /M"), 0);
}

}  // namespace
}  // namespace kesimo::testing
