// Benchmark of both programs on real pseudo-terminals: processor use while
// they wait, start-up time, pause accuracy, key-to-echo latency, peak memory
// the chooser's listing time and its copy of a collection. Every figure is the median of several runs
// and stands beside the same figure for a reference program measured in the
// same run. Prints one Markdown table.
//
//   kesimo_bench [--build DIR] [--seconds N] [--runs N] [--quick] [--only PART]
//
// --build: where kesimo, vexc and kesimo_bench_pause are (default: beside
// this program); --seconds: length of each processor-use window (10);
// --runs: runs per figure (3 for the windows, more for the short figures);
// --quick: 2-second windows and fewer runs; --only: one part (waiting,
// startup, pauses, echo, memory, copy, listing).
//
// The same program also plays the reference programs (started by itself):
//   --child block    raw terminal, blocked in read(), echoes what it reads
//   --child spin     raw terminal, read() without any wait, in a loop
//   --child screen   writes one full screen, then blocks in read()
//   --child list DIR lists the collection names of DIR like the chooser's
//                    first page (read, stat, sort, write 50), then blocks
#include <dirent.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_process.h"

namespace fs = std::filesystem;
using kesimo::testing::peakKiB;
using kesimo::testing::monotonicMicros;
using kesimo::testing::ProcessOptions;
using kesimo::testing::PtyProcess;

namespace {

// ---- Reference programs ---------------------------------------------------

void makeRaw(bool blocking) {
  termios t{};
  if (tcgetattr(0, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cc[VMIN] = blocking ? 1 : 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &t);
}

void writeAll(std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(1, s.data(), s.size());
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void blockEchoing() {
  char buf[256];
  while (true) {
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n <= 0) std::exit(0);
    writeAll(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

int childMain(int argc, char** argv) {
  std::string mode = argc > 2 ? argv[2] : "";
  if (mode == "block") {
    makeRaw(true);
    writeAll("READY\r\n");
    blockEchoing();
  }
  if (mode == "spin") {
    makeRaw(false);
    writeAll("READY\r\n");
    char c;
    while (true) {
      ssize_t n = ::read(0, &c, 1);
      if (n < 0) return 0;
    }
  }
  if (mode == "screen") {
    makeRaw(true);
    std::string screen = "\x1b[2J\x1b[H";
    for (int row = 1; row <= 25; ++row) {
      screen += "\x1b[" + std::to_string(row) + ";1H";
      for (int i = 0; i < 40; ++i) screen += "森";
    }
    screen += "\x1b[12;8HSCREEN-DONE";
    writeAll(screen);
    blockEchoing();
  }
  if (mode == "list" && argc > 3) {
    makeRaw(true);
    std::string dir = argv[3];
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        std::size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0) continue;
        std::string ext = name.substr(dot + 1);
        if (ext.size() < 2 || (ext[0] != 'V' && ext[0] != 'v') || (ext[1] != 'E' && ext[1] != 'e')) continue;
        struct stat st {};
        if (stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name.substr(0, dot));
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string page = "\x1b[2J\x1b[H";
    for (std::size_t i = 0; i < names.size() && i < 50; ++i) {
      page += "\x1b[" + std::to_string(10 + i / 5) + ";" + std::to_string(5 + (i % 5) * 15) + "H" + names[i];
    }
    page += "\x1b[21;5HLIST-DONE";
    writeAll(page);
    blockEchoing();
  }
  std::fprintf(stderr, "unknown child mode\n");
  return 2;
}

// ---- Helpers ----------------------------------------------------------------

struct Config {
  std::string buildDir;
  std::string sourceDir = KESIMO_SOURCE_DIR;
  int seconds = 10;
  int windowRuns = 3;
  int shortRuns = 15;
  std::string self;
  std::string work;
  std::string only;
};

Config g;

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Processor time used by a process so far, in microseconds.
double cpuMicros(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (sched >> ns) return ns / 1000.0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) {
      stime = std::atof(field.c_str());
      break;
    }
  }
  return (utime + stime) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void napMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

std::string program(const std::string& name) { return g.buildDir + "/" + name; }

ProcessOptions inDirectory(const std::string& dir, std::vector<std::pair<std::string, std::string>> env = {}) {
  ProcessOptions o;
  o.directory = dir;
  o.environment = std::move(env);
  o.environment.emplace_back("KESIMO_AMBIGUOUS", "narrow");
  o.environment.emplace_back("KESIMO_PRINTER", dir + "/PRN.TXT");
  o.environment.emplace_back("TERM", "xterm-256color");
  return o;
}

// A fresh folder with the sample collections (VEX.DAT, VEX.CFG, genres).
std::string playFolder(const std::string& name) {
  std::string dir = g.work + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(g.sourceDir + "/samples", dir, fs::copy_options::recursive);
  return dir;
}

// Screen texts (UTF-8, as they reach the terminal).
const std::string kCoursePrompt = "ゲームする";
const std::string kDirectionPrompt = "どのみちにする";
const std::string kQuestionFrame = "なぞをといて";
const std::string kEndPrompt = "もういちど";
const std::string kHighlight = "\x1b[1;46m";
const std::string kPlain = "\x1b[0;37;40m";  // the console's light grey on black
const std::string kPaperPrompt = "用紙をセットして";
const std::string kGenreMenu = "ジャンルを選んで";

// Presses a key until the program answers with some output: a key typed
// while a prompt still discards what came before it is lost, and is sent
// again.
bool press(PtyProcess& p, const std::string& key) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::size_t before = p.mark();
    if (!p.write(key)) return false;
    if (p.waitForOutputAfter(before, 250)) return true;
  }
  return false;
}

enum class Stop { Course, Direction, Question, End, Paper };

// Plays the game on (middle lane, first answer) until it waits at `stop`.
bool playUntil(PtyProcess& p, Stop stop) {
  if (!p.waitFor(kCoursePrompt, 10000)) return false;
  if (stop == Stop::Course) return true;
  std::size_t from = p.mark();
  if (stop == Stop::Paper) return press(p, "-") && p.write("1\r") && p.waitFor(kPaperPrompt, 10000, from);
  if (!press(p, "1") || !p.write("\r")) return false;
  for (int moves = 0; moves < 200; ++moves) {
    int seen = p.waitForAny({kDirectionPrompt, kQuestionFrame, kEndPrompt}, 20000, from);
    if (seen < 0) return false;
    if (seen == 2) return stop == Stop::End;
    if (seen == 0 && stop == Stop::Direction) return true;
    if (seen == 1) {
      // The question is complete once the cursor is parked below its box.
      if (!p.waitFor("\x1b[13;78H", 5000, from)) return false;
      if (stop == Stop::Question) return true;
    }
    from = p.mark();
    if (!press(p, seen == 0 ? "\x1b[B" : "1")) return false;
  }
  return false;
}

std::string percent(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 10 ? "%.3f %%" : "%.1f %%", v);
  return buf;
}

