// The chooser's main sequence, its options, pauses and message box, and the
// genres read from VEX.CFG.
#include "chooser/chooser.h"
#include "dos/delay_memory.h"

namespace kesimo {

void Chooser::chooserMain() {
  parseChooserOptions();
  if (pauses_.delayCalibration() == 0) {
    pauses_.setDelayCalibration(rememberedCalibration(term, [this] {
      pauses_.calibrateDelay();
      return pauses_.delayCalibration();
    }));
  }
  term.clearScreen();
  genres_.chooseFirst();
  loadGenres();
  selection_.clearName();
  while (true) {
    chosenPath_.clear();
    page_.firstPage();
    scanCollections();
    if (page_.entryCount() > 0) {
      drawChooserScreen();
      showPage();
      if (chooseCollection() == ListChoice::GenreChange) {
        genreMenu();
        continue;
      }
      break;
    }
    showMessage(1);
    if (genres_.path(2).empty()) pauses_.messagePause();
    if (!genreMenu()) break;
  }
  term.clearScreen();
  term.exitProgram(exitCode_);
}

void Chooser::parseChooserOptions() {
  ProgramOptions options = ProgramOptions::parse(term.takeCommandTail(), kChooserOptionLetters);
  term.setBackgroundColours(options.backgroundColours());
  cellUnitWidth = 16;
  cellUnitHeight = 16;
  if (options.delayCalibration() > 0) pauses_.setDelayCalibration(options.delayCalibration());
  if (options.mouseMode() != MouseMode::Off) {
    in.mouseInit();
    mouseMode_ = MouseMode::Full;
  }
}

void Chooser::flushKeys() {
  while (in.keyAvailable()) {
  }
}

void Chooser::waitButtonsUp() {
  while (in.mouseLeftDown() || in.mouseRightDown()) {
  }
}

// The message box: a beep, a blank box over the middle of the screen and the
// text in it, with the reason (when there is one) on the row below. It stays
// until the next screen or message replaces it.
void Chooser::showMessageText(std::string_view text, std::string_view reason) {
  term.beep();
  for (int row = 11; row <= 15; ++row) {
    term.moveCursor(row, 16);
    term.writeSpaces(38);
  }
  term.moveCursor(13, 19);
  term.writeText(text);
  if (reason.empty()) return;
  term.moveCursor(14, 19);
  term.writeText(reason);
}

void Chooser::showMessage(int n) {
  switch (n) {
    case 1: showMessageText("       問題集がありません。     "_sj); break;
    case 2: showMessageText("  指定ディレクトリがありません。"_sj); break;
    default: showMessageText("  ディレクトリの指定が異常です。"_sj); break;
  }
}

// VEX.CFG (collection/genre_config.h): each genre line's directory is
// checked, and a line whose directory fails leaves its slot to the next. A
// name is shown in the genre box, so it is made displayable like the
// question texts. A VEX.CFG that is there but cannot be read (also a
// folder, a named pipe or a device of that name, which are opened without
// waiting and refused) is named in the message box, with the reason below.
void Chooser::loadGenres() {
  if (!files.fileExists("VEX.CFG") && !files.nameTaken("VEX.CFG")) return;
  files.openForReading(configFile, "VEX.CFG", 1024);
  if (!files.fileErrorText().empty()) {
    const std::string_view reason = files.fileErrorReason();
    showMessageText(" 設定ﾌｧｲﾙ\"VEX.CFG\"が読めません。"_sj, reason.empty() ? files.fileErrorText().view() : reason);
    pauses_.messagePause();
    return;
  }
  std::vector<collection::GenreLine> genres =
      collection::readGenreLines([&] { return files.readTextLine(configFile); });
  for (const collection::GenreLine& genre : genres) {
    FixedText<80> path;
    FixedText<20> name;
    path.store(genre.path);
    std::string shown = genre.name;
    sjis::makeDisplayable(shown);
    name.store(shown);
    if (name.empty()) {
      name.store("< ");
      name.append(path);
      name.append(" >");
      shown = name.str();
      sjis::makeDisplayable(shown);
      name.store(shown);
    }
    const bool accepted = files.fileNameValid(path) ? checkGenreDirectory(path) : checkGenrePath(path);
    if (accepted && !path.empty()) genres_.add(path, name);
  }
  genres_.chooseFirst();
  files.closeFile(configFile);
}

// A directory written as a plain name: it must exist as a directory, and it
// gets the "\" that makes it a prefix for the names in it.
bool Chooser::checkGenreDirectory(FixedText<80>& path) {
  files.setSearchAttribute(0x10);
  bool found = files.findFirst(path);
  while (found) {
    if (files.isDirectory()) {
      path.append("\\");
      files.setSearchAttribute(0);
      return true;
    }
    found = files.findNext();
  }
  showMessage(2);
  pauses_.messagePause();
  files.setSearchAttribute(0);
  return false;
}

// A directory ending in "\" or a bare drive: taken as written when it is well
// formed.
bool Chooser::checkGenrePath(const FixedText<80>& path) {
  if (Files::directoryPathValid(path)) return true;
  showMessage(3);
  pauses_.messagePause();
  return false;
}

}  // namespace kesimo
