// The chooser's screen and its pages of collection names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "collection/collection_tool.h"
#include "tests/chooser/chooser_fixture.h"

namespace kesimo::testing {
namespace {

// The number is padded to two digits, so the order by name is also the order by number: 7 gives
// C07, which sorts before C10, where a bare C7 would come after it.
std::string numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "C%02d", i);
  return name;
}

// The names shown on the page, entry 1 first, up to the first empty cell.
std::vector<std::string> pageNames(const ConsoleScreen& s) {
  std::vector<std::string> names;
  // Ten rows of five cells make the 50 names of a full page. Cells are read along a row before
  // going down, so entry 2 stands to the right of entry 1 and entry 6 starts the second row.
  for (int r = 1; r <= 10; ++r) {
    for (int c = 1; c <= 5; ++c) {
      std::string name = s.row(cellRow(r), cellColumn(c), 12);
      if (name.empty()) return names;
      names.push_back(name);
    }
  }
  return names;
}

// Both ends are included: range(51, 51) is the single name C51.
std::vector<std::string> range(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(numbered(i));
  return names;
}

// Both hints are looked for in row 21 from column 5. The first belongs to pages with another one
// after them, the second to a last page that is not full.
const std::string kNextHint = "＊＊［タブ］で 次ページ表示 ＊＊";
const std::string kFirstHint = "＊＊［タブ］で １ページ目表示 ＊＊";

TEST_F(ChooserTest, ScreenAroundTheList) {
  collection("A.VEX");
  when(kBanner, kEsc);
  EXPECT_EQ(run(), 0);
  ConsoleScreen s = screenAtStep(0);
  EXPECT_EQ(s.row(1), std::string(80, '%'));
  EXPECT_EQ(s.attribute(1, 1), "32");
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(s.row(row, 1, 2), "%%") << row;
    EXPECT_EQ(s.row(row, 79, 2), "%%") << row;
  }
  EXPECT_EQ(s.row(22), std::string(80, '%'));
  // Forty cells are asked for and 39 characters expected, because the text comes back without its
  // trailing blanks. The title between the two colon rows is 39 columns wide as well, its
  // full-width characters taking two each.
  EXPECT_EQ(s.row(3, 10, 40), " " + std::string(38, ':'));
  EXPECT_EQ(s.row(5, 10, 40), " " + std::string(38, ':'));
  EXPECT_EQ(s.row(4, 10, 40), " ::      問  題  集  を  選  ぶ      ::");
  EXPECT_EQ(s.attribute(4, 10), "1;46");
  EXPECT_EQ(s.row(7, 6, 60), "◆ カーソルを移動して、［実行(Enter)］を押して下さい。");
  EXPECT_EQ(s.attribute(7, 6), "1;33");
  EXPECT_EQ(s.row(8, 5, 72), std::string(72, '='));
  EXPECT_EQ(s.row(23, 1, 55), "    ★［終了(ESC)］... 終わり");
  EXPECT_EQ(s.row(23, 56), kBanner);
  EXPECT_EQ(s.attribute(23, 5), "35");
  EXPECT_EQ(s.attribute(23, 56), "32");
  // One genre or none: no genre box.
  EXPECT_EQ(s.row(3, 54, 24), "");
  // The name, highlighted as the first entry.
  EXPECT_EQ(s.row(10, 5, 8), "A");
  // The pair is row and column within the grid of names, counted from 1, not a screen position.
  EXPECT_EQ(highlighted(s), std::make_pair(1, 1));
  EXPECT_EQ(s.row(21, 3, 76), "");
}

TEST(ChooserScreen, GenreBox) {
  for (bool mouse : {false, true}) {
    ChooserRun r;
    r.config({"1 ONE いち", "2 TWO にばんめ"});
    // The first genre is the one opened at the start, so it needs a collection for the list to
    // appear at all. The second only has to exist as a directory to be accepted, which makes the
    // two genres that bring up the box.
    r.collection("ONE/A.VEX");
    r.makeDirectory("TWO");
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run(mouse ? "/L350 /M" : "/L350"), 0);
    ConsoleScreen s = r.screenAtStep(0);
    EXPECT_EQ(s.row(2, 54, 24), "|~~~~~~~~~~~~~~~~~~~~~~|");
    EXPECT_EQ(s.row(3, 54, 24), boxLine("いまの問題のジャンル"));
    EXPECT_EQ(s.row(4, 54, 24), boxLine("いち"));
    EXPECT_EQ(s.attribute(4, 56), "7");
    // Only this row depends on the mouse: with /M it also offers a long right click beside F5.
    EXPECT_EQ(s.row(5, 54, 24), boxLine(mouse ? "変更→右ﾛﾝｸﾞｸﾘｯｸ,F5" : "変えるときは､［F5］"));
    EXPECT_EQ(s.row(6, 54, 24), "|______________________|");
    EXPECT_EQ(s.attribute(2, 54), "33");
  }
}

