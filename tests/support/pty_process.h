// Runs one program on a pseudo-terminal of its own, or on pipes, and talks to
// it directly: bytes typed into the master side, everything the program
// writes read back from it, the terminal settings before and after, the
// program's exit status and resource use. Used by the fault tests and the
// benchmark, where a program must be hung up, killed at a chosen moment or
// timed closely, which a terminal multiplexer in between would blur.
//
// Everything waits with poll() and deadlines; nothing sleeps for a fixed time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace kesimo::testing {

inline std::int64_t monotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct ProcessOptions {
  // Variables added to (or replacing those of) this process's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // Working directory; empty: this process's.
  std::string directory;
  int columns = 80;
  int rows = 25;
  // Start the program with SIGHUP ignored, as nohup does.
  bool ignoreHangup = false;
  // For runOnPipes: the file standard error is written to; empty: /dev/null.
  std::string errorFile;
  // For runOnPipes: a file standard input is read from instead of the input
  // given (/dev/zero, say); empty: the pipe.
  std::string inputFile;
};

namespace detail {

// argv and envp prepared before fork, so the child only calls what is safe
// between fork and exec.
struct ExecImage {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;

  ExecImage(const std::vector<std::string>& command, const ProcessOptions& options) : args(command) {
    for (char** e = environ; *e != nullptr; ++e) {
      std::string_view entry(*e);
      std::string_view name = entry.substr(0, entry.find('='));
      bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                                  [&](const auto& kv) { return kv.first == name; });
      if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    // What the programs remember per user never goes to the home folder of
    // whoever runs the tests.
    bool stateGiven = std::any_of(env.begin(), env.end(),
                                  [](const std::string& e) { return e.rfind("XDG_STATE_HOME=", 0) == 0; });
    if (!stateGiven) {
      env.push_back("XDG_STATE_HOME=" + (std::filesystem::temp_directory_path() / "kesimo-test-state").string());
    }
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// The child's side after fork: default signal handling, then the program.
[[noreturn]] inline void execChild(const ExecImage& image, const ProcessOptions& options) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGALRM}) signal(sig, SIG_DFL);
  if (options.ignoreHangup) signal(SIGHUP, SIG_IGN);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  execve(image.argv[0], image.argv.data(), image.envp.data());
  _exit(127);
}

