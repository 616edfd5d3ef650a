// The Linux host: the process's terminal or pipes, the clock, the printer
// and child programs.
//
// Escape sequences the host itself sends to a terminal (never to a pipe):
//   ESC 7 ESC [1;25r ESC 8      keep scrolling within rows 1-25 (cursor kept)
//   ESC [2J ESC [H and a notice while a window smaller than 80 x 25 is
//                               waited for (window_size.h)
//   ESC [2;1H ◆ ESC [6n ESC [c  width probe: where does the cursor stand after
//                               an ambiguous character? then ESC [2;1H, two
//                               blanks, ESC 8 erase it
//   ESC [?1003h ESC [?1006h     mouse reports on (any motion, SGR coding)
//   ESC [?1003l ESC [?1006l ESC [?1000l ESC [?1002l  mouse reports off
//   ESC 7 ESC [r ESC 8 ESC [0m ESC [?25h  at the end: scroll region,
//                               attributes and cursor back to normal
//   ESC 7 ESC [25;1H ESC [0m line ESC [K, after a key ESC [25;1H ESC [0m
//   ESC [K ESC 8                a printer failure on row 25 until a key
//   ESC [n;1H CR LF             after those when the program ends: the cursor
//                               on a fresh line below the last row in use n;
//                               ESC [2J ESC [H instead when the screen was
//                               cleared last (again, in the terminal's colours)
//   ESC [0;37;40m               the console's default attributes, after a
//                               child program (ESC [0m with KESIMO_COLOURS=terminal)
//   ESC [0m                     before the program's last screen (its farewell):
//                               from there on the terminal's own colours
#include "host/terminal/host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dos/screen_model.h"
#include "dos/terminal.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/locale_text.h"
#include "host/terminal/output_converter.h"
#include "host/terminal/terminal_charset.h"
#include "host/terminal/window_size.h"
#include "host/terminal/write_all.h"
#include "print/printer_device.h"
#include "text/text.h"

extern char** environ;

