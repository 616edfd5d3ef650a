// Runs a whole program in a real pseudo-terminal: a private tmux server
// (its own socket, no user configuration, no status line, Esc delivered at
// once) with one 80 x 25 pane. Tests type into it, read the screen back and
// look at how the program left the terminal. Every wait polls the pane;
// nothing sleeps for a fixed time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/deadline.h"

namespace kesimo::testing {

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  // Extra environment variables of the program.
  std::vector<std::pair<std::string, std::string>> environment;
  // Working directory of the program; empty: a fresh temporary directory.
  std::string directory;
  // More lines of tmux's configuration ("set -g default-style bg=white,fg=black").
  std::vector<std::string> settings;
};

// The colours of one cell as the terminal keeps them: "default" (the
// terminal's own default colour), an SGR colour number ("37", "40", "97") or
// "38;5;n" / "48;5;n" forms; bold when drawn bold.
struct CellColours {
  std::string foreground = "default";
  std::string background = "default";
  bool bold = false;
};

struct CellPosition {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
};

// The column (1-based) at which marker stands in a line of the screen,
// counting cells as the terminal does; 0 when it is not there.
int columnOf(const std::string& line, const std::string& marker);

class TmuxTerminal {
 public:
  // Whether tmux can be run here.
  static bool available();

  // Starts command (the program and its arguments) in the pane, through a
  // small shell wrapper that records the terminal settings (stty -g) before
  // and after it and its exit status, and then keeps the pane (and the
  // program's last screen) open until the terminal is destroyed.
  explicit TmuxTerminal(std::vector<std::string> command, TmuxOptions options = {});
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Types text (UTF-8) as it is.
  void sendText(std::string_view text);
  // Presses named keys: "Left", "Enter", "Escape", "BSpace", "F5", "C-c"...
  void sendKeys(const std::vector<std::string>& names);
  // Sends exact bytes to the program, as a terminal would (an SGR mouse
  // report, a key's escape sequence).
  void sendBytes(std::string_view bytes);
  void sendMouse(std::string_view sgrReport) { sendBytes(sgrReport); }
  // Changes the window's size, as a player dragging its corner; the program
  // is sent SIGWINCH.
  void resize(int columns, int rows);

  // The screen as text, one line per row without trailing blanks; with
  // colours: with the escape sequences of the attributes.
  std::string screen(bool colours = false);
  // One row (1-based) of the screen.
  std::string row(int number);
  // The colours of a cell (1-based), read back from the terminal.
  CellColours cellColours(int row, int column);
  // Waits until text appears on the screen; false when the time is up.
  bool waitFor(std::string_view text, int timeoutMs = kDeadlineMs);
  // Waits until the screen satisfies a condition; false when the time is up.
  bool waitUntil(const std::function<bool(const std::string& screen)>& condition, int timeoutMs = kDeadlineMs);
  CellPosition cursor();
  // Whether the program has asked for mouse reports.
  bool mouseReporting();

  bool ended();
  // Waits until the program has ended; false when the time is up.
  bool waitForEnd(int timeoutMs = kDeadlineMs);
  // The program's exit status, or 128 + the signal that ended it.
  int exitStatus();
  // The process id of the program (0 when it is not running).
  int programPid();

  // Terminal settings before the program started and after it ended.
  std::string settingsBefore() const;
  std::string settingsAfter() const;

  // The program's working directory.
  const std::string& directory() const { return directory_; }

 private:
  std::string tmux(std::vector<std::string> args, int* status = nullptr);
  std::string display(const std::string& format);

  std::string socket_;
  std::string stateDir_;
  std::string directory_;
};

}  // namespace kesimo::testing