std::string millis(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 10 ? "%.2f ms" : "%.1f ms", v);
  return buf;
}

std::string mebibytes(double kib) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f MiB", kib / 1024.0);
  return buf;
}

struct Row {
  std::string figure;
  std::string value;
  std::string reference;
  std::string target;
  bool met = true;
};
std::vector<Row> g_rows;

void addRow(std::string figure, std::string value, std::string reference, std::string target, bool met) {
  g_rows.push_back({std::move(figure), std::move(value), std::move(reference), std::move(target), met});
  const Row& r = g_rows.back();
  std::fprintf(stderr, "  %s: %s (reference %s) %s\n", r.figure.c_str(), r.value.c_str(), r.reference.c_str(),
               r.met ? "" : "MISSED");
}

// ---- Processor use while waiting ------------------------------------------

struct Waiter {
  std::string name;
  std::unique_ptr<PtyProcess> process;
  std::vector<double> samples;
  std::vector<double> wakeUps;
  bool ready = false;
  bool reference = false;
};

// How often a process has gone to sleep and been woken so far.
double wakeUpCount(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atof(line.c_str() + 24);
  }
  return 0;
}

std::string perSecond(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f wake-ups/s", v);
  return buf;
}

void measureWaiting() {
  std::fprintf(stderr, "processor use while waiting (%d s windows, %d runs)\n", g.seconds, g.windowRuns);
  std::string play = playFolder("idle");
  std::vector<std::unique_ptr<Waiter>> waiters;
  auto game = [&](const std::string& name, std::vector<std::string> args, Stop stop) {
    auto w = std::make_unique<Waiter>();
    w->name = name;
    args.insert(args.begin(), program("kesimo"));
    w->process = std::make_unique<PtyProcess>(args, inDirectory(play));
    w->ready = playUntil(*w->process, stop);
    waiters.push_back(std::move(w));
  };
  auto chooser = [&](const std::string& name, std::vector<std::string> args, bool menu) {
    auto w = std::make_unique<Waiter>();
    w->name = name;
    args.insert(args.begin(), program("vexc"));
    w->process = std::make_unique<PtyProcess>(args, inDirectory(play));
    w->ready = w->process->waitFor(kHighlight + "あまり", 10000);
    if (w->ready && menu) {
      // A key typed while the page still drops early keys is lost: again.
      std::size_t from = w->process->mark();
      w->ready = false;
      for (int attempt = 0; attempt < 40 && !w->ready; ++attempt) {
        w->ready = w->process->write("5") && w->process->waitFor(kGenreMenu, 250, from);
      }
    }
    waiters.push_back(std::move(w));
  };
  game("course prompt", {"/L20"}, Stop::Course);
  game("direction prompt", {"/L20"}, Stop::Direction);
  game("question", {"/L20"}, Stop::Question);
  game("end prompt", {"/L20"}, Stop::End);
  game("paper prompt", {"/L20"}, Stop::Paper);
  game("number pad (/M)", {"/L20", "/M"}, Stop::Course);
  game("direction prompt, mouse (/T)", {"/L20", "/T"}, Stop::Direction);
  game("question, mouse (/T)", {"/L20", "/T"}, Stop::Question);
  game("end prompt, mouse (/T)", {"/L20", "/T"}, Stop::End);
  game("paper prompt, mouse (/T)", {"/L20", "/T"}, Stop::Paper);
  chooser("chooser's list", {"/L20"}, false);
  chooser("chooser's list, mouse (/M)", {"/L20", "/M"}, false);
  chooser("genre menu", {"/L20"}, true);
  chooser("genre menu, mouse (/M)", {"/L20", "/M"}, true);
  for (const char* mode : {"block", "spin"}) {
    auto w = std::make_unique<Waiter>();
    w->name = mode;
    w->reference = true;
    w->process = std::make_unique<PtyProcess>(std::vector<std::string>{g.self, "--child", mode}, ProcessOptions{});
    w->ready = w->process->waitFor("READY", 5000);
    waiters.push_back(std::move(w));
  }
  // Whatever the programs still do right after reaching their prompts
  // (discarding early keys) is over before the first window opens.
  napMs(500);
  for (int run = 0; run < g.windowRuns; ++run) {
    std::vector<double> before, wokenBefore;
    for (auto& w : waiters) {
      before.push_back(cpuMicros(w->process->pid()));
      wokenBefore.push_back(wakeUpCount(w->process->pid()));
    }
    std::int64_t start = monotonicMicros();
    napMs(g.seconds * 1000);
    double wall = static_cast<double>(monotonicMicros() - start);
    for (std::size_t i = 0; i < waiters.size(); ++i) {
      pid_t pid = waiters[i]->process->pid();
      waiters[i]->samples.push_back(100.0 * (cpuMicros(pid) - before[i]) / wall);
      waiters[i]->wakeUps.push_back((wakeUpCount(pid) - wokenBefore[i]) * 1e6 / wall);
    }
  }
  const Waiter& blocked = *waiters[waiters.size() - 2];
  const Waiter& spinning = *waiters[waiters.size() - 1];
  std::string reference = "blocked read(): " + perSecond(median(blocked.wakeUps)) + ", " +
                          percent(median(blocked.samples)) + "; polling loop: " + percent(median(spinning.samples));
  const std::string target = "< 1 wake-up/s and < 0.1 % of a core";
  for (auto& w : waiters) {
    if (w->reference) continue;
    if (!w->ready) {
      addRow("Waiting: " + w->name, "not reached", reference, target, false);
      continue;
    }
    double v = median(w->samples), woken = median(w->wakeUps);
    addRow("Waiting: " + w->name, perSecond(woken) + ", " + percent(v), reference, target, woken < 1.0 && v < 0.1);
  }
}