namespace kesimo {
namespace {

constexpr char kMouseOn[] = "\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[?1002l";
constexpr char kScrollRegion[] = "\x1b" "7\x1b[1;25r\x1b" "8";
constexpr char kRestore[] =
    "\x1b[?1003l\x1b[?1006l\x1b[?1000l\x1b[?1002l\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?25h";
// The probe's character: ◆, East Asian Ambiguous.
constexpr char kProbeChar[] = "\xe2\x97\x86";
constexpr int kProbeWaitMs = 100;

std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// ---- Restoring the terminal from anywhere ----------------------------------
// Everything a signal handler needs is prepared here beforehand; the handler
// only writes it and calls tcsetattr.

struct RestoreState {
  volatile sig_atomic_t armed = 0;
  int termiosFd = -1;
  termios original{};
  int outputFd = -1;
  // The lowest row of the screen in use (0: none, the screen was cleared).
  volatile sig_atomic_t usedRows = 0;
  // The screen was cleared last, in the console's black: at the end it is
  // cleared again in the terminal's own colours.
  volatile sig_atomic_t clearedInBlack = 0;
};
RestoreState g_restore;

void writeFromHandler(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Gives the terminal back as it was. When the program is leaving (not
// handing the terminal to a child), the cursor goes to the start of a fresh
// line below the last row in use, so the shell's prompt starts clean.
void restoreTerminalNow(bool leaving = true) {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  if (g_restore.outputFd >= 0) {
    writeFromHandler(g_restore.outputFd, kRestore, sizeof kRestore - 1);
    int row = g_restore.usedRows;
    if (leaving && g_restore.clearedInBlack) {
      constexpr char kClear[] = "\x1b[2J\x1b[H";
      writeFromHandler(g_restore.outputFd, kClear, sizeof kClear - 1);
    } else if (leaving && row > 0) {
      // ESC [ row ;1H CR LF, without any formatting a handler may not use.
      char below[16] = "\x1b[";
      std::size_t n = 2;
      if (row >= 10) below[n++] = static_cast<char>('0' + row / 10 % 10);
      below[n++] = static_cast<char>('0' + row % 10);
      for (char c : {';', '1', 'H', '\r', '\n'}) below[n++] = c;
      writeFromHandler(g_restore.outputFd, below, n);
    }
  }
  if (g_restore.termiosFd >= 0) ::tcsetattr(g_restore.termiosFd, TCSANOW, &g_restore.original);
}

void onEndingSignal(int sig) {
  int saved = errno;
  restoreTerminalNow();
  // The handler was installed with SA_RESETHAND: the default action is back
  // and takes effect as soon as the handler returns.
  ::raise(sig);
  errno = saved;
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

void restoreAtExit() { restoreTerminalNow(); }

// ---- Signals while a child program runs --------------------------------------
// The signals that stop a program (kill, the terminal hanging up, Ctrl-C
// while the terminal is not in raw mode) end a child program together with
// this one: they are passed on to the child, which gives the terminal back
// as it got it, and this program ends once the child has ended.
constexpr int kStoppingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long a child that was passed a stopping signal is given to end.
constexpr int kChildEndingMs = 2000;
static_assert(kInterruptedExitCode == 128 + SIGINT);

volatile sig_atomic_t g_childPid = 0;
volatile sig_atomic_t g_passedOn = 0;  // the first stopping signal passed on to the child

void onStoppingSignalDuringChild(int sig) {
  int saved = errno;
  if (g_passedOn == 0) g_passedOn = sig;
  if (g_childPid > 0) ::kill(static_cast<pid_t>(g_childPid), sig);
  errno = saved;
}

bool isStoppingSignal(int sig) {
  for (int s : kStoppingSignals) {
    if (s == sig) return true;
  }
  return false;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A window resize interrupts a wait for input (poll is never restarted after
// a handler), so the program gets control back at once; other calls restart.
// The screen is then drawn again for the window's new size.
volatile sig_atomic_t g_resized = 0;
void onResize(int) { g_resized = 1; }

// ---- Stopping and continuing (job control) ------------------------------------
// Ctrl-Z (the terminal's suspend key, which reaches the program as a byte in
// raw mode) and SIGTSTP stop the program as a shell's job is stopped: the
// terminal is given back first, and a child program running is stopped too.
// When the program is continued (fg), it takes the terminal again and draws
// the whole screen from what it knows it has drawn; a SIGSTOP, which cannot
// be caught, is followed by the same on SIGCONT.
volatile sig_atomic_t g_continued = 0;

void onSuspend(int sig) {
  int saved = errno;
  if (g_childPid > 0) ::kill(static_cast<pid_t>(g_childPid), SIGTSTP);
  restoreTerminalNow();
  struct sigaction ours{};
  ::sigaction(sig, nullptr, &ours);
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);  // stops here; a process group without a shell to continue it goes on at once
  ::sigaction(sig, &ours, nullptr);
  g_continued = 1;
  errno = saved;
}

void onContinue(int) { g_continued = 1; }

void wakeOnResize() {
  struct sigaction old{};
  if (::sigaction(SIGWINCH, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction sa{};
  sa.sa_handler = onResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &sa, nullptr);
}

std::string joinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string shiftJis;
    if (sjis::fromUtf8(argv[i], shiftJis)) {
      line += shiftJis;
    } else {
      line += argv[i];
    }
  }
  return line;
}

bool endsWithDosProgram(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = ascii::lowerCase(name.substr(name.size() - 4));
  return ext == ".com" || ext == ".exe";
}

std::string ownDirectory() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds the program a command line's first word names. Returns 0 with the
// path and argv[0] set, or a DOS error code.
int findProgram(const std::string& word, std::string& path, std::string& name) {
  if (word.empty()) return dosError::FileNotFound;
  if (endsWithDosProgram(word)) {
    // A DOS program is the executable of its base name, in lower case,
    // beside the running program.
    std::size_t cut = word.find_last_of("\\/:");
    std::string base = word.substr(cut == std::string::npos ? 0 : cut + 1);
    base = ascii::lowerCase(base.substr(0, base.size() - 4));
    if (base.empty()) return dosError::FileNotFound;
    path = ownDirectory() + "/" + base;
    name = base;
    if (isExecutableFile(path)) return 0;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? dosError::AccessDenied : dosError::FileNotFound;
  }
  name = word;
  if (word.find('/') != std::string::npos) {
    std::size_t slash = word.rfind('/');
    std::string dir(word, 0, slash);
    if (dir.empty()) dir.assign(1, '/');
    if (!isDirectory(dir)) return dosError::PathNotFound;
    path = word;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return dosError::FileNotFound;
    return isExecutableFile(path) ? 0 : dosError::AccessDenied;
  }
  const char* pathVar = std::getenv("PATH");
  std::string dirs = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (dir.empty()) dir.assign(1, '.');
    std::string candidate = dir + "/" + word;
    if (isExecutableFile(candidate)) {
      path = candidate;
      return 0;
    }
    start = colon + 1;
  }
  return dosError::FileNotFound;
}

}  // namespace

// ---- The session -------------------------------------------------------------

struct HostSession::Impl final : Platform {
  Impl(int argc, char** argv);
  ~Impl() override;

  void writeScreen(std::string_view bytes) override;
  void writePrinter(std::string_view bytes) override { printer.write(bytes); }
  InputEvent nextInput(int waitMilliseconds) override;
  void setMouseReporting(bool on) override;
  void lastScreen() override;
  bool pointerPositionIsReal() const override { return inputIsTerminal; }
  bool inputIsTyped() const override { return inputIsTerminal; }
  TimeOfDay timeOfDay() override;
  void sleepMicroseconds(std::int64_t microseconds) override;
  void sleepUntilNextSecond() override;
  std::optional<std::string> environment(const char* name) override;
  void note(std::string_view line) override;
  int runProgram(const std::vector<std::string>& words) override;

  void reportPrinterFailure(const std::string& line);
  void noteBadDelaySetting();
  [[noreturn]] void endAfterStoppedChild(int signal, bool childKilled);
  void sayNotStarted(int code, const std::string& name, const std::string& where);
  void noteScreenState() {
    g_restore.usedRows = converter.usedRows();
    g_restore.clearedInBlack = converter.consoleColours() && converter.usedRows() == 0 && converter.clearedLast();
  }
  void installSignalHandlers();
  void removeSignalHandlers();
  void takeTerminal();
  void handTerminalOver();
  void probeAmbiguousWidth();
  bool pump(int timeoutMs);
  void feedTyped(std::string_view typed);
  void suspendForKey();
  void followSignals();
  void repaintWhole();
  // The parts of runProgram.
  int spawnChild(const std::string& path, std::vector<std::string>& args, const sigset_t& defaults,
                 const sigset_t& childMask, pid_t& pid);
  struct ChildEnd {
    int status = 0;
    bool killed = false;
  };
  ChildEnd waitForChild(pid_t pid);

  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool haveTermios = false;
  termios original{};
  termios raw{};
  OutputConverter converter;
  TerminalCharset charset;  // the terminal's, from the locale
  InputDecoder decoder;
  // What the screen shows, for drawing it whole again.
  ScreenModel model;
  // Set once the session is set up, and while a child program holds the terminal.
  bool running = false;
  bool childRunning = false;
  bool inputEnded = false;
  std::int64_t lastWaitEndUs = 0;  // when the last tick wait was due to end
  bool mouseOn = false;
  PrinterPort printer;
  bool ending = false;
  std::string lateFailures;  // for standard error once the screen is given back
  std::string commandLine;
  bool quitBeforeStart = false;
  int exitCodeBeforeStart = 0;
  // The stopping signal that ended a child program and so ends this one (0: none).
  int endingSignal = 0;
  struct sigaction previous[kSignalCount]{};
  bool installed[kSignalCount]{};
  // SIGTSTP and SIGCONT.
  struct sigaction previousJob[2]{};
  bool installedJob[2]{};
};

HostSession::Impl::Impl(int argc, char** argv)
    : inputIsTerminal(::isatty(0) == 1),
      outputIsTerminal(::isatty(1) == 1),
      charset(outputIsTerminal ? TerminalCharset::chooseFor(TerminalCharset::localeCodeset()) : ""),
      decoder(inputIsTerminal ? InputDecoder::Source::Terminal : InputDecoder::Source::Pipe),
      printer(makePrinterDevice(std::getenv("KESIMO_PRINTER")), printerDestinationName(std::getenv("KESIMO_PRINTER"))),
      commandLine(joinArguments(argc, argv)) {
  printer.onFailure([this](const std::string& line) { reportPrinterFailure(line); });
  noteBadDelaySetting();
  if (inputIsTerminal && ::tcgetattr(0, &original) == 0) {
    haveTermios = true;
    raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    // The programs write CR LF themselves, as on the DOS console.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
  }
  wakeOnResize();
  if (!haveTermios && !outputIsTerminal) return;  // pipes only: nothing to set up
  // The console's light grey on black, unless the terminal's own colours are asked for.
  const char* colours = std::getenv("KESIMO_COLOURS");
  converter.setConsoleColours(colours == nullptr || std::strcmp(colours, "terminal") != 0);
  g_restore.termiosFd = haveTermios ? 0 : -1;
  g_restore.original = original;
  g_restore.outputFd = outputIsTerminal ? 1 : -1;
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(restoreAtExit);
    atExitRegistered = true;
  }
  installSignalHandlers();
  takeTerminal();
  if (haveTermios && outputIsTerminal) {
    // Before anything is drawn: a window smaller than 80 x 25 is reported
    // and waited for.
    WindowAnswer answer = waitForLargeEnoughWindow(0, 1, &charset);
    if (answer != WindowAnswer::Start) {
      quitBeforeStart = true;
      exitCodeBeforeStart = answer == WindowAnswer::Interrupted ? kInterruptedExitCode : 0;
      return;
    }
    writeAll(1, kScrollRegion);  // for the window's size now
  }
  if (outputIsTerminal) probeAmbiguousWidth();
  running = true;
}

HostSession::Impl::~Impl() {
  ending = true;
  printer.endOfRun();
  if (outputIsTerminal) writeAll(1, charset.encode(converter.finish()));
  noteScreenState();
  restoreTerminalNow();
  removeSignalHandlers();
  writeAll(2, lateFailures);
  if (endingSignal != 0) {
    // Ended as the signal ends a program, so that a shell (and a script
    // that started the game) sees the same as for the child.
    ::signal(endingSignal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, endingSignal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(endingSignal);
  }
}

// An MDELAY that gives no tick length (the program then waits with the usual
// one) is said once on standard error, in Japanese and English and in the
// locale's character set, before anything is drawn. When standard error is
// the terminal the screen is drawn on, the line is left standing for two
// seconds, so that it can be read before the first screen covers it. The
// programs this run starts (the chooser) share the setting and do not say it
// again.
void HostSession::Impl::noteBadDelaySetting() {
  constexpr const char* kSaidVariable = "KESIMO_MDELAY_SAID";
  const char* mdelay = std::getenv("MDELAY");
  if (mdelay == nullptr || Terminal::delayTickSetting(mdelay)) return;
  const char* said = std::getenv(kSaidVariable);
  if (said != nullptr && *said != '\0') return;
  const std::string most = std::to_string(Terminal::kMaxDelayLoopCount);
  const std::string usual = std::to_string(Terminal::kDefaultDelayLoopCount);
  std::string line = "MDELAY は 1 から " + most + " まで (マイクロ秒) の数にしてください。既定の " + usual +
                     " で動きます (MDELAY is a tick of 1 to " + most + " microseconds; running with the usual " +
                     usual + ")\n";
  LocaleText text;
  writeAll(2, text.encode(line));
  ::setenv(kSaidVariable, "1", 1);
  if (outputIsTerminal && ::isatty(2) == 1) {
    timespec pause{2, 0};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
}

// A page the printer did not take is told as an operating system's device
// error prompt would: one line on row 25, shown until a key (or a mouse
// button) is pressed, then the row is cleared and the program goes on; the
// key is not passed on. Without a terminal to show it on and to read the key
// from, the line goes to standard error and nothing waits.
void HostSession::Impl::reportPrinterFailure(const std::string& line) {
  if (ending) {
    lateFailures += line + "\n";
    return;
  }
  if (!(inputIsTerminal && outputIsTerminal && haveTermios && g_restore.armed)) {
    // A terminal in raw mode does not turn LF into CR LF by itself.
    writeAll(2, line + (g_restore.armed && ::isatty(2) == 1 ? "\r\n" : "\n"));
    return;
  }
  writeAll(1, "\x1b" "7" + converter.convert("\x1b[25;1H\x1b[0m" + printerLineForScreen(line) + "\x1b[K"));
  // Keys typed before the line appeared do not answer it.
  while (decoder.hasEvent()) decoder.takeEvent();
  while (true) {
    InputEvent e = nextInput(1000);
    if (e.kind == InputEvent::Kind::Byte || e.kind == InputEvent::Kind::End) break;
    bool press = e.kind == InputEvent::Kind::Mouse && !e.mouse.release && (e.mouse.buttonCode & (32 | 64)) == 0;
    if (press) break;
  }
  // The rest of the answering key (the bytes of an arrow key) goes too.
  while (decoder.hasEvent()) decoder.takeEvent();
  writeAll(1, converter.convert("\x1b[25;1H\x1b[0m\x1b[K") + "\x1b" "8");
}

void HostSession::Impl::installSignalHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction old{};
    if (::sigaction(kEndingSignals[i], nullptr, &old) != 0) continue;
    // A signal the program was started to ignore stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = onEndingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    if (::sigaction(kEndingSignals[i], &sa, &previous[i]) == 0) installed[i] = true;
  }
  // Stopping and continuing; a SIGTSTP the program was started to ignore
  // (no shell with job control) stays ignored, and Ctrl-Z then does nothing.
  constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};
  for (std::size_t i = 0; i < 2; ++i) {
    struct sigaction old{};
    if (::sigaction(kJobSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = i == 0 ? onSuspend : onContinue;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // interrupts a wait for input, which then draws the screen again
    if (::sigaction(kJobSignals[i], &sa, &previousJob[i]) == 0) installedJob[i] = true;
  }
}

void HostSession::Impl::removeSignalHandlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (installed[i]) ::sigaction(kEndingSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};
  for (std::size_t i = 0; i < 2; ++i) {
    if (installedJob[i]) ::sigaction(kJobSignals[i], &previousJob[i], nullptr);
    installedJob[i] = false;
  }
}

// Puts the terminal into the state the programs run in: raw keys without
// echo, scrolling kept within 25 rows, mouse reports as the program asked.
void HostSession::Impl::takeTerminal() {
  g_restore.armed = 1;
  if (haveTermios) ::tcsetattr(0, TCSADRAIN, &raw);
  if (outputIsTerminal) {
    std::string setup = kScrollRegion;
    if (mouseOn && inputIsTerminal) setup += kMouseOn;
    writeAll(1, setup);
  }
}

// Gives the terminal back as it was at start (for a child program).
void HostSession::Impl::handTerminalOver() {
  restoreTerminalNow(false);
}

void HostSession::Impl::probeAmbiguousWidth() {
  const char* forced = std::getenv("KESIMO_AMBIGUOUS");
  if (forced != nullptr && std::strcmp(forced, "wide") == 0) {
    converter.setAmbiguousWidth(AmbiguousWidth::Wide);
    return;
  }
  if (forced != nullptr && std::strcmp(forced, "narrow") == 0) {
    converter.setAmbiguousWidth(AmbiguousWidth::Narrow);
    return;
  }
  // Without a terminal to read the answer from, the usual narrow drawing is
  // assumed.
  if (!inputIsTerminal || !haveTermios) return;
  decoder.clearAnswers();
  std::string probe = "\x1b" "7\x1b[2;1H";
  probe += kProbeChar;
  probe += "\x1b[6n\x1b[c";
  writeAll(1, charset.encode(probe));
  std::int64_t deadline = nowMs() + kProbeWaitMs;
  while (!decoder.deviceAttributesSeen() && !inputEnded) {
    std::int64_t left = deadline - nowMs();
    if (left <= 0) break;
    pump(static_cast<int>(left));
  }
  std::optional<CursorPosition> report = decoder.lastCursorReport();
  bool wide = report && report->column == 3;
  converter.setAmbiguousWidth(wide ? AmbiguousWidth::Wide : AmbiguousWidth::Narrow);
  writeAll(1, "\x1b[2;1H  \x1b" "8");
}

void HostSession::Impl::writeScreen(std::string_view bytes) {
  if (outputIsTerminal) {
    followSignals();
    model.write(bytes);
    writeAll(1, charset.encode(converter.convert(bytes)));
    noteScreenState();
  } else {
    writeAll(1, bytes);
  }
}

// Waits up to timeoutMs (negative: without a timeout) for input and gives
// what arrives to the decoder. False when a signal ended the wait.
bool HostSession::Impl::pump(int timeoutMs) {
  followSignals();
  if (inputEnded) return true;
  pollfd p{0, POLLIN, 0};
  int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
  bool ended = false;
  bool interrupted = false;
  if (r < 0) {
    interrupted = errno == EINTR;
    ended = errno != EINTR && errno != EAGAIN;
  } else if (r > 0) {
    if (p.revents & POLLIN) {
      // From a pipe one byte at a time, so nothing is taken that a later
      // child program should read.
      unsigned char buf[64];
      ssize_t n = ::read(0, buf, inputIsTerminal ? sizeof buf : 1);
      if (n > 0) {
        feedTyped(std::string_view(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended = true;  // end of file, or a terminal that hung up (EIO)
      }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      ended = true;
    }
  }
  if (ended) {
    decoder.endOfInput();
    inputEnded = true;
  } else {
    decoder.timePassed(nowMs());
  }
  followSignals();
  return !interrupted;
}

// What arrived on standard input, to the decoder: typed on a terminal, in its
// character set, the suspend key (Ctrl-Z) stopping the program where it
// stands; from a pipe, console bytes.
void HostSession::Impl::feedTyped(std::string_view raw) {
  std::int64_t now = nowMs();
  if (!inputIsTerminal) {
    for (char c : raw) decoder.feed(static_cast<unsigned char>(c), now);
    return;
  }
  const cc_t suspendKey = haveTermios ? original.c_cc[VSUSP] : _POSIX_VDISABLE;
  while (!raw.empty()) {
    std::size_t at = suspendKey == _POSIX_VDISABLE ? std::string_view::npos : raw.find(static_cast<char>(suspendKey));
    for (char c : charset.decode(raw.substr(0, at))) decoder.feed(static_cast<unsigned char>(c), now);
    if (at == std::string_view::npos) return;
    suspendForKey();
    raw.remove_prefix(at + 1);
  }
}

// Ctrl-Z: stopped as by SIGTSTP, unless the program was started with it
// ignored (then the key does nothing).
void HostSession::Impl::suspendForKey() {
  if (installedJob[0]) ::raise(SIGTSTP);
}

// After a stop and a continue, or a change of the window's size: the
// terminal is taken again and the screen drawn whole. A window smaller than
// 80 x 25 is reported as at the start, and the program waits (its input
// with it) until it is large enough, Enter or Esc (which ends the program).
// While a child program holds the terminal, the child does this itself.
void HostSession::Impl::followSignals() {
  if (!running || ending || childRunning || (g_continued == 0 && g_resized == 0)) return;
  bool continued = g_continued != 0;
  g_continued = 0;
  g_resized = 0;
  if (!haveTermios && !outputIsTerminal) return;
  if (continued) takeTerminal();
  if (haveTermios && outputIsTerminal) {
    WindowAnswer answer = waitForLargeEnoughWindow(0, 1, &charset);
    if (answer == WindowAnswer::Quit) throw ProgramExit{0};
    if (answer == WindowAnswer::Interrupted) throw ProgramExit{kInterruptedExitCode};
  }
  if (outputIsTerminal) repaintWhole();
}

void HostSession::Impl::repaintWhole() {
  writeAll(1, kScrollRegion);
  writeAll(1, charset.encode(converter.convert(model.repaint())));
  noteScreenState();
}

// A negative wait lasts until the next input event: a key, a mouse report,
// the end of the input, or a signal (a window resize among them).
InputEvent HostSession::Impl::nextInput(int waitMilliseconds) {
  const bool untilInput = waitMilliseconds < 0;
  std::int64_t deadline = nowMs() + (waitMilliseconds > 0 ? waitMilliseconds : 0);
  while (true) {
    if (decoder.hasEvent()) return decoder.takeEvent();
    if (inputEnded) return {InputEvent::Kind::End};
    std::int64_t now = nowMs();
    std::int64_t timeout = untilInput ? -1 : std::max<std::int64_t>(deadline - now, 0);
    if (decoder.waiting()) {
      std::int64_t settle = std::max<std::int64_t>(decoder.millisecondsUntilSettled(now), 0);
      timeout = timeout < 0 ? settle : std::min(timeout, settle);
    }
    bool calm = pump(static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX)));
    if (decoder.hasEvent()) return decoder.takeEvent();
    if (inputEnded) return {InputEvent::Kind::End};
    if (untilInput ? !calm : nowMs() >= deadline) return {InputEvent::Kind::None};
  }
}

void HostSession::Impl::setMouseReporting(bool on) {
  mouseOn = on;
  // Reports come from the terminal on standard input; with input from a
  // pipe they would land in the terminal's own line editing.
  if (outputIsTerminal && inputIsTerminal) writeAll(1, on ? kMouseOn : kMouseOff);
}

// The last screen on the terminal's theme: the attributes are reset to the
// terminal's own before its erase and its lines, and the console's colours
// are no longer put in.
void HostSession::Impl::lastScreen() {
  if (!outputIsTerminal) return;
  converter.setColoursKeptReadable(false);
  if (!converter.consoleColours()) return;
  converter.setConsoleColours(false);
  writeAll(1, "\x1b[0m");
}

// The clock read to the nanosecond (time() may lag behind it by a few
// milliseconds), so that it agrees with sleepUntilNextSecond.
TimeOfDay HostSession::Impl::timeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t t = now.tv_sec;
  tm local{};
  ::localtime_r(&t, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

// Local time changes its second when the system clock does: one sleep to
// the next whole second of the system clock.
void HostSession::Impl::sleepUntilNextSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec until{now.tv_sec + 1, 0};
  while (true) {
    int rc = ::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
    if (rc == EINTR) continue;
    clock_gettime(CLOCK_REALTIME, &now);
    // The clock set back meanwhile: the second it shows now is waited out.
    if (rc == 0 && now.tv_sec < until.tv_sec) {
      until.tv_sec = now.tv_sec + 1;
      continue;
    }
    return;
  }
}

// A pause is a run of tick waits one right after the other. Each wait of
// such a run is timed from where the previous one was due to end, not from
// the moment it starts, so the few tens of microseconds every wake-up takes
// do not add up over a pause (and the calibration, made of the same runs,
// counts the ticks themselves). A wait that comes later than that, after
// other work, is timed from now.
void HostSession::Impl::sleepMicroseconds(std::int64_t microseconds) {
  if (microseconds <= 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::int64_t nowUs = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  constexpr std::int64_t kRunGapUs = 1000;
  bool inRun = lastWaitEndUs > 0 && nowUs >= lastWaitEndUs && nowUs - lastWaitEndUs <= kRunGapUs;
  std::int64_t untilUs = (inRun ? lastWaitEndUs : nowUs) + microseconds;
  lastWaitEndUs = untilUs;
  if (untilUs <= nowUs) return;
  timespec until{static_cast<time_t>(untilUs / 1000000), static_cast<long>(untilUs % 1000000) * 1000};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

std::optional<std::string> HostSession::Impl::environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// At once, or when standard error is the terminal the screen is drawn on,
// after the screen is given back; in the locale's character set.
void HostSession::Impl::note(std::string_view line) {
  std::string text = LocaleText().encode(std::string(line) + "\n");
  if (outputIsTerminal && ::isatty(2) == 1) {
    lateFailures += text;
  } else {
    writeAll(2, text);
  }
}

namespace {

// While a child program runs, the stopping signals are passed on to it (a
// Ctrl-C typed while the terminal is not in raw mode reaches both programs
// anyway). They are held back from the moment this is made until release(),
// once the child's number is known, so none is lost in between; the child
// starts with them unblocked and at their default. The previous handling
// comes back when this goes.
class StoppingSignalsPassedOn {
 public:
  StoppingSignalsPassedOn() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (int sig : kStoppingSignals) sigaddset(&stopping, sig);
    ::sigprocmask(SIG_BLOCK, &stopping, &oldMask_);
    struct sigaction passOn{};
    passOn.sa_handler = onStoppingSignalDuringChild;
    sigemptyset(&passOn.sa_mask);
    passOn.sa_flags = 0;  // interrupts the wait for the child
    sigemptyset(&defaults_);
    for (std::size_t i = 0; i < kCount; ++i) {
      struct sigaction old{};
      if (::sigaction(kStoppingSignals[i], nullptr, &old) != 0) continue;
      // A signal this program was started to ignore stays ignored, by the child too.
      if (old.sa_handler == SIG_IGN) continue;
      sigaddset(&defaults_, kStoppingSignals[i]);
      replaced_[i] = ::sigaction(kStoppingSignals[i], &passOn, &oldActions_[i]) == 0;
    }
    g_passedOn = 0;
  }
  ~StoppingSignalsPassedOn() {
    release();
    for (std::size_t i = 0; i < kCount; ++i) {
      if (replaced_[i]) ::sigaction(kStoppingSignals[i], &oldActions_[i], nullptr);
    }
  }
  StoppingSignalsPassedOn(const StoppingSignalsPassedOn&) = delete;
  StoppingSignalsPassedOn& operator=(const StoppingSignalsPassedOn&) = delete;

  // A signal held back is passed on now.
  void release() {
    if (released_) return;
    released_ = true;
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  const sigset_t& defaults() const { return defaults_; }
  const sigset_t& childMask() const { return oldMask_; }

 private:
  static constexpr std::size_t kCount = sizeof kStoppingSignals / sizeof kStoppingSignals[0];
  sigset_t oldMask_{};
  sigset_t defaults_{};
  struct sigaction oldActions_[kCount]{};
  bool replaced_[kCount]{};
  bool released_ = false;
};

// The child's argv: its name, then the command line's other words as UTF-8.
std::vector<std::string> childArguments(const std::string& name, const std::vector<std::string>& words) {
  std::vector<std::string> args{name};
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(sjis::toUtf8(words[i]));
  return args;
}

// The DOS error code for a program that could not be started.
int dosErrorOfSpawn(int error) {
  return error == ENOENT ? dosError::FileNotFound : (error == ENOTDIR ? dosError::PathNotFound : dosError::AccessDenied);
}

}  // namespace

int HostSession::Impl::runProgram(const std::vector<std::string>& words) {
  if (words.empty()) return dosError::FileNotFound;
  std::string path, name;
  int found = findProgram(sjis::toUtf8(words[0]), path, name);
  if (found != 0) {
    sayNotStarted(found, name, path.empty() ? name : path);
    return found;
  }
  std::vector<std::string> args = childArguments(name, words);
  bool terminalHeld = g_restore.armed != 0;
  int spawnError = 0;
  ChildEnd end;
  {
    StoppingSignalsPassedOn handOver;
    if (terminalHeld) handTerminalOver();
    childRunning = true;
    pid_t pid = -1;
    spawnError = spawnChild(path, args, handOver.defaults(), handOver.childMask(), pid);
    if (spawnError == 0) g_childPid = pid;
    handOver.release();
    if (spawnError == 0) end = waitForChild(pid);
    g_childPid = 0;
  }
  childRunning = false;
  // What happened to the window meanwhile the child has followed itself.
  g_resized = 0;
  g_continued = 0;

  // A child stopped by one of the stopping signals or by Ctrl-C stops this
  // program too, with the same outcome.
  int stoppedBy = g_passedOn;
  g_passedOn = 0;
  const bool started = spawnError == 0;
  if (started && stoppedBy == 0 && WIFSIGNALED(end.status) && isStoppingSignal(WTERMSIG(end.status))) {
    stoppedBy = WTERMSIG(end.status);
  }
  bool interrupted = started && stoppedBy == 0 && WIFEXITED(end.status) && WEXITSTATUS(end.status) == kInterruptedExitCode;
  if (terminalHeld && (stoppedBy != 0 || interrupted)) endAfterStoppedChild(stoppedBy, end.killed);

  if (terminalHeld) takeTerminal();
  if (!started) {
    sayNotStarted(dosErrorOfSpawn(spawnError), name, path);
    return dosErrorOfSpawn(spawnError);
  }
  // The child ended with the terminal's own default attributes.
  if (terminalHeld && outputIsTerminal) writeAll(1, converter.defaultAttributes());
  return 0;
}

// Starts the program at path; 0 with pid set, or the error that kept it from starting.
int HostSession::Impl::spawnChild(const std::string& path, std::vector<std::string>& args, const sigset_t& defaults,
                                  const sigset_t& childMask, pid_t& pid) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &childMask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

// Waits until the child has ended. A child that stops (Ctrl-Z or SIGTSTP in
// it) stops this program too, so that the shell gets the terminal back; both
// go on together. Once a stopping signal was passed on, the child is given a
// moment to end and give the terminal back, then it is ended for good.
HostSession::Impl::ChildEnd HostSession::Impl::waitForChild(pid_t pid) {
  ChildEnd end;
  std::int64_t deadline = 0;
  while (true) {
    pid_t r = ::waitpid(pid, &end.status, WUNTRACED | (g_passedOn != 0 ? WNOHANG : 0));
    if (r == pid && WIFSTOPPED(end.status)) {
      if (installedJob[0]) ::raise(SIGTSTP);
      ::kill(pid, SIGCONT);
      continue;
    }
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (g_passedOn == 0) continue;
    if (deadline == 0) deadline = nowMs() + kChildEndingMs;
    if (nowMs() >= deadline) {
      ::kill(pid, SIGKILL);
      end.killed = true;
      while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    timespec nap{0, 10 * 1000 * 1000};
    ::nanosleep(&nap, nullptr);
  }
  return end;
}

// The child has given the terminal back as it got it, unless it had no time
// to (it was ended for good, or was ended some other way while it held the
// terminal in raw mode): then it is given back here, on a screen cleared in
// the terminal's own colours. Either way the terminal is restored once, and
// this program ends without drawing anything more: with the signal that
// stopped it, or with the exit code of Ctrl-C.
void HostSession::Impl::endAfterStoppedChild(int signal, bool childKilled) {
  termios now{};
  bool leftRaw = haveTermios && ::tcgetattr(0, &now) == 0 && !sameTerminalSettings(now, original);
  if (childKilled || leftRaw) {
    g_restore.armed = 1;
    g_restore.clearedInBlack = 1;
    restoreTerminalNow();
  }
  endingSignal = signal;
  throw ProgramExit{signal != 0 ? 128 + signal : kInterruptedExitCode};
}

// A program that could not be started: the host says so as the command
// interpreter would, in one line naming what it looked for, shown for two
// seconds on a terminal (the caller then goes on); without a terminal the
// line goes to standard error and nothing waits.
void HostSession::Impl::sayNotStarted(int code, const std::string& name, const std::string& where) {
  bool notFound = code == dosError::FileNotFound || code == dosError::PathNotFound;
  std::string line = name + (notFound ? " が見つかりません: " : " を起動できません: ") + where;
  if (!outputIsTerminal) {
    writeAll(2, line + "\n");
    return;
  }
  std::string shiftJis;
  if (!sjis::fromUtf8(line, shiftJis)) shiftJis = name + ": " + std::to_string(code);
  writeScreen(shiftJis + "\r\n");
  timespec pause{2, 0};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// ---- HostSession -------------------------------------------------------------

HostSession::HostSession(int argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
HostSession::~HostSession() = default;

Platform& HostSession::platform() { return *impl_; }
const std::string& HostSession::commandLine() const { return impl_->commandLine; }
bool HostSession::quitBeforeStart() const { return impl_->quitBeforeStart; }
int HostSession::exitCodeBeforeStart() const { return impl_->exitCodeBeforeStart; }

}  // namespace kesimo