TEST_F(ChooserTest, FiftyCollectionsMakeOnePage) {
  // The files are made from the last to the first, so a list in order of creation would fail the
  // comparison below.
  for (int i = 50; i >= 1; --i) collection(numbered(i) + ".VEX");
  // Fifty names fill the page exactly. Tab then has no other page to go to, and step 1 must show
  // the same names, no hint and the highlight on the first entry.
  when(kBanner, "\t").when("", kEsc);
  EXPECT_EQ(run(), 0);
  for (std::size_t step : {0u, 1u}) {
    ConsoleScreen s = screenAtStep(step);
    EXPECT_EQ(pageNames(s), range(1, 50)) << step;
    EXPECT_EQ(s.row(21, 3, 76), "") << step;
    EXPECT_EQ(highlighted(s), std::make_pair(1, 1)) << step;
  }
}

TEST_F(ChooserTest, FiftyOneCollectionsMakeTwoPages) {
  for (int i = 1; i <= 51; ++i) collection(numbered(i) + ".VEX");
  // Step 0 is page 1, step 1 is page 2 with its one name, step 2 is page 1 again, and step 3 is
  // page 1 after a move to the right.
  when(kBanner, "\t").when("", kRight + "\t").when("", kRight).when("", kEsc);
  EXPECT_EQ(run(), 0);
  ConsoleScreen first = screenAtStep(0);
  EXPECT_EQ(pageNames(first), range(1, 50));
  EXPECT_EQ(first.row(21, 5, 40), kNextHint);
  EXPECT_EQ(first.attribute(21, 5), "32");

  ConsoleScreen second = screenAtStep(1);
  EXPECT_EQ(pageNames(second), range(51, 51));
  EXPECT_EQ(second.row(21, 5, 40), kFirstHint);
  EXPECT_EQ(highlighted(second), std::make_pair(1, 1));
  // The page holds one entry: a move to the right leaves it where it is.
  ConsoleScreen again = screenAtStep(2);
  EXPECT_EQ(pageNames(again), range(1, 50));
  EXPECT_EQ(again.row(21, 5, 40), kNextHint);
  EXPECT_EQ(highlighted(again), std::make_pair(1, 1));
  EXPECT_EQ(highlighted(screenAtStep(3)), std::make_pair(1, 2));
}

// Every page of a folder of many names, reached by Tab one after the other,
// then page 1 again after the last.
TEST(ChooserScreen, EveryPageOfALargeFolderInTurn) {
  auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "N%03d", i);
    return std::string(text);
  };
  // The counts lie around the page limits: 100 and 150 fill their last page, 101 and 151 leave one
  // name on it, 149 is one short of full, and 333 leaves 33 names on page 7.
  for (int count : {100, 101, 149, 150, 151, 333}) {
    SCOPED_TRACE(count);
    ChooserRun r;
    for (int i = count; i >= 1; --i) r.collection(name(i) + ".VEX");
    // Rounds up to whole pages: 100 gives 149 / 50 = 2, 101 gives 150 / 50 = 3.
    int pages = (count + 49) / 50;
    r.when(kBanner, "\t");
    // With the Tab above, this makes one Tab for each page. The last one wraps round to page 1,
    // where Esc ends the run, so there are pages + 1 screens to look at.
    for (int p = 2; p <= pages; ++p) r.when("", "\t");
    r.when("", kEsc);
    EXPECT_EQ(r.run(), 0);
    for (int p = 1; p <= pages + 1; ++p) {
      SCOPED_TRACE(p);
      ConsoleScreen s = r.screenAtStep(static_cast<std::size_t>(p - 1));
      int page = p > pages ? 1 : p;
      std::vector<std::string> expected;
      for (int i = (page - 1) * 50 + 1; i <= std::min(count, page * 50); ++i) expected.push_back(name(i));
      EXPECT_EQ(pageNames(s), expected);
      // A last page that is exactly full shows no hint, although Tab still leads back to page 1.
      // With 100 names page 2 gives 2 * 50 == 100 and an empty row; with 101 names page 3 gives
      // 150 and the hint for the first page.
      EXPECT_EQ(s.row(21, 5, 40), page < pages ? kNextHint : page * 50 == count ? "" : kFirstHint);
      EXPECT_EQ(ChooserRun::highlighted(s), std::make_pair(1, 1));
    }
  }
}