// Output of a short helper command whose standard input is fd.
inline std::string runWithInput(const std::vector<std::string>& command, int inputFd) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inputFd, 0);
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  while (pid > 0) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (pid > 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

inline void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace detail

// The text of /proc/<pid>/<entry>; empty when the process is gone, also when
// it ends while the text is read.
inline std::string procText(pid_t pid, const char* entry) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + entry;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) text.clear();
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The state letter of a process (R, S, T, Z...) from /proc/<pid>/stat; 0
// when it is gone.
inline char processState(pid_t pid) {
  const std::string stat = procText(pid, "stat");
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

// The peak resident memory of a running process, in KiB (0 when unknown).
inline long peakKiB(pid_t pid) {
  const std::string status = procText(pid, "status");
  std::size_t at = status.find("\nVmHWM:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 7);
}

// Whether a program's output leaves the terminal reporting the mouse: the
// last of the private mode switches 1000, 1002 and 1003 that it sent.
inline bool leavesMouseReporting(std::string_view output) {
  bool on[3] = {false, false, false};
  std::size_t pos = 0;
  while ((pos = output.find("\x1b[?", pos)) != std::string_view::npos) {
    pos += 3;
    std::vector<int> modes{0};
    while (pos < output.size() && ((output[pos] >= '0' && output[pos] <= '9') || output[pos] == ';')) {
      if (output[pos] == ';') {
        modes.push_back(0);
      } else if (modes.back() < 100000) {
        modes.back() = modes.back() * 10 + (output[pos] - '0');
      }
      ++pos;
    }
    if (pos >= output.size() || (output[pos] != 'h' && output[pos] != 'l')) continue;
    for (int mode : modes) {
      if (mode == 1000) on[0] = output[pos] == 'h';
      if (mode == 1002) on[1] = output[pos] == 'h';
      if (mode == 1003) on[2] = output[pos] == 'h';
    }
  }
  return on[0] || on[1] || on[2];
}

// How a program ended.
struct ProcessEnd {
  bool ended = false;
  bool signalled = false;
  int code = -1;    // exit code, or the signal's number when signalled
  rusage usage{};   // of the program (and its waited-for children)
  std::int64_t endedAtUs = 0;

  // The shell's way of writing it: the exit code, or 128 + the signal.
  int shellStatus() const { return !ended ? -1 : (signalled ? 128 + code : code); }
};

inline void recordEnd(ProcessEnd& end, int status, const rusage& usage) {
  end.ended = true;
  end.signalled = WIFSIGNALED(status);
  end.code = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  end.usage = usage;
  end.endedAtUs = monotonicMicros();
}

class PtyProcess {
 public:
  PtyProcess(const std::vector<std::string>& command, ProcessOptions options = {}) : options_(std::move(options)) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(options_.columns);
    size.ws_row = static_cast<unsigned short>(options_.rows);
    int slave = -1;
    char name[128] = {};
    if (openpty(&master_, &slave, name, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    slaveName_ = name;
    settingsBefore_ = detail::runWithInput({"stty", "-g"}, slave);
    detail::ExecImage image(command, options_);
    startedAtUs_ = monotonicMicros();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      detail::execChild(image, options_);
    }
    close(slave);
    detail::setNonBlocking(master_);
  }

  ~PtyProcess() {
    if (pid_ > 0 && !end_.ended) {
      kill(pid_, SIGKILL);
      reap(true);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::int64_t startedAtUs() const { return startedAtUs_; }
  const std::string& output() const { return output_; }
  std::size_t mark() const { return output_.size(); }
  const std::string& slaveName() const { return slaveName_; }
  const std::string& settingsBefore() const { return settingsBefore_; }

  // The terminal's settings now (stty -g), read through the slave side.
  std::string settingsNow() const {
    int fd = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string settings = detail::runWithInput({"stty", "-g"}, fd);
    close(fd);
    return settings;
  }

  // Takes in what the program has written, waiting up to timeoutMs for the
  // first bytes. Returns false once the terminal has no writer left.
  bool pump(int timeoutMs) {
    if (master_ < 0 || outputClosed_) return false;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r <= 0) return true;
    char buf[65536];
    while (true) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        output_.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return true;
      outputClosed_ = true;  // EIO: every slave descriptor is closed
      return false;
    }
  }

  // Waits until the output from position `from` on contains text; false
  // when the time is up or the program has ended without writing it.
  bool waitFor(std::string_view text, int timeoutMs, std::size_t from = 0) {
    return waitForAny({text}, timeoutMs, from) == 0;
  }

  // Waits for the first of several texts (from position `from`); returns its
  // index, or -1 when the time is up or no more output can come.
  int waitForAny(std::initializer_list<std::string_view> texts, int timeoutMs, std::size_t from = 0) {
    std::int64_t deadline = monotonicMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    while (true) {
      std::size_t best = std::string::npos;
      int index = -1, i = 0;
      for (std::string_view t : texts) {
        std::size_t at = output_.find(t, std::min(from, output_.size()));
        if (at != std::string::npos && at < best) {
          best = at;
          index = i;
        }
        ++i;
      }
      if (index >= 0) return index;
      std::int64_t left = deadline - monotonicMicros();
      if (left <= 0 || master_ < 0 || outputClosed_) return -1;
      pump(static_cast<int>(std::min<std::int64_t>(left / 1000 + 1, 50)));
    }
  }

  // Waits until the program writes something after position `from`.
  bool waitForOutputAfter(std::size_t from, int timeoutMs) {
    std::int64_t deadline = monotonicMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    while (output_.size() <= from) {
      std::int64_t left = deadline - monotonicMicros();
      if (left <= 0) return false;
      if (!pump(static_cast<int>(left / 1000 + 1)) && output_.size() <= from) return false;
    }
    return true;
  }

  // Types bytes into the terminal, reading the program's output meanwhile so
  // neither side can block the other. Gives up when the program has ended or
  // takes nothing for timeoutMs.
  bool write(std::string_view bytes, int timeoutMs = 5000) {
    std::int64_t lastProgress = monotonicMicros();
    while (!bytes.empty() && master_ >= 0) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        lastProgress = monotonicMicros();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;
      if (checkEnded()) return false;
      if (monotonicMicros() - lastProgress > static_cast<std::int64_t>(timeoutMs) * 1000) return false;
      pollfd p{master_, POLLIN | POLLOUT, 0};
      poll(&p, 1, 20);
      if (p.revents & POLLIN) pump(0);
    }
    return bytes.empty();
  }

  // Closes the master side: the terminal hangs up.
  void hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  void signal(int sig) const {
    if (pid_ > 0 && !end_.ended) kill(pid_, sig);
  }

  // True once the program has ended (it is reaped on the way).
  bool checkEnded() { return end_.ended || reap(false); }

  // Waits for the program to end, reading its output meanwhile.
  bool waitForEnd(int timeoutMs) {
    std::int64_t deadline = monotonicMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    while (!checkEnded()) {
      std::int64_t left = deadline - monotonicMicros();
      if (left <= 0) return false;
      if (master_ >= 0 && !outputClosed_) {
        pump(static_cast<int>(std::min<std::int64_t>(left / 1000 + 1, 5)));
      } else {
        timespec nap{0, 1000000};
        nanosleep(&nap, nullptr);
      }
    }
    if (master_ >= 0) pump(0);
    return true;
  }

  const ProcessEnd& end() const { return end_; }

 private:
  bool reap(bool block) {
    if (pid_ <= 0 || end_.ended) return end_.ended;
    int status = 0;
    rusage usage{};
    pid_t r;
    do {
      r = wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) recordEnd(end_, status, usage);
    return end_.ended;
  }

  ProcessOptions options_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string slaveName_;
  std::string settingsBefore_;
  std::string output_;
  bool outputClosed_ = false;
  std::int64_t startedAtUs_ = 0;
  ProcessEnd end_;
};

// Runs a program with its standard input and output on pipes: input is fed
// while the output is read, then standard input is closed. The program is
// killed when it has not ended timeoutMs after the start.
struct PipeRun {
  std::string output;
  ProcessEnd end;
  bool timedOut = false;
  std::size_t inputTaken = 0;  // bytes of input the program read before it ended
  std::int64_t elapsedUs = 0;
};

inline PipeRun runOnPipes(const std::vector<std::string>& command, std::string_view input, int timeoutMs,
                          ProcessOptions options = {}) {
  PipeRun run;
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  detail::ExecImage image(command, options);
  std::int64_t start = monotonicMicros();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();  // no controlling terminal: the program sees pipes only
    int inputFd = options.inputFile.empty() ? in[0] : open(options.inputFile.c_str(), O_RDONLY);
    dup2(inputFd, 0);
    dup2(out[1], 1);
    const char* errors = options.errorFile.empty() ? "/dev/null" : options.errorFile.c_str();
    int errorFd = open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errorFd >= 0) dup2(errorFd, 2);
    detail::execChild(image, options);
  }
  close(in[0]);
  close(out[1]);
  detail::setNonBlocking(in[1]);
  detail::setNonBlocking(out[0]);
  // Writing into a pipe whose reader has gone must not end this process.
  struct sigaction ignore {}, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  int writeFd = in[1];
  int readFd = out[0];
  std::int64_t deadline = start + static_cast<std::int64_t>(timeoutMs) * 1000;
  std::size_t sent = 0;
  if (input.empty()) {
    close(writeFd);
    writeFd = -1;
  }
  while (readFd >= 0) {
    std::int64_t left = deadline - monotonicMicros();
    if (left <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p[2] = {{readFd, POLLIN, 0}, {writeFd, POLLOUT, 0}};
    int count = writeFd >= 0 ? 2 : 1;
    poll(p, static_cast<nfds_t>(count), static_cast<int>(std::min<std::int64_t>(left / 1000 + 1, 100)));
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[65536];
      ssize_t n = read(readFd, buf, sizeof buf);
      if (n > 0) {
        run.output.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(readFd);
        readFd = -1;
      }
    }
    if (writeFd >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(writeFd, input.data() + sent, std::min<std::size_t>(input.size() - sent, 65536));
      if (n > 0) sent += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
        close(writeFd);
        writeFd = -1;
      }
    }
  }
  if (readFd >= 0) close(readFd);
  if (writeFd >= 0) close(writeFd);
  int status = 0;
  rusage usage{};
  // The output has closed: the program is ending or gone. A program that
  // closed its output and lingers is still bounded by the deadline.
  while (true) {
    pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (monotonicMicros() > deadline && !run.timedOut) {
      run.timedOut = true;
      kill(pid, SIGKILL);
    }
    timespec nap{0, 1000000};
    nanosleep(&nap, nullptr);
  }
  recordEnd(run.end, status, usage);
  sigaction(SIGPIPE, &old, nullptr);
  run.inputTaken = sent;
  run.elapsedUs = monotonicMicros() - start;
  return run;
}

}  // namespace kesimo::testing
