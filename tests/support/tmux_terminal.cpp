/*
 * Drives a program inside a private tmux server by running the tmux command line once per request
 * and reading what it prints. The constructor writes a configuration, starts a shell wrapper
 * around the program and lets that wrapper leave its results as files in a state folder. Input
 * goes out through send-keys, the screen comes back through capture-pane, and the waiting methods
 * repeat such reads until a condition or a deadline is met. The socket name and the state folder
 * tie these calls together, and the destructor ends the server before it deletes the folder.
 */
#include "tests/support/tmux_terminal.h"

#include <clocale>
#include <cwchar>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kesimo::testing {

// Decodes the bytes before the marker and adds up their cell widths. For a marker after one
// full-width character, find gives byte 3, the single step adds 2, and the result is column 3.
int columnOf(const std::string& line, const std::string& marker) {
  std::size_t at = line.find(marker);
  if (at == std::string::npos) return 0;
  // mbrtowc and wcwidth both follow LC_CTYPE, so a UTF-8 locale has to be set before the first
  // character is decoded.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::mbstate_t state{};
  int column = 1;
  std::size_t pos = 0;
  while (pos < at) {
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, line.data() + pos, at - pos, &state);
    // mbrtowc reports malformed or cut-off input as huge values of an unsigned type, so one
    // comparison catches both; a NUL character gives 0 and would otherwise loop forever.
    if (n == 0 || n > at - pos) return -1;
    column += ::wcwidth(wc);
    pos += n;
  }
  return column;
}
namespace {

constexpr const char* kSession = "probe";
constexpr int kPollMs = 20;

void nap(int milliseconds) {
  timespec ts{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept remainder back into ts, so a signal only splits the sleep and
  // does not restart it.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The monotonic clock keeps deadlines unaffected by changes to the system time.
std::int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs a program (searched in PATH, no shell) and returns its output.
std::string capture(const std::vector<std::string>& args, int* status) {
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made by dup2 as its
  // standard output stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or read would never see the end of the
  // output.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    while (true) {
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fds[0]);
  int st = -1;
  if (rc == 0) {
    // Waiting comes after the output is drained, because a child blocked on a full pipe would
    // never exit.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  // The status is -1 both when the program could not be started and when a signal ended it.
  if (status) *status = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// A file that does not exist reads as an empty string, which is how ended() and exitStatus() see
// that no status has been written yet.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string trimLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

bool TmuxTerminal::available() {
  int status = -1;
  capture({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxTerminal::TmuxTerminal(std::vector<std::string> command, TmuxOptions options) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kesimo-tmux-XXXXXX";
  // mkdtemp replaces the six X characters inside pattern itself, so pattern holds the real folder
  // name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  stateDir_ = pattern;
  directory_ = options.directory;
  if (directory_.empty()) {
    directory_ = stateDir_ + "/work";
    std::filesystem::create_directory(directory_);
  }
  static std::atomic<int> counter{0};
  // The process id separates test processes, the counter separates terminals within one process,
  // and the last six characters are the random part from mkdtemp.
  socket_ = "kesimo-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
            stateDir_.substr(stateDir_.size() - 6);

  // The options are in place before the pane starts, so even a program that
  // ends at once leaves its pane and exit status behind.
  std::string config = stateDir_ + "/tmux.conf";
  {
    std::ofstream conf(config);
    conf << "set -g escape-time 0\n"
         << "set -g status off\n"
         << "set -g remain-on-exit on\n"
         << "set -g history-limit 100\n";
    for (const std::string& line : options.settings) conf << line << "\n";
  }
  // The wrapper records the settings and the exit status in files and then
  // keeps the pane open, so the program's last screen stays as it was.
  const std::string d = "'" + stateDir_ + "/";
  // d opens a single quote that each file name closes. "$@" runs the command with its arguments
  // unchanged. The status is written under another name and then renamed, so a poll never reads a
  // half-written file, and it comes after the settings, so those are complete once it exists.
  std::string script = "stty -g > " + d + "before' 2>/dev/null; \"$@\"; rc=$?; stty -g > " + d +
                       "after' 2>/dev/null; echo $rc > " + d + "status.new' && mv " + d + "status.new' " + d +
                       "status'; exec sleep 600";
  // -f is an option of tmux itself and must stand before new-session; tmux() puts the program name
  // and socket in front of it.
  std::vector<std::string> args = {"-f", config, "new-session", "-d", "-s", kSession,
                                   "-x", std::to_string(options.columns), "-y", std::to_string(options.rows),
                                   "-c", directory_, "env"};
  // What the programs remember per user goes to the test's own folder,
  // never to the home folder of whoever runs the tests.
  args.push_back("XDG_STATE_HOME=" + stateDir_ + "/state");
  // These follow XDG_STATE_HOME, and env lets a later assignment win, so a test can still choose
  // its own state folder.
  for (const auto& [name, value] : options.environment) args.push_back(name + "=" + value);
  // The second sh becomes $0 of the script, which leaves exactly the command's words in "$@".
  args.insert(args.end(), {"sh", "-c", script, "sh"});
  args.insert(args.end(), command.begin(), command.end());
  int status = -1;
  tmux(args, &status);
  if (status != 0) throw std::runtime_error("tmux did not start");
}

TmuxTerminal::~TmuxTerminal() {
  // The server goes first, so that the pane is shut down before its files are removed. A working
  // directory supplied through the options lies outside this cleanup unless it is within the state
  // folder.
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(stateDir_, ignored);
}

void TmuxTerminal::resize(int columns, int rows) {
  tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxTerminal::tmux(std::vector<std::string> args, int* status) {
  args.insert(args.begin(), {"tmux", "-u", "-L", socket_});
  return capture(args, status);
}

std::string TmuxTerminal::display(const std::string& format) {
  // Without its line end the answer can be compared directly, as with "1" for a flag.
  return trimLine(tmux({"display-message", "-p", "-t", kSession, format}));
}

void TmuxTerminal::sendText(std::string_view text) {
  // -l types the text literally, so "Enter" arrives as five letters, and -- keeps text that begins
  // with a dash from being read as an option.
  tmux({"send-keys", "-t", kSession, "-l", "--", std::string(text)});
}

void TmuxTerminal::sendKeys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", kSession};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxTerminal::sendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", kSession, "-H"};
  for (char c : bytes) {
    char hex[4];
    // The cast prevents sign extension: where char is signed, byte 0x81 would otherwise print as
    // ffffff81 and be cut to fit the buffer.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.push_back(hex);
  }
  tmux(args);
}

std::string TmuxTerminal::screen(bool colours) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", kSession};
  if (colours) args.push_back("-e");
  return tmux(args);
}

// Skips number - 1 line ends, so row 3 starts after the second one; a row past the captured text
// is empty.
std::string TmuxTerminal::row(int number) {
  std::string text = screen();
  std::size_t start = 0;
  for (int r = 1; r < number; ++r) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

CellColours TmuxTerminal::cellColours(int rowNumber, int column) {
  // tmux writes each attribute change once, so the attributes of a line go
  // on from those at the end of the line before: the whole screen is
  // followed from its start.
  std::string text = screen(true);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  CellColours state;
  int row = 1, at = 1;
  std::mbstate_t mb{};
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\n') {
      if (row == rowNumber) break;  // past the line's text: a blank in its last attributes
      ++row;
      at = 1;
      ++pos;
      continue;
    }
    if (text[pos] == '\x1b' && pos + 1 < text.size() && text[pos + 1] == '[') {
      std::size_t final = text.find_first_of("ABCDEFGHJKSTfhlmnsu", pos + 2);
      if (final == std::string::npos) break;
      if (text[final] == 'm') {
        std::vector<std::string> params;
        std::stringstream in(text.substr(pos + 2, final - pos - 2));
        for (std::string p; std::getline(in, p, ';');) params.push_back(p);
        // An escape sequence without parameters means the same as a reset, as does an empty
        // parameter below.
        if (params.empty()) params.push_back("0");
        for (std::size_t i = 0; i < params.size(); ++i) {
          int n = params[i].empty() ? 0 : std::atoi(params[i].c_str());
          if (n == 0) {
            state = {};
          } else if (n == 1) {
            state.bold = true;
          } else if (n == 22) {
            state.bold = false;
          } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            state.foreground = params[i];
          } else if (n == 39) {
            state.foreground = "default";
          } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
            state.background = params[i];
          } else if (n == 49) {
            state.background = "default";
          } else if ((n == 38 || n == 48) && i + 2 < params.size() && params[i + 1] == "5") {
            (n == 38 ? state.foreground : state.background) = params[i] + ";5;" + params[i + 2];
            // Steps over the 5 and the colour number, which would otherwise count as attributes:
            // the 1 in 38;5;1 would switch on bold.
            i += 2;
          }
        }
      }
      pos = final + 1;
      continue;
    }
    wchar_t wc = 0;
    std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &mb);
    if (n == 0 || n > text.size() - pos) break;
    int width = ::wcwidth(wc) < 1 ? 1 : ::wcwidth(wc);
    // A wide character starting at column 5 answers for columns 5 and 6, since both are below 5 +
    // 2.
    if (row == rowNumber && column < at + width) return state;
    at += width;
    pos += n;
  }
  return state;
}

