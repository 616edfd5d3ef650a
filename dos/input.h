// Keyboard and mouse input shared by both programs: polling for a key, the
// key codes, the line editor of the course prompt and the mouse operations.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "dos/keys.h"
#include "dos/platform.h"
#include "dos/terminal.h"

namespace kesimo {

class Input {
 public:
  explicit Input(Terminal& terminal);

  // The polls: each is known by the place that calls it (see PollWatch).
  // takeKey polls once without waiting and takes the key it finds out of
  // the input: true with the key in lastKey, false (lastKey 0) when there is
  // none. A second call never finds the same key again (unless it was pushed
  // back), so a loop of calls drains the keys typed ahead.
  bool takeKey(PollSite where = PollSite());
  // The same under the name the programs' text knows it by: "is a key
  // available" that, on true, has also taken the key.
  bool keyAvailable(PollSite where = PollSite()) { return takeKey(where); }
  KeyCode readKey();
  void translateKey();
  void pushBackKey(KeyCode code);
  std::string readLine(std::int32_t width);

  void mouseInit();
  void mouseEnd();
  void mouseCursor(int mode);
  void mouseSetPosition(int vertical, int horizontal);
  void mouseMoveTo(int vertical, int horizontal);
  void mouseRead(PollSite where = PollSite());
  bool mouseLeftDown(PollSite where = PollSite());
  bool mouseRightDown(PollSite where = PollSite());

  // Vertical pixels per text row that terminal mouse reports are scaled by.
  void setPixelsPerRow(int pixels) { pixelsPerRow_ = pixels; }

  // The key that readKey or takeKey delivered last.
  KeyCode lastKey() const { return lastKey_; }
  bool mouseInitialised() const { return mouseInitialised_; }
  // The pointer's position in pixels and its buttons, as mouseRead left them.
  std::int16_t mouseY() const { return mouseY_; }
  std::int16_t mouseX() const { return mouseX_; }
  std::int16_t mouseButtons() const { return mouseButtons_; }
  // Ctrl-C ends the program (exit code 130) while this is on (it always is
  // in both programs).
  void setBreakChecking(bool on) { breakChecking_ = on; }

 private:
  bool floodPassedBound();
  bool nextByte(int waitMilliseconds, unsigned char& byte, const PollSite* poll);
  int pollWait(int usualMilliseconds, const PollSite& where) const;
  void takeInWaiting(const PollSite& where);
  void keepReport(const MouseReport& report);
  void readReports(bool holdUnseenRelease, const PollSite& where);
  bool applyReport(const MouseReport& report);
  void requireMouse();

  Terminal& terminal_;
  KeyCode lastKey_ = 0;
  bool mouseInitialised_ = false;
  std::int16_t mouseY_ = 0;
  std::int16_t mouseX_ = 0;
  std::int16_t mouseButtons_ = 0;
  bool breakChecking_ = true;
  bool pushedBack_ = false;
  KeyCode pushedCode_ = 0;
  std::deque<unsigned char> keyBytes_;
  std::deque<MouseReport> mouseReports_;
  bool inputEnded_ = false;
  std::uint64_t answeredAt_ = 0;        // the terminal's writeCount when a key was last answered
  std::uint32_t unansweredBytes_ = 0;  // key bytes since then
  bool endReported_ = false;
  int pixelsPerRow_ = 16;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  bool middleHeld_ = false;
  bool leftUnseen_ = false;
  bool rightUnseen_ = false;
};

}  // namespace kesimo
