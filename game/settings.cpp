// KESMO.CFG: the seven marks and seven messages, kept in a text file that a
// user can edit. Read once at start-up; written only when it is missing, and
// then in one piece, so that a full disk or a kill never leaves a partial
// file behind (the next start tries again). Marks and messages read from the
// file are made displayable, like the question texts.
#include <string>
#include <string_view>

#include "collection/settings_reading.h"
#include "game/game.h"

namespace kesimo {
namespace {

constexpr std::string_view kSettingsName = "KESMO.CFG";
constexpr std::size_t kSettingsBuffer = 1024;
using settings::kHeaderLines;
using settings::kSlots;
static_assert(decltype(Game::marks)::value_type::capacity() == settings::kMarkLimit);
static_assert(decltype(Game::messages)::value_type::capacity() == settings::kMessageLimit);

// The four lines that open the file and explain its layout.
std::string_view headerLine(int line) {
  switch (line) {
    case 1: return "◆ ＫＥＳＩＭＯ 設定ファイル"_sj;
    case 2: return "◆"_sj;
    case 3: return "◆ マークは全角一文字、メッセージは全角１５文字まで"_sj;
    case 4: return "◆ ５行目から本文 ↓"_sj;
  }
  return {};
}

}  // namespace

void Game::setDefaultSettings() {
  for (int slot = 1; slot <= kSlots; ++slot) marks[slot].store(defaultMark(slot));
  for (int slot = 1; slot <= kSlots; ++slot) messages[slot].store(defaultMessage(slot));
}

void Game::loadSettings() {
  if (files.fileExists(kSettingsName)) {
    files.openForReading(settingsFile, kSettingsName, kSettingsBuffer);
    if (!files.fileErrorText().empty() || !settingsFile.isOpen()) {
      // The file is there but cannot be read: play with the defaults.
      setDefaultSettings();
      return;
    }
    // A line too long for its slot is not stored; the slot keeps what it had.
    for (int line = 1; line <= settings::kLines; ++line) {
      const std::string text = files.readTextLine(settingsFile);
      const settings::LineRole role = settings::roleOfLine(line);
      if (role.kind == settings::LineRole::Kind::Mark) marks[role.slot].store(settings::slotText(text));
      if (role.kind == settings::LineRole::Kind::Message) messages[role.slot].store(settings::slotText(text));
    }
    files.closeFile(settingsFile);
    return;
  }

  setDefaultSettings();
  std::string text;
  auto addLine = [&](std::string_view line) {
    text += line;
    text += "\r\n";
  };
  for (int line = 1; line <= kHeaderLines; ++line) addLine(headerLine(line));
  for (int slot = 1; slot <= kSlots; ++slot) {
    addLine(marks[slot]);
    addLine(messages[slot]);
  }
  // A folder that cannot take the file (read-only, no such folder, a full
  // disk) only means the defaults are not saved; the game goes on with them.
  files.writeWholeFile(kSettingsName, text);
}

}  // namespace kesimo