bool TmuxTerminal::waitFor(std::string_view text, int timeoutMs) {
  return waitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; }, timeoutMs);
}

// The condition is tested before the clock, so even a timeout of 0 looks at the screen once. Every
// fifth poll also asks whether the program has ended; if so, one last fresh screen decides, as
// output may have arrived since the previous look.
bool TmuxTerminal::waitUntil(const std::function<bool(const std::string& screen)>& condition, int timeoutMs) {
  std::int64_t deadline = nowMs() + timeoutMs;
  for (int polls = 1;; ++polls) {
    if (condition(screen())) return true;
    if (nowMs() >= deadline) return false;
    // A program that has ended changes the screen no more.
    if (polls % 5 == 0 && ended()) return condition(screen());
    nap(kPollMs);
  }
}

CellPosition TmuxTerminal::cursor() {
  std::string xy = display("#{cursor_x},#{cursor_y}");
  CellPosition p;
  std::size_t comma = xy.find(',');
  // An answer without a comma leaves the position at 0, 0, which is no valid cell.
  if (comma == std::string::npos) return p;
  // tmux counts from 0, so "0,24" becomes column 1, row 25; atoi stops at the comma.
  p.column = std::atoi(xy.c_str()) + 1;
  p.row = std::atoi(xy.c_str() + comma + 1) + 1;
  return p;
}

