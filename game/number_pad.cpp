// The mouse number pad on row 23: the buttons "０" to "９", "←" and "ＯＫ"
// follow the pointer horizontally; a click (or Enter) presses the selected
// button. Digits, Backspace and the cursor keys work from the keyboard too.
// The digits entered so far stand on row 24. Where the pointer's position
// is real (a terminal's pointer, a finger on a touch screen), the pad takes
// the pointer only on its own rows 23 and 24: a click anywhere else on the
// screen does nothing.
#include <array>

#include "game/game.h"

namespace kesimo {
namespace {

constexpr int kDeleteButton = 10;
constexpr int kOkButton = 11;
constexpr int kMaxDigits = 6;
// The pointer stays on the pad's row; only its horizontal position counts.
constexpr int kPadPointerRow = 368;
constexpr int kPadFirstRow = 23;
constexpr int kPadLastRow = 24;

// Button k covers the pointer positions 128 + 32k to 159 + 32k; everything
// left of the pad belongs to "０", everything right of it to "ＯＫ".
std::int32_t buttonAt(std::int32_t x) {
  std::int32_t button = (x - 128) / 32;
  if (button <= 0) return 0;
  if (button >= kOkButton) return kOkButton;
  return button;
}

std::int32_t buttonColumn(std::int32_t button) { return 18 + 4 * button; }

// The value 0..9 of a digit key (half- or full-width), or -1.
int digitKey(KeyCode key) {
  DigitResult d = digitValue(key);
  return d.ok ? d.value : -1;
}

std::string_view padLabel(int k) {
  switch (k) {
    case 0: return "０"_sj;
    case 1: return "１"_sj;
    case 2: return "２"_sj;
    case 3: return "３"_sj;
    case 4: return "４"_sj;
    case 5: return "５"_sj;
    case 6: return "６"_sj;
    case 7: return "７"_sj;
    case 8: return "８"_sj;
    case 9: return "９"_sj;
    case kDeleteButton: return "←"_sj;
    case kOkButton: return "ＯＫ"_sj;
    default: return {};
  }
}

// What has been entered on the pad so far, and the button selected.
struct PadEntry {
  std::int32_t selection = 0;
  FixedText<80> text;
  std::int32_t digitCount = 0;
};

void padAddDigit(Terminal& term, PadEntry& pad) {
  if (pad.selection < 0 || pad.selection > 9) return;
  if (pad.text.append(padLabel(pad.selection))) ++pad.digitCount;
  term.moveCursor(24, 2);
  term.writeColoured(pad.text, Colour::BrightCyan);
}

void padDeleteDigit(Terminal& term, PadEntry& pad) {
  if (!pad.text.empty()) {
    pad.text.dropBack(2);
    --pad.digitCount;
  }
  term.moveCursor(24, 2);
  term.writeColoured(pad.text, Colour::BrightCyan);
  term.writeText("　"_sj);  // erases the digit that was taken away
}

}  // namespace

// Whether the pointer stands where the pad takes it: anywhere when the
// program only follows the pointer's movements, on the pad's own rows when
// the pointer's position is real.
bool Game::pointerOnPad() {
  if (!term.platform().pointerPositionIsReal()) return true;
  const std::int32_t row = (in.mouseY() + rowHeight_ / 2) / rowHeight_;
  return row >= kPadFirstRow && row <= kPadLastRow;
}

std::int32_t Game::numberPadInput() {
  // The button drawn lit. It starts as one that differs from the button
  // under the placed pointer, so the first pass lights the selection; should
  // the pointer already have moved onto that very button, the first pass
  // lights it all the same.
  std::int32_t previous = 1;
  bool selectionDrawn = false;
  PadEntry pad;
  term.moveCursor(23, 2);
  term.writeColoured("◆マウス入力"_sj, Colour::BrightWhite);
  term.writeColoured("　　０  １  ２  ３  ４  ５  ６  ７  ８  ９  ←  ＯＫ　　　"_sj, Colour::Yellow);
  in.mouseSetPosition(kPadPointerRow, 144);

  // Presses the selected button; true when that finishes the input.
  auto press = [this, &pad] {
    if (pad.selection == kOkButton) return true;
    if (pad.selection == kDeleteButton) {
      padDeleteDigit(term, pad);
    } else {
      padAddDigit(term, pad);
    }
    return false;
  };

  // Keys typed while a click is held are kept here and taken in turn
  // before new ones.
  std::array<KeyCode, 16> typedDuringClick{};
  std::size_t typedCount = 0, typedNext = 0;
  auto nextKey = [&](KeyCode& key) {
    if (typedNext < typedCount) {
      key = typedDuringClick[typedNext++];
      return true;
    }
    typedCount = typedNext = 0;
    if (!in.keyAvailable()) return false;
    key = in.lastKey();
    return true;
  };

  bool finished = false;
  while (!finished) {
    if (in.mouseRightDown() && questionsEnabled_ && pauses_.longRightPress()) launchChooser();

    // The button under the pointer is selected and lit in place of the one
    // lit before. A press's own report places the pointer, so a click that
    // came without a movement before it presses the button under it.
    const bool leftDown = in.mouseLeftDown();
    const bool onPad = pointerOnPad();
    if (onPad) pad.selection = buttonAt(in.mouseX());
    if (pad.selection != previous || !selectionDrawn) {
      term.moveCursor(23, buttonColumn(previous));
      term.writeColoured(padLabel(previous), Colour::Yellow);
      term.moveCursor(23, buttonColumn(pad.selection));
      term.writeColoured(padLabel(pad.selection), Colour::BrightYellowBack);
      previous = pad.selection;
      selectionDrawn = true;
    }
    if (leftDown) {
      if (onPad && press()) break;
      // Until the button is let go. Looking for keys meanwhile also notices
      // when the input has ended, so the wait cannot last for ever.
      while (in.mouseLeftDown()) {
        if (in.keyAvailable() && typedCount < typedDuringClick.size()) typedDuringClick[typedCount++] = in.lastKey();
      }
    }

    if (KeyCode key = 0; nextKey(key)) {
      if (key == keys::Esc) {
        pad.text.clear();
        break;
      }
      if (key == keys::Enter) {
        if (press()) break;
      } else if (key == keys::Tab && questionsEnabled_) {
        launchChooser();
      } else if (key == keys::Backspace) {
        in.mouseSetPosition(kPadPointerRow, 448);  // over "←"
        padDeleteDigit(term, pad);
        continue;
      } else if (key == keys::Right) {
        in.mouseSetPosition(kPadPointerRow, 32 * pad.selection + 160);  // left edge of the next button
        continue;
      } else if (key == keys::Left) {
        in.mouseSetPosition(kPadPointerRow, 32 * pad.selection + 96);  // left edge of the one before
        continue;
      } else if (int digit = digitKey(key); digit >= 0) {
        pad.selection = digit;
        padAddDigit(term, pad);
        in.mouseSetPosition(kPadPointerRow, 480);  // over "ＯＫ", so Enter finishes
      }
    }
    finished = pad.digitCount == kMaxDigits;
  }

  const std::int32_t number = stringToNumber(pad.text).value;
  term.moveCursor(23, 2);
  term.writeSpaces(65);
  term.moveCursor(24, 2);
  term.writeText("　　　　　　　　"_sj);
  return number;
}

}  // namespace kesimo
