// Times the game's own pauses on the real host: calibrates the delay as the
// game does at start-up, then measures pauseSecond and pauseTenth, and a
// plain sleep of the same length for comparison. One line per measurement:
//   calibration <count>
//   second <ms>      tenth <ms>      sleep-second <ms>      sleep-tenth <ms>
// Arguments: [seconds] [tenths] (how many of each to time; 3 and 10).
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "dos/console.h"
#include "host/terminal/host.h"
#include "game/game.h"

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void plainSleep(long microseconds) {
  timespec ts{microseconds / 1000000, (microseconds % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  int tenths = argc > 2 ? std::atoi(argv[2]) : 10;
  kesimo::HostSession host(1, argv);
  kesimo::Console console(host.platform(), host.commandLine());
  kesimo::Game game(console);
  game.pauses().calibrateDelay();
  std::printf("calibration %d\n", static_cast<int>(game.pauses().delayCalibration()));
  for (int i = 0; i < seconds; ++i) {
    double start = nowMs();
    game.pauses().pauseSecond();
    std::printf("second %.3f\n", nowMs() - start);
  }
  for (int i = 0; i < tenths; ++i) {
    double start = nowMs();
    game.pauses().pauseTenth();
    std::printf("tenth %.3f\n", nowMs() - start);
  }
  for (int i = 0; i < seconds; ++i) {
    double start = nowMs();
    plainSleep(1000000);
    std::printf("sleep-second %.3f\n", nowMs() - start);
  }
  for (int i = 0; i < tenths; ++i) {
    double start = nowMs();
    plainSleep(100000);
    std::printf("sleep-tenth %.3f\n", nowMs() - start);
  }
  std::fflush(stdout);
  return 0;
}
