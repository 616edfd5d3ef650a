// The question screen of one record for the page's collection editor, drawn
// by the game itself on a screen of its own. Apart from the editor's other
// functions (editor.cpp): the game's code may end a program with an
// exception, which this file is built to pass on.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "collection/collection_reading.h"
#include "collection/collection_tool.h"
#include "dos/console.h"
#include "dos/screen_model.h"
#include "dos/terminal.h"
#include "game/game.h"
#include "programs/browser/module_files.h"
#include "text/text.h"

namespace kesimo {
namespace {

// The four lines of a record (question, three choices) as the game holds
// them once loaded: each converted as the conversion does, a character
// without a Shift-JIS form shown as "〓" (the collection cannot be saved
// with it), then read through the game's own reading, which cuts a line to
// its limit.
std::array<std::string, 4> heldLines(std::string_view joinedUtf8) {
  std::array<std::string, 4> lines;
  collection::Reader reader;
  // Read as record 2, after an empty record 1: a question beginning with
  // the header mark is then a text line (the editor flags it in record 1).
  for (std::string_view line : {"", "", "", "", "0"}) reader.take(line, false);
  for (int k = 0; k < 4; ++k) {
    std::size_t end = joinedUtf8.find('\n');
    std::string_view line = joinedUtf8.substr(0, end);
    joinedUtf8 = end == std::string_view::npos ? std::string_view() : joinedUtf8.substr(end + 1);
    reader.take(collection::convertLine(line, "〓"_sj).bytes, false);
  }
  reader.take("1", false);
  const auto& texts = reader.reading().texts[1];
  for (int k = 0; k < 4; ++k) lines[static_cast<std::size_t>(k)] = texts[static_cast<std::size_t>(k)];
  return lines;
}
}  // namespace
}  // namespace kesimo

using namespace kesimo;

extern "C" {

// The question screen of one record, drawn by the game's own question
// screen on a screen of its own with the game's options (commandTail, as
// the page starts the game with): the four lines (question and choices,
// UTF-8) joined by LF. Returns the screen's 80 x 25 cells of four numbers
// each (code point, width, foreground, background), as kesimo_screen_cells.
EMSCRIPTEN_KEEPALIVE std::uint32_t* kesimo_preview_question(const unsigned char* linesUtf8, int length,
                                                             const char* commandTailUtf8) {
  static std::uint32_t cells[ScreenModel::kRows * ScreenModel::kColumns * 4];
  std::array<std::string, 4> lines = heldLines(web::bytesOf(linesUtf8, length));
  std::string commandTail;
  if (commandTailUtf8 == nullptr || !sjis::fromUtf8(commandTailUtf8, commandTail)) commandTail.clear();
  web::QuietPlatform platform;
  {
    Console console(platform, commandTail);
    Game game(console);
    game.parseOptions();
    game.pauses().setDelayCalibration(0);
    game.questions().setQuestion(1, lines[0], lines[1], lines[2], lines[3], 1);
    game.course().setStepNumber(1);
    game.showQuestion();
    console.terminal.flush();
  }
  web::fillCells(platform.screen(), cells);
  return cells;
}

}  // extern "C"
