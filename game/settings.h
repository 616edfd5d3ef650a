// The settings of KESMO.CFG: the seven marks and seven messages that tell
// what a lane was worth, and the slot table from lane values to them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "collection/settings_reading.h"
#include "dos/files.h"
#include "text/text.h"

namespace kesimo {

class Settings {
 public:
  static constexpr int kSlots = settings::kSlots;
  using Mark = FixedText<settings::kMarkLimit>;
  using Message = FixedText<settings::kMessageLimit>;

  // Slots 1..7 belong to the lane values 0, 5, -3, -4, -5, -6, -7.
  static int slotFor(std::int32_t laneValue);
  static std::string_view defaultMark(int slot);     // slots 1..7
  static std::string_view defaultMessage(int slot);  // slots 1..7

  void setDefaultSettings();
  // Reads KESMO.CFG from the current directory, or writes it with the
  // defaults when it is missing.
  void loadSettings(Files& files);

  // Slots 1..7; anything else is an empty text.
  const Mark& mark(int slot) const { return marks_[valid(slot) ? slot : 0]; }
  const Message& message(int slot) const { return messages_[valid(slot) ? slot : 0]; }
  // A text too long for the slot is not stored.
  bool setMark(int slot, std::string_view text) { return valid(slot) && marks_[slot].store(text); }

 private:
  static bool valid(int slot) { return slot >= 1 && slot <= kSlots; }

  std::array<Mark, kSlots + 1> marks_{};        // 1..7
  std::array<Message, kSlots + 1> messages_{};  // 1..7
  TextFile settingsFile_;
};

}  // namespace kesimo