// ---- Start-up ---------------------------------------------------------------

void measureStartup() {
  std::fprintf(stderr, "start-up (%d runs)\n", g.shortRuns);
  std::string play = playFolder("startup");
  std::vector<double> game, reference;
  std::string marker = kCoursePrompt;
  // The first run creates KESMO.CFG and warms the caches; it is not counted.
  for (int run = -1; run < g.shortRuns; ++run) {
    {
      PtyProcess p({program("kesimo"), "/L350"}, inDirectory(play));
      bool ok = p.waitFor(marker, 10000) && p.waitFor("？ " + kPlain, 10000);
      double ms = static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0;
      if (ok && run >= 0) game.push_back(ms);
    }
    {
      PtyProcess p({g.self, "--child", "screen"}, ProcessOptions{});
      bool ok = p.waitFor("SCREEN-DONE", 10000);
      double ms = static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0;
      if (ok && run >= 0) reference.push_back(ms);
    }
  }
  double v = median(game), r = median(reference);
  addRow("Start-up to the complete title screen (/L350)", millis(v), "one-screen program: " + millis(r),
         "< 2 × reference and < 20 ms", v < 2 * r && v < 20);

  // The width probe at start (no KESIMO_AMBIGUOUS): a terminal that answers
  // the device attributes query sent after the cursor report request ends
  // the wait at once, even when it does not report the cursor; one that
  // answers nothing costs the probe's whole wait.
  std::vector<double> answering, silent;
  for (int run = -1; run < g.shortRuns; ++run) {
    for (bool answers : {true, false}) {
      ProcessOptions o = inDirectory(play);
      std::erase_if(o.environment, [](const auto& e) { return e.first == "KESIMO_AMBIGUOUS"; });
      PtyProcess p({program("kesimo"), "/L350"}, o);
      if (answers && p.waitFor("\x1b[c", 10000)) p.write("\x1b[?62;22c");
      bool ok = p.waitFor(marker, 10000) && p.waitFor("？ " + kPlain, 10000);
      double ms = static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0;
      if (ok && run >= 0) (answers ? answering : silent).push_back(ms);
    }
  }
  double a = median(answering), s = median(silent);
  addRow("Start-up, terminal answering only the device attributes", millis(a),
         "answering nothing: " + millis(s), "< /L350 + 10 ms", a < v + 10);

  // Without /L: the first start measures the delay (sleeping to the next
  // second, then one second of ticks) and remembers it for the user; later
  // starts take the remembered value.
  std::vector<std::pair<std::string, std::string>> state{{"XDG_STATE_HOME", g.work + "/state-startup"}};
  double firstMs = NAN, firstCpuMs = NAN;
  std::vector<double> later;
  for (int run = -1; run < g.shortRuns; ++run) {
    PtyProcess p({program("kesimo")}, inDirectory(play, state));
    bool ok = p.waitFor(marker, 10000) && p.waitFor("？ " + kPlain, 10000);
    double ms = static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0;
    if (!ok) continue;
    if (run < 0) {
      firstMs = ms;
      firstCpuMs = cpuMicros(p.pid()) / 1000.0;
    } else {
      later.push_back(ms);
    }
  }
  addRow("First start without /L (measures the delay)", millis(firstMs) + ", processor " + millis(firstCpuMs),
         "the clock's next second, then one second", "processor < 50 ms", firstCpuMs < 50);
  double second = median(later);
  addRow("Later starts without /L (the remembered delay)", millis(second), "with /L350: " + millis(v),
         "< /L350 + 5 ms", second < v + 5);
}

