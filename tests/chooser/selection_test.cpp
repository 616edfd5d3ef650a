// The chooser's selection keeps its places on the page and in the genre menu.
#include <gtest/gtest.h>

#include "chooser/selection.h"

namespace kesimo {
namespace {

TEST(Selection, EntriesAreRowAfterRowAndStayOnThePage) {
  struct Case {
    int entry;
    bool taken;
    int row, column;
  };
  // One Selection runs through these rows in order. Entry 6 opens row 2 because a row holds five
  // columns: (2 - 1) * 5 + 1 = 6. The refused 0 and 51 expect row 10, column 5, the place entry 50
  // left, so a refusal must change nothing.
  const Case cases[] = {
      {1, true, 1, 1}, {5, true, 1, 5}, {6, true, 2, 1}, {50, true, 10, 5}, {0, false, 10, 5}, {51, false, 10, 5},
  };
  Selection s;
  EXPECT_FALSE(s.onName());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(s.selectEntry(c.entry), c.taken);
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.column(), c.column);
    EXPECT_EQ(s.entry(), (c.row - 1) * kGridColumns + c.column);
    EXPECT_TRUE(s.onName());
  }
  s.clearName();
  EXPECT_FALSE(s.onName());
}

TEST(Selection, TheGenreCursorStaysAmongTheGenres) {
  Selection s;
  EXPECT_EQ(s.genre(), 1);
  s.moveGenre(-1, 3);
  EXPECT_EQ(s.genre(), 1);
  // With three genres, 1 + 2 lands exactly on the last; the further step is held there.
  s.moveGenre(2, 3);
  EXPECT_EQ(s.genre(), 3);
  s.moveGenre(1, 3);
  EXPECT_EQ(s.genre(), 3);
  s.setGenre(2);
  s.placeReference(176, 448);
  EXPECT_EQ(s.genre(), 2);
  EXPECT_EQ(s.referenceY(), 176);
  EXPECT_EQ(s.referenceX(), 448);
}

}  // namespace
}  // namespace kesimo
