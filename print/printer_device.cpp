#include "print/printer_device.h"

#include "text/error_reason.h"
#include "print/pdf_printer.h"
#include "text/dos_names.h"
#include "text/text.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

extern char** environ;

namespace kesimo {
namespace {

std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How a write to a destination ended.
struct WriteOutcome {
  bool whole = false;
  bool timedOut = false;
  bool broken = false;  // the reader has gone (EPIPE)
  std::string reason;   // why not, when not whole
};

// Writes bytes to a descriptor opened without blocking, waiting at most
// milliseconds for a destination that takes nothing. A reader that has gone
// must not end the program: SIGPIPE is held back while writing and a pending
// one is taken away afterwards.
WriteOutcome writeWithin(int fd, std::string_view bytes, int milliseconds) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  WriteOutcome outcome;
  std::int64_t deadline = nowMs() + milliseconds;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    int error = n == 0 ? EAGAIN : errno;  // a device that took nothing: wait as for a full one
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      std::int64_t left = deadline - nowMs();
      if (left <= 0) {
        outcome.timedOut = true;
        outcome.reason = "時間内に終わりませんでした (timed out)";
        break;
      }
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left));
      continue;
    }
    outcome.broken = error == EPIPE;
    outcome.reason = reasonWithSystemText(error, true);
    break;
  }
  if (outcome.broken) {
    timespec zero{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  outcome.whole = bytes.empty();
  return outcome;
}

// A command that ended with a status other than 0, as the shell tells
// it: 127 is a command the shell did not find, 126 one it could not run.
std::string commandFailure(int status) {
  std::string code = "exit status " + std::to_string(status);
  if (status == 127) return "コマンドが見つかりません (" + code + ")";
  if (status == 126) return "コマンドを実行できません (" + code + ")";
  return "コマンドが失敗しました (" + code + ")";
}

// Waits until the child has ended or the time is up; true when it ended
// (and has been reaped).
bool waitForChild(pid_t child, int milliseconds, int& status) {
  std::int64_t deadline = nowMs() + milliseconds;
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  while (true) {
    status = -1;
    pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) {
      if (pidfd >= 0) ::close(pidfd);
      return true;
    }
    std::int64_t left = deadline - nowMs();
    if (left <= 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left));
    } else {
      timespec nap{0, 10 * 1000 * 1000};
      ::nanosleep(&nap, nullptr);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return false;
}

}  // namespace

// ---- File -----------------------------------------------------------------

FilePrinter::~FilePrinter() { closePage(); }

bool FilePrinter::openPage() {
  if (fd_ >= 0) return true;
  failure_.clear();
  // Without blocking: a FIFO that nobody reads is refused (ENXIO) instead
  // of holding the program until a reader comes.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) fail(reasonWithSystemText(errno, true));
  return fd_ >= 0;
}

void FilePrinter::writePage(std::string_view bytes) {
  if (fd_ < 0) return;
  WriteOutcome outcome = writeWithin(fd_, bytes, finishMilliseconds_);
  if (outcome.whole) return;
  fail(outcome.reason);
  ::close(fd_);
  fd_ = -1;
}

void FilePrinter::closePage() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

// ---- Command --------------------------------------------------------------

CommandPrinter::~CommandPrinter() { closePage(); }

bool CommandPrinter::openPage() {
  if (fd_ >= 0) return true;
  lastPageSucceeded_ = false;
  failure_.clear();
  writeBroken_ = writeTimedOut_ = false;
  if (arguments_.empty() || arguments_.back().find_first_not_of(" \t") == std::string::npos) {
    fail("コマンドがありません (no command)");
    return false;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    fail(reasonWithSystemText(errno, true));
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group, so the whole job can be ended if it hangs.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
  for (std::string& word : arguments_) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program_.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    fail(reasonWithSystemText(rc, true));
    return false;
  }
  child_ = pid;
  fd_ = pipeFds[1];
  // The page is written without blocking, so a command that stops reading
  // cannot hold the program up for longer than its finishing time.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return true;
}

void CommandPrinter::writePage(std::string_view bytes) {
  if (fd_ < 0) return;
  WriteOutcome outcome = writeWithin(fd_, bytes, finishMilliseconds_);
  if (outcome.whole) return;
  // The command does not take the page: the rest of it is dropped. A
  // command that has ended is reported by how it ended (closePage).
  ::close(fd_);
  fd_ = -2;
  writeBroken_ = outcome.broken;
  writeTimedOut_ = outcome.timedOut;
  if (!outcome.broken) fail(outcome.reason);
}