// ---- Copying a collection ---------------------------------------------------

// The chooser's copy of a 32 MB collection to VEX.DAT (whole or not at all,
// synced, the date kept) against dd copying it in 128 KiB blocks and syncing
// it; both as whole programs, alternately, from a source in the page cache.
void measureCopy() {
  int runs = std::max(3, g.windowRuns * 2 + 1);
  std::fprintf(stderr, "copy (%d runs)\n", runs);
  const std::string dir = g.work + "/copy";
  fs::create_directories(dir);
  {
    std::ofstream big(dir + "/BIG.VEX", std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 32; ++i) big << block;
  }
  ProcessOptions here;
  here.directory = dir;
  std::vector<double> ours, dd;
  for (int run = 0; run < runs; ++run) {
    kesimo::testing::PipeRun copy =
        kesimo::testing::runOnPipes({program("kesimo_bench_copy"), "BIG.VEX", "VEX.DAT"}, "", 60000, here);
    if (!copy.timedOut && copy.end.shellStatus() == 0) ours.push_back(copy.elapsedUs / 1000.0);
    kesimo::testing::PipeRun reference = kesimo::testing::runOnPipes(
        {"/bin/dd", "if=BIG.VEX", "of=DD.OUT", "bs=128k", "conv=fsync", "status=none"}, "", 60000, here);
    if (!reference.timedOut && reference.end.shellStatus() == 0) dd.push_back(reference.elapsedUs / 1000.0);
  }
  double v = median(ours), r = median(dd);
  addRow("Copying a 32 MB collection to VEX.DAT", ours.empty() ? "failed" : millis(v),
         "dd bs=128k conv=fsync: " + millis(r), "within 1.5 x dd", !ours.empty() && v <= 1.5 * r);
}

