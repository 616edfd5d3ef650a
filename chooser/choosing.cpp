// Choosing a collection with the keys or the mouse, copying it to VEX.DAT,
// and the genre menu.
#include "chooser/chooser.h"

#include "text/dos_names.h"

namespace kesimo {
namespace {
// Four decoration characters of the console, each an ESC followed by its code.
constexpr std::string_view kDecoration = "\x1b\x88\x1b\x8a\x1b\x8c\x1b\x8e";
}  // namespace

void Chooser::showHighlighted() {
  std::string_view name = listCellText();
  term.writeColoured(name, Colour::BrightCyanBack);
}

void Chooser::showPlain() {
  std::string_view name = listCellText();
  term.writeText(name);
}

void Chooser::selectFirst() {
  placePointer(cellUnitHeight * 10, (cellUnitWidth / 2) * 5);
  selection_.selectEntry(1);
  showHighlighted();
}

// The entries of a page form one sequence, row after row; a move that would
// leave it does nothing.
void Chooser::moveSelection(int delta) {
  int n = selection_.entry() + delta;
  if (n < 1 || n > page_.entryCount()) return;
  showPlain();
  selection_.selectEntry(n);
  placePointer(16 * cellRow(selection_.row()), 8 * cellColumn(selection_.column()));
  showHighlighted();
}

ListChoice Chooser::chooseCollection() {
  while (true) {
    selectFirst();
    if (!in.keyAvailable()) break;
    // Keys typed before the page was shown are not meant for it.
    flushKeys();
    pauses_.pauseHalf();
  }
  if (usesMouse()) waitButtonsUp();
  while (true) {
    if (in.keyAvailable()) {
      in.translateKey();
      KeyCode key = in.lastKey();
      if (key == '5') return ListChoice::GenreChange;
      switch (key) {
        case keys::Esc: return ListChoice::None;
        case keys::Right: case keys::AltRight: moveSelection(1); break;
        case keys::Left: case keys::AltLeft: moveSelection(-1); break;
        case keys::Up: case keys::AltUp: moveSelection(-kGridColumns); break;
        case keys::Down: case keys::AltDown: moveSelection(kGridColumns); break;
        case keys::Tab:
          nextPage();
          moveSelection(0);
          break;
        case keys::Enter:
          takeCollection();
          return ListChoice::Collection;
        default: break;
      }
      continue;
    }
    if (!usesMouse()) continue;
    if (in.mouseRightDown()) {
      // Held for about 1.5 s it asks for the genre menu; a short press quits.
      return pauses_.longRightPress() ? ListChoice::GenreChange : ListChoice::None;
    }
    if (pointerIsReal()) {
      // The highlight follows the pointer onto the name under it; a click
      // on a name takes that name, a click elsewhere the highlighted one.
      pointToCollection();
      if (in.mouseLeftDown()) {
        pointToCollection();
        takeCollection();
        return ListChoice::Collection;
      }
      continue;
    }
    // The mouse works like a joystick: a push far enough from the point where
    // the pointer was last placed moves the highlight by one.
    const std::int32_t x = in.mouseX();
    const std::int32_t y = in.mouseY();
    std::int32_t dx = x - selection_.referenceX();
    if (dx >= cellUnitWidth * 5 || dx <= -cellUnitWidth * 5) {
      if (dx >= 0) {
        // No wrap to the next row from the last column by mouse.
        if (selection_.referenceX() <= (cellUnitWidth / 2) * 50) moveSelection(1);
      } else {
        moveSelection(-1);
      }
    }
    std::int32_t dy = y - selection_.referenceY();
    if (dy >= cellUnitHeight || dy <= -cellUnitHeight) moveSelection(dy >= 0 ? kGridColumns : -kGridColumns);
    if (in.mouseLeftDown()) {
      takeCollection();
      return ListChoice::Collection;
    }
  }
}

void Chooser::showWaitMessage() {
  term.moveCursor(23, 5);
  term.writeSpaces(45);
  term.writeColoured(kDecoration, Colour::Yellow);
  std::string text(" ちょっと、待って.. "_sj);
  text += kDecoration;
  term.writeColoured(text, Colour::YellowBack);
}

// The file behind a listed name: its .VEX file when there is one, else its
// .VET file. Where the cell's own file is the one taken, its extension is
// spelled as that file spells it, so that of names differing only in case
// (ABC.VEX, Abc.Vex, abc.vex) each cell takes its own file.
void Chooser::collectionExtension() {
  std::string_view own = page_.extension(selection_.row(), selection_.column());
  auto spelled = [own](std::string_view extension) {
    return "." + std::string(dos::foldCase(own) == extension ? own : extension);
  };
  std::string name(chosenPath_.view());
  if (files.fileExists(name + spelled("VEX"))) {
    chosenPath_.append(spelled("VEX"));
  } else {
    chosenPath_.append(spelled("VET"));
  }
}

// Copies the highlighted collection to VEX.DAT in the current directory. A
// copy that fails leaves VEX.DAT as it was; its message is shown as the
// other messages are, and the program ends with exit code 1.
void Chooser::takeCollection() {
  showWaitMessage();
  chosenPath_.store(Files::joinText(genres_.currentPath(), page_.name(selection_.row(), selection_.column())));
  collectionExtension();
  files.copyFile(chosenPath_, "VEX.DAT");
  if (!files.fileErrorText().empty()) {
    showMessageText(files.fileErrorText(), files.fileErrorReason());
    pauses_.messagePause();
    exitCode_ = 1;
  }
}

bool Chooser::genreMenu() {
  if (genres_.count() < 2) return false;
  if (selection_.onName()) showPlain();
  term.moveCursor(7, 54);
  term.writeColoured("|~~~~~~~~~~~~~~~~~~~~~~|", Colour::BrightYellow);
  term.moveCursor(8, 54);
  term.writeColoured("|                      |", Colour::BrightYellow);
  term.moveCursor(9, 54);
  term.writeColoured("|======================|", Colour::BrightYellow);
  term.moveCursor(8, 57);
  term.writeColoured("ジャンルを選んで！"_sj, Colour::BrightGreen);
  for (int g = 1; g <= genres_.count(); ++g) {
    term.moveCursor(g + 9, 54);
    term.writeColoured("|                      |", Colour::BrightYellow);
    term.moveCursor(g + 10, 54);
    term.writeColoured("|______________________|", Colour::BrightYellow);
  }
  for (int g = 1; g <= genres_.count(); ++g) {
    term.moveCursor(g + 9, 56);
    term.writeText(genres_.name(g));
  }
  if (usesMouse()) waitButtonsUp();
  selection_.setGenre(genres_.current());
  placePointer(16 * (genres_.current() + 9), cellUnitWidth * 28);
  moveGenreCursor(0);
  while (true) {
    if (in.keyAvailable()) {
      in.translateKey();
      switch (in.lastKey()) {
        case keys::Esc: return false;
        case keys::Up: case keys::AltUp: moveGenreCursor(-1); break;
        case keys::Down: case keys::AltDown: moveGenreCursor(1); break;
        case keys::Enter: genres_.choose(selection_.genre()); return true;
        default: break;
      }
      continue;
    }
    if (!usesMouse()) continue;
    if (in.mouseRightDown()) return false;
    if (pointerIsReal()) {
      pointToGenre();
      if (in.mouseLeftDown()) {
        pointToGenre();
        genres_.choose(selection_.genre());
        return true;
      }
      continue;
    }
    std::int32_t dy = in.mouseY() - selection_.referenceY();
    if (dy >= 16 || dy <= -16) moveGenreCursor(dy >= 0 ? 1 : -1);
    if (in.mouseLeftDown()) {
      genres_.choose(selection_.genre());
      return true;
    }
  }
}

void Chooser::moveGenreCursor(int delta) {
  term.moveCursor(selection_.genre() + 9, 56);
  term.writeText(genres_.name(selection_.genre()));
  selection_.moveGenre(delta, genres_.count());
  placePointer(16 * (selection_.genre() + 9), selection_.referenceX());
  term.moveCursor(selection_.genre() + 9, 56);
  term.writeColoured(genres_.name(selection_.genre()), Colour::BrightCyanBack);
  flushKeys();
}

// The pointer's new reference point; the pointer itself is put there when
// the mouse is in use.
void Chooser::placePointer(std::int32_t y, std::int32_t x) {
  selection_.placeReference(y, x);
  if (usesMouse()) in.mouseSetPosition(y, x);
}

// Whether the mouse reports give the player's real pointer (a terminal's),
// which the program cannot place: then what is under it is pointed at, where
// otherwise pushes away from the placed pointer move the highlight.
bool Chooser::pointerIsReal() { return term.platform().pointerPositionIsReal(); }

// The screen cell (1-based) of the pointer as the last report gave it; false
// when it is off the screen.
bool Chooser::pointerCell(int& row, int& column) const {
  column = (in.mouseX() + cellUnitWidth / 4) / (cellUnitWidth / 2);
  row = (in.mouseY() + cellUnitHeight / 2) / cellUnitHeight;
  return row >= 1 && row <= 25 && column >= 1 && column <= 80;
}

// Highlights the listed name whose cells are under the pointer; true when
// the pointer is on one.
bool Chooser::pointToCollection() {
  int row = 0, column = 0;
  if (!pointerCell(row, column)) return false;
  for (int r = 1; r <= kGridRows; ++r) {
    if (cellRow(r) != row) continue;
    for (int c = 1; c <= kGridColumns; ++c) {
      int n = (r - 1) * kGridColumns + c;
      if (n > page_.entryCount()) return false;
      int first = cellColumn(c);
      int width = static_cast<int>(sjis::columns(page_.name(r, c).view()));
      if (column < first || column >= first + width) continue;
      int current = selection_.entry();
      if (n != current) moveSelection(n - current);
      return true;
    }
  }
  return false;
}

// The same in the genre menu: the cursor goes to the genre name under the
// pointer.
bool Chooser::pointToGenre() {
  int row = 0, column = 0;
  if (!pointerCell(row, column)) return false;
  int g = row - 9;
  if (g < 1 || g > genres_.count()) return false;
  int width = static_cast<int>(sjis::columns(genres_.name(g).view()));
  if (column < 56 || column >= 56 + width) return false;
  if (g != selection_.genre()) moveGenreCursor(g - selection_.genre());
  return true;
}

}  // namespace kesimo