void CommandPrinter::closePage() {
  bool whole = fd_ >= 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ <= 0) return;
  int status = -1;
  // A command that already took nothing for its whole finishing time is
  // not waited for again.
  if (!writeTimedOut_ && waitForChild(child_, finishMilliseconds_, status)) {
    lastPageSucceeded_ = whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      fail(commandFailure(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
      const char* name = ::strsignal(WTERMSIG(status));
      fail("コマンドが止められました (" +
           (name != nullptr ? std::string(name) : "signal " + std::to_string(WTERMSIG(status))) + ")");
    } else if (writeBroken_) {
      fail(reasonWithSystemText(EPIPE, true));
    }
  } else {
    fail("時間内に終わりませんでした (timed out)");
    ::kill(-child_, SIGKILL);
    ::kill(child_, SIGKILL);
    int ignored = 0;
    while (::waitpid(child_, &ignored, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

// ---- Destination and pages -------------------------------------------------

std::unique_ptr<PrinterDevice> makePrinterDevice(const char* destination) {
  if (destination == nullptr || *destination == '\0') return std::make_unique<FilePrinter>("PRN.TXT");
  if (destination[0] == '|') return std::make_unique<CommandPrinter>(destination + 1);
  if (isPdfDestination(destination)) return makePdfPrinter(destination);
  return std::make_unique<FilePrinter>(destination);
}

std::string printerDestinationName(const char* destination) {
  return destination == nullptr || *destination == '\0' ? std::string("PRN.TXT") : std::string(destination);
}

namespace {

// The columns of one screen line that row 25 shows without wrapping.
constexpr std::size_t kLineColumns = 79;
// The reason is kept whole: a destination's name gives way to it, down to
// its first few characters (an enormous reason is then cut by the screen).
constexpr std::size_t kLeastNameColumns = 8;

// Goes through a UTF-8 text a character at a time (each byte of a broken
// sequence counts as one), giving each with its screen form: its Shift-JIS
// bytes, a byte to a column, or "?" when it has none.
template <class Each>
void forEachScreenCharacter(std::string_view text, Each each) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t ignored = 0;
    std::size_t length = std::max<std::size_t>(utf8::sequenceAt(text, pos, ignored), 1);
    std::string_view character = text.substr(pos, length);
    std::string shiftJis;
    if (!sjis::fromUtf8(character, shiftJis)) shiftJis = "?";
    if (!each(character, std::string_view(shiftJis))) return;
    pos += length;
  }
}

std::size_t screenColumns(std::string_view utf8) {
  std::size_t columns = 0;
  forEachScreenCharacter(utf8, [&](std::string_view, std::string_view shown) {
    columns += shown.size();
    return true;
  });
  return columns;
}

}  // namespace

// A name too long for the line keeps its start, cut at a whole character,
// and "..." after it.
std::string printerFailureLine(std::string_view destination, std::string_view reason) {
  const std::string prefix = "印刷できません: ";
  const std::string rest = ": " + std::string(reason);
  std::size_t around = screenColumns(prefix) + screenColumns(rest);
  std::size_t room = around + kLeastNameColumns < kLineColumns ? kLineColumns - around : kLeastNameColumns;
  std::string name;
  if (screenColumns(destination) <= room) {
    name.assign(destination);
  } else {
    std::size_t columns = 0;
    forEachScreenCharacter(destination, [&](std::string_view character, std::string_view shown) {
      if (columns + shown.size() + 3 > room) return false;
      columns += shown.size();
      name += character;
      return true;
    });
    name += "...";
  }
  return prefix + name + rest;
}

std::string printerLineForScreen(std::string_view utf8Line) {
  std::string out;
  forEachScreenCharacter(utf8Line, [&](std::string_view, std::string_view shown) {
    out += shown;
    return true;
  });
  sjis::makeDisplayable(out);
  return std::string(dos::cutToBytes(out, kLineColumns));
}

void PrinterPort::reportFailure() {
  if (device_ && !device_->failure().empty() && onFailure_) onFailure_(printerFailureLine(destination_, device_->failure()));
}

void PrinterPort::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (page_ == Page::None) {
      page_ = device_ && device_->openPage() ? Page::Open : Page::Dropped;
      if (page_ == Page::Dropped) reportFailure();
    }
    std::size_t formFeed = bytes.find('\f');
    std::string_view part = bytes.substr(0, formFeed == std::string_view::npos ? bytes.size() : formFeed + 1);
    if (page_ == Page::Open) {
      device_->writePage(part);
      if (!device_->failure().empty()) {
        // The destination stopped taking the page: the rest of it is
        // dropped, and the failure is told once.
        device_->closePage();
        reportFailure();
        page_ = Page::Dropped;
      }
    }
    bytes.remove_prefix(part.size());
    if (formFeed != std::string_view::npos) {
      if (page_ == Page::Open) {
        device_->closePage();
        reportFailure();
      }
      page_ = Page::None;
    }
  }
}

void PrinterPort::endOfRun() {
  if (page_ == Page::Open) {
    device_->closePage();
    reportFailure();
  }
  page_ = Page::None;
}

}  // namespace kesimo