// ---- Pauses -----------------------------------------------------------------

void measurePauses() {
  int runs = std::max(1, g.windowRuns);
  std::fprintf(stderr, "pauses (%d calibrations)\n", runs);
  std::vector<double> second, tenth, sleepSecond, sleepTenth;
  for (int run = 0; run < runs; ++run) {
    kesimo::testing::PipeRun r = kesimo::testing::runOnPipes({program("kesimo_bench_pause"), "3", "10"}, "", 60000);
    std::istringstream lines(r.output);
    std::string what;
    double value = 0;
    while (lines >> what >> value) {
      if (what == "second") second.push_back(value);
      if (what == "tenth") tenth.push_back(value);
      if (what == "sleep-second") sleepSecond.push_back(value);
      if (what == "sleep-tenth") sleepTenth.push_back(value);
    }
  }
  double s = median(second), t = median(tenth);
  double se = 100.0 * std::fabs(s - 1000.0) / 1000.0, te = 100.0 * std::fabs(t - 100.0) / 100.0;
  addRow("pauseSecond after calibrateDelay", millis(s) + " (off by " + percent(se) + ")",
         "plain 1 s sleep: " + millis(median(sleepSecond)), "within 3 % of 1 s", se <= 3.0);
  addRow("pauseTenth after calibrateDelay", millis(t) + " (off by " + percent(te) + ")",
         "plain 0.1 s sleep: " + millis(median(sleepTenth)), "within 3 % of 0.1 s", te <= 3.0);
}

// ---- Key to echo ------------------------------------------------------------

std::vector<double> echoTimes(PtyProcess& p, int count, bool erase) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    std::size_t before = p.mark();
    std::int64_t start = monotonicMicros();
    if (!p.write("5") || !p.waitFor("5", 2000, before)) break;
    times.push_back(static_cast<double>(monotonicMicros() - start) / 1000.0);
    if (erase) {
      before = p.mark();
      if (!p.write("\x7f") || !p.waitFor("\b \b", 2000, before)) break;
    }
    napMs(5);
  }
  return times;
}

void measureEcho() {
  int count = std::max(10, g.shortRuns * 2);
  std::fprintf(stderr, "key to echo (%d keys)\n", count);
  std::string play = playFolder("echo");
  PtyProcess game({program("kesimo"), "/L20"}, inDirectory(play));
  bool ok = playUntil(game, Stop::Course);
  napMs(100);
  std::vector<double> times = ok ? echoTimes(game, count, true) : std::vector<double>{};
  PtyProcess ref({g.self, "--child", "block"}, ProcessOptions{});
  ref.waitFor("READY", 5000);
  std::vector<double> refTimes = echoTimes(ref, count, false);
  double v = median(times);
  addRow("Key to echo at the course prompt", times.empty() ? "not reached" : millis(v),
         "blocked read() echoing: " + millis(median(refTimes)), "< 5 ms", !times.empty() && v < 5);
}

// ---- Peak memory ------------------------------------------------------------

void measureMemory() {
  int runs = std::max(1, g.windowRuns);
  std::fprintf(stderr, "peak memory (%d runs)\n", runs);
  std::vector<double> game, chooser, reference;
  for (int run = 0; run < runs; ++run) {
    std::string play = playFolder("memory");
    {
      PtyProcess p({program("kesimo"), "/L5"}, inDirectory(play));
      if (playUntil(p, Stop::End)) {
        napMs(50);
        if (press(p, "\x1b") && p.waitForEnd(5000)) game.push_back(static_cast<double>(p.end().usage.ru_maxrss));
      }
    }
    {
      PtyProcess p({program("vexc"), "/L5"}, inDirectory(play));
      if (p.waitFor(kHighlight + "あまり", 10000)) {
        napMs(50);
        std::size_t before = p.mark();
        if (press(p, "\t") && p.waitFor(kHighlight, 5000, before)) {
          napMs(50);
          if (press(p, "\r") && p.waitForEnd(5000)) chooser.push_back(static_cast<double>(p.end().usage.ru_maxrss));
        }
      }
    }
    {
      PtyProcess p({g.self, "--child", "screen"}, ProcessOptions{});
      if (p.waitFor("SCREEN-DONE", 5000)) reference.push_back(static_cast<double>(peakKiB(p.pid())));
    }
  }
  double r = median(reference);
  double v = median(game), c = median(chooser);
  addRow("Peak memory, KESIMO over a whole game", game.empty() ? "not reached" : mebibytes(v),
         "one-screen program: " + mebibytes(r), "< 4 MiB", !game.empty() && v < 4096);
  addRow("Peak memory, VEXC listing, Tab, copying", chooser.empty() ? "not reached" : mebibytes(c),
         "one-screen program: " + mebibytes(r), "< 4 MiB", !chooser.empty() && c < 4096);
}

