// KESMO.CFG: the seven marks and seven messages, kept in a text file that a
// user can edit. Read once at start-up; written only when it is missing, and
// then in one piece, so that a full disk or a kill never leaves a partial
// file behind (the next start tries again). Marks and messages read from the
// file are made displayable, like the question texts.
#include <string>
#include <string_view>

#include "game/settings.h"

namespace kesimo {
namespace {

constexpr std::string_view kSettingsName = "KESMO.CFG";
constexpr std::size_t kSettingsBuffer = 1024;
using settings::kHeaderLines;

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

int Settings::slotFor(std::int32_t laneValue) {
  if (laneValue == 0) return 1;
  if (laneValue > 0) return 2;
  // -3 to -7 have slots 3 to 7; any other loss takes the nearest of them.
  if (laneValue > -3) return 3;
  if (laneValue < -7) return 7;
  return static_cast<int>(-laneValue);
}

// Slots 1..7 belong to the lane values 0, 5, -3, -4, -5, -6, -7.
std::string_view Settings::defaultMark(int slot) {
  switch (slot) {
    case 1: return "↓"_sj;
    case 2: return "★"_sj;
    case 3: case 4: case 5: return "△"_sj;
    case 6: case 7: return "▲"_sj;
  }
  return {};
}

std::string_view Settings::defaultMessage(int slot) {
  switch (slot) {
    case 1: return " #### い じ ょ う な し ####"_sj;
    case 2: return "★★ ポイント・アップ 5 ★★"_sj;
    case 3: return "×× ポイント・ダウン-3 ××"_sj;
    case 4: return "×× ポイント・ダウン-4 ××"_sj;
    case 5: return "×× ポイント・ダウン-5 ××"_sj;
    case 6: return "×× ポイント・ダウン-6 ××"_sj;
    case 7: return "×× ポイント・ダウン-7 ××"_sj;
  }
  return {};
}

void Settings::setDefaultSettings() {
  for (int slot = 1; slot <= kSlots; ++slot) marks_[slot].store(defaultMark(slot));
  for (int slot = 1; slot <= kSlots; ++slot) messages_[slot].store(defaultMessage(slot));
}

void Settings::loadSettings(Files& files) {
  if (files.fileExists(kSettingsName)) {
    files.openForReading(settingsFile_, kSettingsName, kSettingsBuffer);
    if (!files.fileErrorText().empty() || !settingsFile_.isOpen()) {
      // The file is there but cannot be read: play with the defaults.
      setDefaultSettings();
      return;
    }
    // A line too long for its slot is not stored; the slot keeps what it had.
    for (int line = 1; line <= settings::kLines; ++line) {
      const std::string text = files.readTextLine(settingsFile_);
      const settings::LineRole role = settings::roleOfLine(line);
      if (role.kind == settings::LineRole::Kind::Mark) marks_[role.slot].store(settings::slotText(text));
      if (role.kind == settings::LineRole::Kind::Message) messages_[role.slot].store(settings::slotText(text));
    }
    files.closeFile(settingsFile_);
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
    addLine(marks_[slot]);
    addLine(messages_[slot]);
  }
  // A folder that cannot take the file (read-only, no such folder, a full
  // disk) only means the defaults are not saved; the game goes on with them.
  files.writeWholeFile(kSettingsName, text);
}

}  // namespace kesimo
