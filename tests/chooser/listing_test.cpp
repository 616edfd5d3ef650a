// The chooser's screen and its pages of collection names.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/chooser/chooser_fixture.h"

namespace kesimo::testing {
namespace {

std::string numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "C%02d", i);
  return name;
}

// The names shown on the page, entry 1 first, up to the first empty cell.
std::vector<std::string> pageNames(const ConsoleScreen& s) {
  std::vector<std::string> names;
  for (int r = 1; r <= 10; ++r) {
    for (int c = 1; c <= 5; ++c) {
      std::string name = s.row(cellRow(r), cellColumn(c), 12);
      if (name.empty()) return names;
      names.push_back(name);
    }
  }
  return names;
}

std::vector<std::string> range(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(numbered(i));
  return names;
}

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
  EXPECT_EQ(highlighted(s), std::make_pair(1, 1));
  EXPECT_EQ(s.row(21, 3, 76), "");
}

TEST(ChooserScreen, GenreBox) {
  for (bool mouse : {false, true}) {
    ChooserRun r;
    r.config({"1 ONE いち", "2 TWO にばんめ"});
    r.collection("ONE/A.VEX");
    r.makeDirectory("TWO");
    r.when(kBanner, kEsc);
    EXPECT_EQ(r.run(mouse ? "/L350 /M" : "/L350"), 0);
    ConsoleScreen s = r.screenAtStep(0);
    EXPECT_EQ(s.row(2, 54, 24), "|~~~~~~~~~~~~~~~~~~~~~~|");
    EXPECT_EQ(s.row(3, 54, 24), boxLine("いまの問題のジャンル"));
    EXPECT_EQ(s.row(4, 54, 24), boxLine("いち"));
    EXPECT_EQ(s.attribute(4, 56), "7");
    EXPECT_EQ(s.row(5, 54, 24), boxLine(mouse ? "変更→右ﾛﾝｸﾞｸﾘｯｸ,F5" : "変えるときは､［F5］"));
    EXPECT_EQ(s.row(6, 54, 24), "|______________________|");
    EXPECT_EQ(s.attribute(2, 54), "33");
  }
}

TEST_F(ChooserTest, FiftyCollectionsMakeOnePage) {
  for (int i = 50; i >= 1; --i) collection(numbered(i) + ".VEX");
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
  EXPECT_EQ(pageNames(screenAtStep(0)), (std::vector<std::string>{"A", "A", "b", "C", "D", "こくご", "さんすう"}));
}

TEST_F(ChooserTest, NoCollectionsEndsAfterTheMessage) {
  collection("A.TXT");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(messagesShown(), std::vector<int>{1});
  // The message stays for its pause before the chooser ends.
  EXPECT_GT(platform.now, 2500000);
  EXPECT_EQ(screenText().find(kBanner), std::string::npos);
  EXPECT_FALSE(exists("VEX.DAT"));
}

TEST_F(ChooserTest, NoCollectionsInAGenreOffersTheMenu) {
  config({"1 ONE いち", "2 TWO に"});
  makeDirectory("ONE");
  collection("TWO/B.VEX");
  when("ジャンルを選んで！", kDown).when("", kEnter).when(kBanner, kEnter);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(messagesShown(), std::vector<int>{1});
  ConsoleScreen menu = screenAtStep(0);
  EXPECT_EQ(menu.row(13, 19, 32), "       問題集がありません。");
  EXPECT_EQ(menu.row(10, 56, 20), "いち");
  ConsoleScreen list = screenAtStep(2);
  EXPECT_EQ(pageNames(list), std::vector<std::string>{"B"});
  EXPECT_EQ(list.row(4, 56, 20), "に");
  EXPECT_EQ(readFile("VEX.DAT"), readFile("TWO/B.VEX"));
}

}  // namespace
}  // namespace kesimo::testing
