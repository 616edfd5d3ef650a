// The collection chooser VEXC: it owns the state of the whole run, partly in
// small types of its own (dos/options.h and dos/pauses.h as the game has
// them, chooser/genre_list.h the genres, chooser/name_page.h the page of
// names, chooser/selection.h the highlight), and its operations; each
// group of them is in its own source:
//   chooser/chooser_main.cpp  start-up, options, message box, VEX.CFG
//   chooser/listing.cpp       the directory scan, the page of names, the screen
//   chooser/choosing.cpp      the selection, taking a collection, the genre menu
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "chooser/genre_list.h"
#include "chooser/name_page.h"
#include "chooser/selection.h"
#include "collection/genre_config.h"
#include "dos/console.h"
#include "dos/options.h"
#include "dos/pauses.h"

namespace kesimo {

// How the player left the list of collections.
enum class ListChoice : std::uint8_t {
  None,         // Esc or a short right press: the chooser ends
  Collection,   // a collection was taken (copied to VEX.DAT, or its failure shown)
  GenreChange,  // "5" (F5) or a long right press: the genre menu
};

class Chooser {
 public:
  explicit Chooser(Console& console);

  // The whole run (chooser/chooser_main.cpp).
  void chooserMain();
  // Reads VEX.CFG into the genre list.
  void loadGenres();
  // The screen cell of a place on the page of names.
  static int cellRow(int listRow);
  static int cellColumn(int listColumn);

  // The state of the whole run.
  Pauses& pauses() { return pauses_; }
  const GenreList& genres() const { return genres_; }
  bool usesMouse() const { return mouseMode_ != MouseMode::Off; }
  // The file the last collection taken was copied from; empty when none was.
  std::string_view chosenPath() const { return chosenPath_; }

 private:
  // ---- start-up, timing, messages and VEX.CFG (chooser/chooser_main.cpp)
  void parseChooserOptions();
  void flushKeys();
  void waitButtonsUp();
  void showMessage(int n);
  // reason: why, on the row below the text (Files::fileErrorReason).
  void showMessageText(std::string_view text, std::string_view reason = {});
  // Whether a genre's directory is accepted (a plain name gets its "\").
  bool checkGenreDirectory(FixedText<80>& path);
  bool checkGenrePath(const FixedText<80>& path);

  // ---- the list of collections and the screen (chooser/listing.cpp)
  void scanCollections();
  void showPage();
  void clearListArea();
  void nextPage();
  void drawChooserScreen();
  void drawGenreBox();
  std::string_view listCellText();

  // ---- choosing a collection and a genre (chooser/choosing.cpp)
  ListChoice chooseCollection();
  void selectFirst();
  void moveSelection(int delta);
  void placePointer(std::int32_t y, std::int32_t x);
  void showHighlighted();
  void showPlain();
  void takeCollection();
  void showWaitMessage();
  void collectionExtension();
  bool genreMenu();
  void moveGenreCursor(int delta);
  bool pointerIsReal();
  bool pointerCell(int& row, int& column) const;
  bool pointToCollection();
  bool pointToGenre();

  Console& console;
  Terminal& term;
  Input& in;
  Files& files;

  // Start-up and settings.
  std::int32_t cellUnitWidth = 16;
  std::int32_t cellUnitHeight = 16;
  TextFile configFile;

  NamePage page_;
  Selection selection_;
  Pauses pauses_;
  MouseMode mouseMode_ = MouseMode::Off;
  GenreList genres_;
  FixedText<80> chosenPath_;
  int exitCode_ = 0;  // 1 once a copy has failed
};

}  // namespace kesimo