bool TmuxTerminal::mouseReporting() { return display("#{mouse_any_flag}") == "1"; }

bool TmuxTerminal::ended() {
  // The status file covers the usual end, while the wrapper still holds the pane open; pane_dead
  // covers a wrapper that is itself gone.
  return !readFile(stateDir_ + "/status").empty() || display("#{pane_dead}") == "1";
}

bool TmuxTerminal::waitForEnd(int timeoutMs) {
  std::int64_t deadline = nowMs() + timeoutMs;
  while (true) {
    if (ended()) return true;
    if (nowMs() >= deadline) return false;
    nap(kPollMs);
  }
}

int TmuxTerminal::exitStatus() {
  std::string status = readFile(stateDir_ + "/status");
  // Falls back to tmux's own record of the pane when the wrapper wrote no status; -1 means neither
  // has one.
  if (status.empty()) status = display("#{pane_dead_status}");
  return status.empty() ? -1 : std::atoi(status.c_str());
}

// Looks through /proc for a process whose parent is the pane's wrapper shell.
int TmuxTerminal::programPid() {
  int wrapper = std::atoi(display("#{pane_pid}").c_str());
  if (wrapper <= 0) return 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  int found = 0;
  // Once the program has ended, the wrapper has no program left to find.
  if (ended()) {
    closedir(proc);
    return 0;
  }
  while (dirent* entry = readdir(proc)) {
    int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
    // pid (name) state ppid ...: the name may hold blanks and brackets.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    // In ") S 123" the parent's id begins four characters after the bracket, past a blank, the
    // state letter and another blank.
    int parent = std::atoi(stat.c_str() + close + 4);
    if (parent == wrapper) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

std::string TmuxTerminal::settingsBefore() const { return readFile(stateDir_ + "/before"); }
// Wait for ended() before reading this; until the wrapper has written the file the result is
// empty.
std::string TmuxTerminal::settingsAfter() const { return readFile(stateDir_ + "/after"); }

}  // namespace kesimo::testing
