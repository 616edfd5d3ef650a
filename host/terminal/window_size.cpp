/*
 * Holds back the start until the terminal window is large enough or the user decides. A decision
 * inherited through the environment, an unknown size or a sufficient one gives the answer at once.
 * Otherwise a loop sleeps in ppoll, passes the bytes it reads to the decoder, turns decoded events
 * into an answer and, while there is none, measures the window again. SIGWINCH serves to interrupt
 * that sleep; the new size is asked of the terminal afterwards.
 */
#include "host/terminal/window_size.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "dos/keys.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/terminal_charset.h"
#include "host/terminal/write_all.h"

namespace kesimo {
namespace {

constexpr char kClear[] = "\x1b[2J\x1b[H";
constexpr const char* kAcceptedVariable = "KESIMO_WINDOW_ACCEPTED";

volatile sig_atomic_t g_windowChanged = 0;

void onWindowChange(int) { g_windowChanged = 1; }

// Monotonic time, so that setting the system clock cannot stretch or cut a key's settling time; 5
// s and 250000000 ns give 5250.
std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool sameSize(WindowSize a, WindowSize b) { return a.columns == b.columns && a.rows == b.rows; }

// SIGWINCH is caught only while waiting; the previous handling and signal
// mask come back when the wait ends.
class WindowChangeWatch {
 public:
  WindowChangeWatch() {
    g_windowChanged = 0;
    struct sigaction sa{};
    sa.sa_handler = onWindowChange;
    sigemptyset(&sa.sa_mask);
    // Remembered because previous_ holds the old handling only if this call succeeded; the
    // destructor must not install it otherwise.
    installed_ = ::sigaction(SIGWINCH, &sa, &previous_) == 0;
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGWINCH);
    // Blocked except inside ppoll, so a change between looking at the size
    // and going to sleep still wakes the sleep at once.
    ::sigprocmask(SIG_BLOCK, &block, &oldMask_);
    // Built from the caller's mask, so signals the caller had blocked stay blocked during the
    // sleep, while SIGWINCH gets through even if it was among them.
    waitMask_ = oldMask_;
    sigdelset(&waitMask_, SIGWINCH);
  }
  ~WindowChangeWatch() {
    // The old handling returns before the mask does, so a SIGWINCH still pending at this point
    // goes to the previous handler.
    if (installed_) ::sigaction(SIGWINCH, &previous_, nullptr);
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  WindowChangeWatch(const WindowChangeWatch&) = delete;
  WindowChangeWatch& operator=(const WindowChangeWatch&) = delete;

  const sigset_t* waitMask() const { return &waitMask_; }

 private:
  struct sigaction previous_{};
  bool installed_ = false;
  sigset_t oldMask_{};
  sigset_t waitMask_{};
};

}  // namespace

// Both limits are inclusive and both must hold: 80×25 passes, 200×24 does not.
bool largeEnough(WindowSize have) {
  return have.columns >= kNeededWindow.columns && have.rows >= kNeededWindow.rows;
}

std::string smallWindowMessage(WindowSize have) {
  const std::string needed = std::to_string(kNeededWindow.columns) + "×" + std::to_string(kNeededWindow.rows);
  const std::string now = std::to_string(have.columns) + "×" + std::to_string(have.rows);
  const std::string neededEn =
      std::to_string(kNeededWindow.columns) + " × " + std::to_string(kNeededWindow.rows);
  const std::string nowEn = std::to_string(have.columns) + " × " + std::to_string(have.rows);
  return "画面が小さすぎます: " + needed + " が必要です (いまは " + now + ")。\r\n" +
         "広げてください。Enter = このまま始める、Esc = やめる\r\n" +
         "The window is too small: " + neededEn + " needed (now " + nowEn + ").\r\n" +
         "Enlarge it, Enter = start anyway, Esc = quit";
}

std::optional<WindowSize> terminalWindowSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  if (ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return WindowSize{ws.ws_col, ws.ws_row};
}

WindowAnswer waitForLargeEnoughWindow(int inFd, int outFd, TerminalCharset* charset) {
  auto encoded = [charset](const std::string& text) { return charset ? charset->encode(text) : text; };
  const char* accepted = std::getenv(kAcceptedVariable);
  if (accepted != nullptr && *accepted != '\0') return WindowAnswer::Start;
  std::optional<WindowSize> size = terminalWindowSize(outFd);
  if (!size || largeEnough(*size)) return WindowAnswer::Start;

  WindowChangeWatch watch;
  InputDecoder decoder(InputDecoder::Source::Terminal);
  WindowSize shown = *size;
  writeAll(outFd, encoded(kClear + smallWindowMessage(shown)));
  std::optional<WindowAnswer> answer;
  while (!answer) {
    // Only a size change (SIGWINCH) or input ends the wait; a key whose
    // bytes have not all come yet is given the time to settle.
    timespec timeout{};
    const timespec* until = nullptr;
    if (decoder.waiting()) {
      // The lower bound matters because ppoll rejects a negative timeout. The split keeps tv_nsec
      // below one second: 250 ms becomes 0 s and 250000000 ns, 1000 ms becomes 1 s and 0 ns.
      std::int64_t settleMs = std::clamp<std::int64_t>(decoder.millisecondsUntilSettled(nowMs()), 0, 1000);
      timeout = {static_cast<time_t>(settleMs / 1000), static_cast<long>(settleMs % 1000) * 1000000L};
      until = &timeout;
    }
    pollfd p{inFd, POLLIN, 0};
    int r = ::ppoll(&p, 1, until, watch.waitMask());
    // EINTR is how a resize normally shows up here; it must fall through to the new measurement
    // below instead of ending the wait.
    if (r < 0 && errno != EINTR && errno != EAGAIN) {
      answer = WindowAnswer::Quit;
      break;
    }
    if (r > 0) {
      // Looked at before the hang-up flags, so keys typed just before the terminal closed are
      // still read.
      if (p.revents & POLLIN) {
        unsigned char buf[64];
        ssize_t n = ::read(inFd, buf, sizeof buf);
        if (n > 0) {
          std::int64_t now = nowMs();
          for (ssize_t i = 0; i < n; ++i) decoder.feed(buf[i], now);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          decoder.endOfInput();
          answer = WindowAnswer::Quit;  // the terminal has hung up
        }
      } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        answer = WindowAnswer::Quit;
      }
    }
    decoder.timePassed(nowMs());
    // Stops at the first event that decides: Enter and Esc read together, in that order, give
    // Start.
    while (!answer && decoder.hasEvent()) {
      InputEvent event = decoder.takeEvent();
      if (event.kind == InputEvent::Kind::End) answer = WindowAnswer::Quit;
      if (event.kind != InputEvent::Kind::Byte) continue;
      if (event.byte == keys::Enter || event.byte == '\n') {
        // The programs this run starts (the chooser) share the window and
        // the decision.
        ::setenv(kAcceptedVariable, "1", 1);
        answer = WindowAnswer::Start;
      } else if (event.byte == keys::Esc) {
        answer = WindowAnswer::Quit;
      } else if (event.byte == keys::CtrlC) {
        answer = WindowAnswer::Interrupted;
      }
    }
    if (answer) break;
    g_windowChanged = 0;
    size = terminalWindowSize(outFd);
    // A size that can no longer be read counts as large enough, as it does before the wait.
    if (!size || largeEnough(*size)) {
      answer = WindowAnswer::Start;
    } else if (!sameSize(*size, shown)) {
      // Redrawn only when the numbers differ, so a key without meaning here does not repaint the
      // message.
      shown = *size;
      writeAll(outFd, encoded(kClear + smallWindowMessage(shown)));
    }
  }
  writeAll(outFd, kClear);
  return *answer;
}

}  // namespace kesimo
