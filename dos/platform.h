// The seam between both programs and the machine they run on, for all but
// files: screen bytes out, input events in, the clock, the tick wait, the
// printer, the mouse reporting switch, the environment, notes for standard
// error, starting another program, and what the game judged (for a host
// that keeps the player's record). The Linux host (host.h) implements it
// on a terminal or on pipes, the browser host (web_host.h) on the page;
// tests replace it with a scripted console and a fake clock.
//
// Files are not behind it: dos/files.h, dos/file_replacement.h and
// dos/delay_memory.h use the C library's POSIX file calls, which the Linux
// host has from the system and the browser host from Emscripten's file
// system. Where the two differ (the browser has no other processes, no
// files without a name, no file locks and a umask of 0777), that code finds
// it out from the calls' answers, never by asking which host it runs on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesimo {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// One mouse report as the terminal sends it (xterm SGR coding): the button
// code Cb, the 1-based cell, and whether it is a press/motion ('M') or a
// release ('m').
struct MouseReport {
  int buttonCode = 0;
  int column = 1;
  int row = 1;
  bool release = false;
};

// What a game judged, told to a host that keeps the player's record beside
// the game. Texts are Shift-JIS, as the game holds them.
struct PlayedCollection {
  std::string_view title;
  std::string_view author;
};

struct JudgedQuestion {
  PlayedCollection collection;
  int step = 0;                              // 1..25: the question's record
  std::array<std::string_view, 4> texts{};   // the question and its three choices
  int answer = 0;                            // the right choice, 1..3
  int choice = 0;                            // the choice taken, 1..3
  bool right = false;
};

struct GameEnd {
  PlayedCollection collection;
  bool goal = false;  // false: a dead end
  int points = 0;     // at the goal, or at the dead end (0 or below)
};

struct InputEvent {
  enum class Kind {
    None,   // nothing arrived within the wait
    Byte,   // one console byte, as the DOS console would have delivered it
    Mouse,  // a mouse report
    End,    // the input is used up (end of file, terminal hung up)
  };
  Kind kind = Kind::None;
  unsigned char byte = 0;
  MouseReport mouse{};
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Screen output: Shift-JIS text with ANSI escape sequences, written in order.
  virtual void writeScreen(std::string_view bytes) = 0;
  // Bytes for the printer device. A form feed (12) ends a page.
  virtual void writePrinter(std::string_view bytes) = 0;

  // The next input event; waits up to waitMilliseconds when none is ready
  // (0: answers at once). A negative waitMilliseconds waits without a
  // timeout, until the next input event: a key, a mouse report or the end of
  // the input (on the Linux host also a signal, such as a window resize,
  // which answers None). The console layer asks for such a wait only while
  // the program does nothing but poll for input.
  virtual InputEvent nextInput(int waitMilliseconds) = 0;
  // Turns the terminal's mouse reports on or off.
  virtual void setMouseReporting(bool on) = 0;
  // The program's last screen begins (its farewell, and the erase before
  // it): from here on the Linux host draws in the terminal's own default
  // colours instead of the console's, so the shell goes on in them.
  virtual void lastScreen() {}
  // Whether the mouse reports give where the player's pointer really is (a
  // terminal's pointer, which the program cannot move), so that what is under
  // it can be pointed at; otherwise only their movements count.
  virtual bool pointerPositionIsReal() const { return false; }
  // Whether the input is a keyboard that only a person's typing fills (a
  // terminal, the page's keys); otherwise it is a file or a pipe, which may
  // give bytes without end.
  virtual bool inputIsTyped() const { return false; }

  virtual TimeOfDay timeOfDay() = 0;
  virtual void sleepMicroseconds(std::int64_t microseconds) = 0;
  // Sleeps until the clock's next second begins (timeOfDay then tells the
  // new second). A host that knows the clock finer than timeOfDay wakes
  // right at the change; this form looks at the clock a hundred times a
  // second.
  virtual void sleepUntilNextSecond() {
    int second = timeOfDay().second;
    while (timeOfDay().second == second) sleepMicroseconds(10000);
  }

  // The number of delayTicks(5) that fill one second with ticks of this
  // many microseconds, for a host whose tick waits last exactly what they
  // are asked (its own timer): then nothing needs measuring. 0 for a host
  // whose ticks must be measured against the clock.
  virtual std::int32_t exactDelayCalibration(std::int32_t tickMicroseconds) const {
    (void)tickMicroseconds;
    return 0;
  }

  virtual std::optional<std::string> environment(const char* name) = 0;

  // A line for the user outside the program's screen (UTF-8, Japanese and
  // English, without a line end), such as why a value cannot be kept. The
  // Linux host writes it on standard error (after the screen is given back
  // when that is the same terminal); a host without one drops it.
  virtual void note(std::string_view line) { (void)line; }

  // Runs a program (words of its command line, the first naming the program)
  // with the terminal handed over, and waits for it. Returns 0 when it ran,
  // otherwise a DOS error code (dosError: not found, path not found, access
  // denied). When
  // the program was stopped (Ctrl-C in it, or a signal that ends this program
  // as well), this program ends too: the Linux host throws ProgramExit.
  virtual int runProgram(const std::vector<std::string>& words) = 0;

  // The game's judgements and the ends of its games (goal or dead end), as
  // they happen, for a host that keeps the player's record: the browser
  // host tells its page. They draw nothing and take no input; a host that
  // keeps no record (the Linux host) leaves them as they are.
  virtual void questionJudged(const JudgedQuestion& question) { (void)question; }
  virtual void gameEnded(const GameEnd& end) { (void)end; }
};

// DOS error codes, as the file operations and Platform::runProgram report
// them.
namespace dosError {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int NoHandle = 4;
constexpr int AccessDenied = 5;
}  // namespace dosError

// Unwinds to the top of a program: exitProgram throws it, the program's main
// catches it and returns the code, and the terminal's owner restores it.
struct ProgramExit {
  int code = 0;
};

// The exit code of a program that Ctrl-C stopped, as a shell shows one that
// SIGINT ended (128 + 2).
constexpr int kInterruptedExitCode = 130;

}  // namespace kesimo
