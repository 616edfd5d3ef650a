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

// What a key did on the pad.
enum class PadKey {
  None,      // nothing, or a digit or a press that leaves the pad open
  Moved,     // the pointer was moved (Backspace also takes a digit away):
             // the pad is looked at again before its digits are counted
  Finished,  // "ＯＫ" pressed, or Esc (which drops the digits)
};

// The pad while it is shown: the digits entered so far, the button
// selected and the one drawn lit, and the keys typed while a click is held.
class NumberPad {
 public:
  NumberPad(Terminal& term, Input& in) : term_(term), in_(in) {}

  // Draws the pad on row 23 and places the pointer over "０".
  void show() {
    term_.moveCursor(23, 2);
    term_.writeColoured("◆マウス入力"_sj, Colour::BrightWhite);
    term_.writeColoured("　　０  １  ２  ３  ４  ５  ６  ７  ８  ９  ←  ＯＫ　　　"_sj, Colour::Yellow);
    in_.mouseSetPosition(kPadPointerRow, 144);
  }

  // The button under the pointer is selected (when the pointer is on the
  // pad) and lit in place of the one lit before.
  void followPointer(bool onPad) {
    if (onPad) selection_ = buttonAt(in_.mouseX());
    if (selection_ == lit_ && litDrawn_) return;
    term_.moveCursor(23, buttonColumn(lit_));
    term_.writeColoured(padLabel(lit_), Colour::Yellow);
    term_.moveCursor(23, buttonColumn(selection_));
    term_.writeColoured(padLabel(selection_), Colour::BrightYellowBack);
    lit_ = selection_;
    litDrawn_ = true;
  }

  // Presses the selected button; true when that finishes the input.
  bool press() {
    if (selection_ == kOkButton) return true;
    if (selection_ == kDeleteButton) {
      deleteDigit();
    } else {
      addDigit();
    }
    return false;
  }

  // Until the left button is let go, keeping the keys typed meanwhile.
  // Looking for keys also notices when the input has ended, so the wait
  // cannot last for ever.
  void keepKeysUntilRelease() {
    while (in_.mouseLeftDown()) {
      if (in_.takeKey() && typedCount_ < typedDuringClick_.size()) typedDuringClick_[typedCount_++] = in_.lastKey();
    }
  }

  // The next key: one kept during a click, else one typed now.
  bool nextKey(KeyCode& key) {
    if (typedNext_ < typedCount_) {
      key = typedDuringClick_[typedNext_++];
      return true;
    }
    typedCount_ = typedNext_ = 0;
    if (!in_.takeKey()) return false;
    key = in_.lastKey();
    return true;
  }

  // What a key does on the pad (Tab, which starts the chooser, is the
  // game's).
  PadKey applyKey(KeyCode key) {
    if (key == keys::Esc) {
      text_.clear();
      return PadKey::Finished;
    }
    if (key == keys::Enter) return press() ? PadKey::Finished : PadKey::None;
    if (key == keys::Backspace) {
      in_.mouseSetPosition(kPadPointerRow, 448);  // over "←"
      deleteDigit();
      return PadKey::Moved;
    }
    if (key == keys::Right) {
      in_.mouseSetPosition(kPadPointerRow, 32 * selection_ + 160);  // left edge of the next button
      return PadKey::Moved;
    }
    if (key == keys::Left) {
      in_.mouseSetPosition(kPadPointerRow, 32 * selection_ + 96);  // left edge of the one before
      return PadKey::Moved;
    }
    if (int digit = digitKey(key); digit >= 0) {
      selection_ = digit;
      addDigit();
      in_.mouseSetPosition(kPadPointerRow, 480);  // over "ＯＫ", so Enter finishes
    }
    return PadKey::None;
  }

  bool full() const { return digitCount_ == kMaxDigits; }

  // Takes the pad off the screen; returns the number entered.
  std::int32_t close() {
    const std::int32_t number = stringToNumber(text_).value;
    term_.moveCursor(23, 2);
    term_.writeSpaces(65);
    term_.moveCursor(24, 2);
    term_.writeText("　　　　　　　　"_sj);
    return number;
  }

 private:
  void addDigit() {
    if (selection_ < 0 || selection_ > 9) return;
    if (text_.append(padLabel(selection_))) ++digitCount_;
    term_.moveCursor(24, 2);
    term_.writeColoured(text_, Colour::BrightCyan);
  }

  void deleteDigit() {
    if (!text_.empty()) {
      text_.dropBack(2);
      --digitCount_;
    }
    term_.moveCursor(24, 2);
    term_.writeColoured(text_, Colour::BrightCyan);
    term_.writeText("　"_sj);  // erases the digit that was taken away
  }

  Terminal& term_;
  Input& in_;
  std::int32_t selection_ = 0;
  // The button drawn lit. It starts as one that differs from the button
  // under the placed pointer, so the first look lights the selection; should
  // the pointer already have moved onto that very button, the first look
  // lights it all the same.
  std::int32_t lit_ = 1;
  bool litDrawn_ = false;
  FixedText<80> text_;
  std::int32_t digitCount_ = 0;
  std::array<KeyCode, 16> typedDuringClick_{};
  std::size_t typedCount_ = 0, typedNext_ = 0;
};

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
  NumberPad pad(term, in);
  pad.show();
  bool finished = false;
  while (!finished) {
    if (in.mouseRightDown() && questionsEnabled_ && pauses_.longRightPress()) launchChooser();

    // A press's own report places the pointer, so a click that came
    // without a movement before it presses the button under it.
    const bool leftDown = in.mouseLeftDown();
    const bool onPad = pointerOnPad();
    pad.followPointer(onPad);
    if (leftDown) {
      if (onPad && pad.press()) break;
      pad.keepKeysUntilRelease();
    }

    if (KeyCode key = 0; pad.nextKey(key)) {
      if (key == keys::Tab && questionsEnabled_) launchChooser();
      PadKey done = pad.applyKey(key);
      if (done == PadKey::Finished) break;
      if (done == PadKey::Moved) continue;
    }
    finished = pad.full();
  }
  return pad.close();
}

}  // namespace kesimo