// ---- Listing ----------------------------------------------------------------

// Collection names: Q00001... or, in Japanese, もん0000... (eight bytes of
// Shift-JIS, as a real folder of collections would have).
std::string entryName(int n, bool japanese, int count = 0) {
  char buf[32];
  if (japanese) {
    std::snprintf(buf, sizeof buf, "もん%04d", n - 1);
  } else {
    std::snprintf(buf, sizeof buf, count >= 100000 ? "Q%06d" : "Q%05d", n);
  }
  return buf;
}

std::string collectionFolder(int count, bool japanese) {
  std::string dir = g.work + "/list" + std::to_string(count) + (japanese ? "j" : "");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string body = "question\r\n1\r\n2\r\n3\r\n1\r\n";
  for (int i = 1; i <= count; ++i) {
    std::ofstream(dir + "/" + entryName(i, japanese, count) + ".VEX", std::ios::binary) << body;
  }
  return dir;
}

void measureListing(int count, bool japanese) {
  int runs = std::max(3, g.shortRuns / 3);
  std::fprintf(stderr, "listing %d collections (%d runs)\n", count, runs);
  std::string dir = collectionFolder(count, japanese);
  // Entry n as the chooser draws it highlighted, with the colours after it.
  auto highlighted = [japanese, count](int n) { return kHighlight + entryName(n, japanese, count) + kPlain; };
  std::vector<double> first, tab, last, reference, memory, referenceMemory;
  // The time of each Tab of the first run, from page 2 on: [0] is page 2.
  std::vector<double> pageTimes;
  std::string firstMark = highlighted(1);
  std::string secondMark = highlighted(count > 50 ? 51 : 1);
  int pages = (count + 49) / 50;
  std::string lastMark = highlighted((pages - 1) * 50 + 1);
  for (int run = 0; run < runs; ++run) {
    {
      PtyProcess p({program("vexc"), "/L20"}, inDirectory(dir));
      if (!p.waitFor(firstMark, 20000)) continue;
      first.push_back(static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0);
      napMs(60);  // past the check for keys typed before the page was shown
      std::size_t before = p.mark();
      std::int64_t start = monotonicMicros();
      if (!p.write("\t") || !p.waitFor(secondMark, 20000, before)) continue;
      tab.push_back(static_cast<double>(monotonicMicros() - start) / 1000.0);
      if (run == 0) pageTimes.push_back(tab.back());
      if (run == 0 && pages > 2) {
        // Tab on to the last page; the time of the last Tab is the figure.
        for (int page = 3; page <= pages; ++page) {
          std::string mark = highlighted((page - 1) * 50 + 1);
          before = p.mark();
          start = monotonicMicros();
          if (!p.write("\t") || !p.waitFor(mark, 20000, before)) break;
          pageTimes.push_back(static_cast<double>(monotonicMicros() - start) / 1000.0);
          if (page == pages) last.push_back(pageTimes.back());
        }
        memory.push_back(static_cast<double>(peakKiB(p.pid())));
      }
    }
    {
      PtyProcess p({g.self, "--child", "list", dir}, ProcessOptions{});
      if (p.waitFor("LIST-DONE", 20000)) {
        reference.push_back(static_cast<double>(monotonicMicros() - p.startedAtUs()) / 1000.0);
        referenceMemory.push_back(static_cast<double>(peakKiB(p.pid())));
      }
    }
  }
  std::string ref = "readdir+stat+sort program: " + millis(median(reference));
  std::string n = std::to_string(count) + (japanese ? " Japanese-named" : "");
  // Every page under 10 ms at 10,000 collections, under 100 ms at 100,000.
  double limit = count >= 100000 ? 100 : 10;
  std::string target = count >= 100000 ? "< 100 ms per page" : count >= 10000 ? "< 10 ms per page" : "(< 10 ms at 10,000)";
  double f = median(first), t = median(tab);
  addRow("Chooser listing " + n + " files: first page (from start)", first.empty() ? "failed" : millis(f), ref,
         target, !first.empty() && f < limit);
  addRow("Chooser listing " + n + " files: after Tab", tab.empty() ? "failed" : millis(t), ref, target,
         !tab.empty() && t < limit);
  if (!last.empty()) {
    double l = median(last);
    addRow("Chooser listing " + n + " files: Tab to the last page (" + std::to_string(pages) + ")", millis(l), ref,
           target, l < limit);
    // A page costs the same wherever it is: the Tabs to the last tenth of
    // the pages against those to the first tenth after page 1.
    std::size_t tenth = pageTimes.size() / 10;
    if (tenth >= 10 && pageTimes.size() + 1 == static_cast<std::size_t>(pages)) {
      std::string early = "pages 2-" + std::to_string(tenth + 1);
      std::string late = "pages " + std::to_string(pages - tenth + 1) + "-" + std::to_string(pages);
      double e = median(std::vector<double>(pageTimes.begin(), pageTimes.begin() + static_cast<std::ptrdiff_t>(tenth)));
      double l = median(std::vector<double>(pageTimes.end() - static_cast<std::ptrdiff_t>(tenth), pageTimes.end()));
      addRow("Chooser listing " + n + " files: Tab, median of " + late, millis(l), early + ": " + millis(e),
             "< 1.5 × " + early + " (flat)", l < 1.5 * e && l < limit);
    }
    bool memoryTarget = count <= 10000;
    addRow("Peak memory, VEXC after paging through " + n + " files", mebibytes(median(memory)),
           "readdir+stat+sort program: " + mebibytes(median(referenceMemory)),
           memoryTarget ? "< 4 MiB" : "(< 4 MiB at 10,000)", !memoryTarget || median(memory) < 4096);
  }
}

