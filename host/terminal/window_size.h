// The screens of both programs need a terminal of 80 columns and 25 rows;
// many terminal windows open with 24. Before anything is drawn, the host
// looks at the window's size and, when it is too small, says so (in Japanese
// and English, with the size needed and the size it has) and waits until the
// window is large enough (then the program starts), or for Enter (start
// anyway) or Esc (quit). The wait is idle: it sleeps in ppoll() until a key
// or a size change (SIGWINCH), with no timeout.
//
// Escape sequences sent while waiting:
//   ESC [2J ESC [H   clear the window and home the cursor (before the line,
//                    and when the wait ends)
#pragma once

#include <optional>
#include <string>

namespace kesimo {

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

constexpr WindowSize kNeededWindow{80, 25};

bool largeEnough(WindowSize have);

// What is shown while the window is too small (UTF-8, rows ending in CR LF),
// e.g. for 80 × 24:
//   画面が小さすぎます: 80×25 が必要です (いまは 80×24)。
//   広げてください。Enter = このまま始める、Esc = やめる
//   The window is too small: 80 × 25 needed (now 80 × 24).
//   Enlarge it, Enter = start anyway, Esc = quit
std::string smallWindowMessage(WindowSize have);

// The size of the terminal on fd; nothing when fd is no terminal or the
// terminal tells no size (0 × 0, as some pseudo-terminals do).
std::optional<WindowSize> terminalWindowSize(int fd);

// Interrupted: Ctrl-C, which ends the program as Ctrl-C does elsewhere (exit code 130).
enum class WindowAnswer { Start, Quit, Interrupted };

// With the terminal on inFd already in raw mode: returns Start at once when
// the window on outFd is large enough or tells no size; otherwise shows the
// line, keeps it up to date while the window changes and waits. Enter (or a
// window that has become large enough) gives Start, Esc Quit, Ctrl-C
// Interrupted; the end of the input gives Quit. The screen is cleared when it returns
// after a wait.
//
// Programs started from a run that was started anyway (the chooser started
// by the game) are told through the environment variable
// KESIMO_WINDOW_ACCEPTED and do not ask again. The line is written in the
// terminal's character set when one is given (UTF-8 otherwise).
class TerminalCharset;
WindowAnswer waitForLargeEnoughWindow(int inFd, int outFd, TerminalCharset* charset = nullptr);

}  // namespace kesimo
