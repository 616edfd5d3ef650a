// The collections of the current genre's directory, fifty names to a page,
// and the chooser's screen around them.
#include "chooser/chooser.h"
#include "collection/collection_names.h"
#include "versions.h"

#include <algorithm>
#include <cstddef>

namespace kesimo {

int Chooser::cellRow(int row) { return row + 9; }
int Chooser::cellColumn(int column) { return (column - 1) * 15 + 5; }

// The page of names of the current genre's directory.
void Chooser::scanCollections() { page_.scan(files, Files::joinText(genres_.currentPath(), collection::kCollectionPattern)); }

void Chooser::showPage() {
  term.moveCursor(21, 5);
  term.writeSpaces(34);
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      const FixedText<12>& name = page_.name(row, column);
      if (name.empty()) {
        if (page_.pageNumber() >= 2) {
          term.moveCursor(21, 5);
          term.writeColoured("＊＊［タブ］で １ページ目表示 ＊＊"_sj, Colour::Green);
        }
        return;
      }
      term.moveCursor(cellRow(row), cellColumn(column));
      term.writeText(name);
    }
  }
  if (page_.morePages()) {
    term.moveCursor(21, 5);
    term.writeColoured("＊＊［タブ］で 次ページ表示 ＊＊  "_sj, Colour::Green);
  }
}

void Chooser::clearListArea() {
  for (int row = 10; row <= 19; ++row) {
    term.moveCursor(row, 5);
    term.writeSpaces(72);
  }
}

// Tab: the next page, or page 1 again after the last one.
void Chooser::nextPage() {
  page_.turnPage();
  scanCollections();
  clearListArea();
  showPage();
  selectFirst();
}

void Chooser::drawChooserScreen() {
  term.clearScreen();
  const std::string bar(80, '%');
  term.moveCursor(1, 1);
  term.writeColoured(bar, Colour::Green);
  for (int row = 2; row <= 21; ++row) {
    term.moveCursor(row, 1);
    term.writeColoured("%%", Colour::Green);
    term.moveCursor(row, 79);
    term.writeColoured("%%", Colour::Green);
  }
  term.moveCursor(22, 1);
  term.writeColoured(bar, Colour::Green);
  term.moveCursor(3, 10);
  term.writeColoured(" :::::::::::::::::::::::::::::::::::::: ", Colour::BrightCyanBack);
  term.moveCursor(4, 10);
  term.writeColoured(" ::      問  題  集  を  選  ぶ      :: "_sj, Colour::BrightCyanBack);
  term.moveCursor(5, 10);
  term.writeColoured(" :::::::::::::::::::::::::::::::::::::: ", Colour::BrightCyanBack);
  term.moveCursor(7, 6);
  term.writeColoured("◆ カーソルを移動して、［実行(Enter)］を押して下さい。"_sj, Colour::BrightYellow);
  term.moveCursor(8, 5);
  term.writeColoured(std::string(72, '='), Colour::Green);
  if (genres_.count() >= 2) drawGenreBox();
  term.moveCursor(23, 5);
  term.writeColoured("★［終了(ESC)］... 終わり"_sj, Colour::Magenta);
  term.moveCursor(23, 56);
  term.writeColoured("VEXC  v" + std::string(kChooserVersion), Colour::Green);
}

// The box in the top right corner that names the genre being listed.
void Chooser::drawGenreBox() {
  term.moveCursor(2, 54);
  term.writeColoured("|~~~~~~~~~~~~~~~~~~~~~~|", Colour::Yellow);
  for (int row = 3; row <= 5; ++row) {
    term.moveCursor(row, 54);
    term.writeColoured("|                      |", Colour::Yellow);
  }
  term.moveCursor(6, 54);
  term.writeColoured("|______________________|", Colour::Yellow);
  term.moveCursor(3, 56);
  term.writeColoured("いまの問題のジャンル"_sj, Colour::Green);
  term.moveCursor(4, 56);
  term.writeReverse(genres_.name(genres_.current()));
  term.moveCursor(5, 56);
  if (usesMouse()) {
    term.writeColoured("変更→右ﾛﾝｸﾞｸﾘｯｸ,F5"_sj, Colour::Yellow);
  } else {
    term.writeColoured("変えるときは､［F5］"_sj, Colour::Yellow);
  }
}

// Places the cursor on the highlighted cell and gives its name, for the
// caller to write plain or highlighted.
std::string_view Chooser::listCellText() {
  term.moveCursor(cellRow(selection_.row()), cellColumn(selection_.column()));
  return page_.name(selection_.row(), selection_.column());
}

}  // namespace kesimo