void printTable() {
  std::printf("| Figure | Measured | Reference (same run) | Target | Met |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const Row& r : g_rows) {
    std::printf("| %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.value.c_str(), r.reference.c_str(),
                r.target.c_str(), r.met ? "yes" : "**no**");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--child") return childMain(argc, argv);
  g.self = fs::read_symlink("/proc/self/exe").string();
  g.buildDir = fs::path(g.self).parent_path().string();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--build" && i + 1 < argc) {
      g.buildDir = fs::absolute(argv[++i]).string();
    } else if (a == "--seconds" && i + 1 < argc) {
      g.seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      g.windowRuns = std::max(1, std::atoi(argv[++i]));
      g.shortRuns = std::max(3, g.windowRuns * 5);
    } else if (a == "--only" && i + 1 < argc) {
      g.only = argv[++i];
    } else if (a == "--quick") {
      g.seconds = 2;
      g.windowRuns = 1;
      g.shortRuns = 5;
    } else {
      std::fprintf(stderr, "usage: %s [--build DIR] [--seconds N] [--runs N] [--quick]\n", argv[0]);
      return 2;
    }
  }
  for (const char* name : {"kesimo", "vexc", "kesimo_bench_pause", "kesimo_bench_copy"}) {
    if (access(program(name).c_str(), X_OK) != 0) {
      std::fprintf(stderr, "%s not found in %s\n", name, g.buildDir.c_str());
      return 2;
    }
  }
  char pattern[] = "/tmp/kesimo-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  g.work = pattern;

  auto part = [](const char* name) { return g.only.empty() || g.only == name; };
  if (part("waiting")) measureWaiting();
  if (part("startup")) measureStartup();
  if (part("pauses")) measurePauses();
  if (part("echo")) measureEcho();
  if (part("memory")) measureMemory();
  if (part("copy")) measureCopy();
  if (part("listing")) {
    for (int count : {50, 1000, 10000}) measureListing(count, false);
    measureListing(10000, true);
    measureListing(100000, false);
  }

  std::error_code ignored;
  fs::remove_all(g.work, ignored);
  printTable();
  long missed = std::count_if(g_rows.begin(), g_rows.end(), [](const Row& r) { return !r.met; });
  std::fprintf(stderr, "%ld of %zu targets missed\n", missed, g_rows.size());
  return 0;
}