TEST_F(ChooserTest, WhichFilesAreListed) {
  collection("A.VEX");
  collection("A.VET");
  collection("b.vex");
  collection("C.VEZ");
  collection("D.VE");
  collection("E.TXT");
  collection("F.V");
  collection("G");
  collection("TOOLONGNAME.VEX");
  collection("さんすう.VEX");
  collection("こくご.vet");
  makeDirectory("H.VEX");
  when(kBanner, kEsc);
  EXPECT_EQ(run(), 0);
  // Extensions match in either case, and VE with or without a third letter is enough, while V
  // alone is not. Both files named A appear, since the extension is not shown. The b between A and
  // C shows that case does not count in the order either.
  EXPECT_EQ(pageNames(screenAtStep(0)), (std::vector<std::string>{"A", "A", "b", "C", "D", "こくご", "さんすう"}));
}

// vexc --check on a genre folder checks what the list shows and names every
// file meant for a collection that the list leaves out, with the reason.
TEST_F(ChooserTest, CheckingTheFolderNamesWhatTheListLeavesOut) {
  // Twenty-five questions of five lines each are enough to pass the check. SHORT.VEX below holds
  // only the beginning of one, so it is reported, yet it still belongs to the list.
  std::string good;
  for (int q = 1; q <= 25; ++q) good += "Q\r\nA\r\nB\r\nC\r\n1\r\n";
  writeFile("DOUBUTSU.VEX", good);
  writeFile("さんすう.vet", good);
  writeFile("SHORT.VEX", "Q\r\nA\r\n");
  // Lengths are counted in Shift-JIS bytes, not in characters or UTF-8 bytes: the nine kana of the
  // multiplication name make 18.
  const std::pair<std::string, std::string> skipped[] = {
      {".hidden.VEX", "nothing stands before the dot"},
      {"ABC.VEXX", "an extension of 4 bytes, at most 3"},
      {"DIR.VEX", "a folder, not a file"},
      {"a.b.VEX", "it has more than one dot"},
      {"link.VEX", "a symbolic link that leads nowhere"},
      {"pipe.VEX", "not an ordinary file"},
      {"two words.VEX", "\" \" is not allowed in one"},
      {"かけざんれんしゅう.VEX", "18 bytes before the dot, at most 8 (4 full-width characters)"},
      {"𠮷.VEX", "a character of it has no Shift-JIS form"},
  };
  for (const auto& [name, reason] : skipped) {
    if (name == "DIR.VEX") {
      makeDirectory(name);
    } else if (name == "link.VEX") {
      ASSERT_EQ(symlink("nowhere.VEX", (dir / name).c_str()), 0);
    } else if (name == "pipe.VEX") {
      // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
      // test.
      ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
    } else {
      writeFile(name, good);
    }
  }
  writeFile("notes.txt", "not a collection");

  std::string folder = dir.string();
  std::string args[] = {"vexc", "--check", folder};
  // The pointers lead into the strings of args, which must therefore outlive the call. The closing
  // null is not counted in the 3 passed as argc.
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
  std::ostringstream out, err;
  bool handled = false;
  EXPECT_EQ(runCollectionTool(3, argv, handled, out, err), 1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(err.str(), "");
  std::string report = out.str();
  // The listed ones are checked, in the list's order.
  std::size_t first = report.find(folder + "/DOUBUTSU.VEX: ");
  // A missing line gives npos, the largest value, so the comparisons fail by themselves if the
  // first or second is absent. Only the third needs its own test against npos.
  std::size_t second = report.find(folder + "/SHORT.VEX:");
  std::size_t third = report.find(folder + "/さんすう.vet: ");
  EXPECT_TRUE(first < second && second < third && third != std::string::npos) << report;
  EXPECT_NE(report.find(folder + "/SHORT.VEX:1: 問題集の問題が足りません"), std::string::npos) << report;
  for (const auto& [name, reason] : skipped) {
    EXPECT_NE(report.find(folder + "/" + name + ": 選択画面に出ません。"), std::string::npos) << name << "\n" << report;
    // The folder, the dead link and the pipe are refused for what they are, so their reason stands
    // alone. The other six are refused for their names and carry the 8.3 prefix.
    EXPECT_NE(report.find("(the chooser skips it: " + std::string(name == "DIR.VEX" || name == "link.VEX" ||
                                                                       name == "pipe.VEX"
                                                                   ? ""
                                                                   : "not a DOS 8.3 name: ") +
                          reason + ")"),
              std::string::npos)
        << name << "\n" << report;
  }
  EXPECT_EQ(report.find("notes.txt"), std::string::npos) << report;
  // The three listed include SHORT.VEX in spite of its error, and the nine skipped are the entries
  // of the table; notes.txt counts in neither.
  EXPECT_NE(report.find(folder + ": 選択画面に出る問題集 3 個、出ないファイル 9 個 (the chooser lists 3 collections "
                                 "here and skips 9 files)"),
            std::string::npos)
      << report;

  // The list itself shows exactly the three.
  when(kBanner, kEsc);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(pageNames(screenAtStep(0)), (std::vector<std::string>{"DOUBUTSU", "SHORT", "さんすう"}));
}

TEST(ChooserScreen, CheckingAFolderPassesWhenTheListShowsAllOfItsCollections) {
  ChooserRun r;
  std::string good;
  for (int q = 1; q <= 25; ++q) good += "Q\r\nA\r\nB\r\nC\r\n1\r\n";
  std::ostringstream out, err;
  bool handled = false;
  // The folder is given with a trailing slash here, and the report must still join it to the file
  // name with a single one.
  std::string args[] = {"vexc", "--check", r.dir.string() + "/"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};
  // An empty folder has nothing to list, as the chooser's message says.
  EXPECT_EQ(runCollectionTool(3, argv, handled, out, err), 1);
  EXPECT_NE(out.str().find("the chooser lists 0 collections here and skips 0 files"), std::string::npos) << out.str();
  r.writeFile("ONE.VEX", good);
  r.writeFile("TWO.VET", good);
  // Without this the report on the empty folder would stay in front of the new one.
  out.str("");
  EXPECT_EQ(runCollectionTool(3, argv, handled, out, err), 0) << out.str();
  EXPECT_NE(out.str().find(r.dir.string() + "/ONE.VEX: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("the chooser lists 2 collections here and skips 0 files"), std::string::npos) << out.str();
}

TEST_F(ChooserTest, NoCollectionsEndsAfterTheMessage) {
  collection("A.TXT");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(messagesShown(), std::vector<int>{1});
  // The message stays for its pause before the chooser ends.
  EXPECT_GT(platform.now, 2500000);
  EXPECT_EQ(screenText().find(kBanner), std::string::npos);
  // VEX.DAT receives the chosen collection, so it must not appear when nothing could be chosen.
  EXPECT_FALSE(exists("VEX.DAT"));
}

TEST_F(ChooserTest, NoCollectionsInAGenreOffersTheMenu) {
  config({"1 ONE いち", "2 TWO に"});
  makeDirectory("ONE");
  collection("TWO/B.VEX");
  // Down moves from the empty first genre to the second, Enter opens it, and the last Enter takes
  // its only collection.
  when("ジャンルを選んで！", kDown).when("", kEnter).when(kBanner, kEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(messagesShown(), std::vector<int>{1});
  ConsoleScreen menu = screenAtStep(0);
  EXPECT_EQ(menu.row(13, 19, 32), "       問題集がありません。");
  EXPECT_EQ(menu.row(10, 56, 20), "いち");
  ConsoleScreen list = screenAtStep(2);
  EXPECT_EQ(pageNames(list), std::vector<std::string>{"B"});
  EXPECT_EQ(list.row(4, 56, 20), "に");
  // The choice arrives byte for byte in the starting directory, not in the genre's own.
  EXPECT_EQ(readFile("VEX.DAT"), readFile("TWO/B.VEX"));
}

}  // namespace
}  // namespace kesimo::testing
