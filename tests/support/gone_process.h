// The number of a process that has ended and been waited for, so that no
// process has it (until the system gives it out again); -1 when no process
// could be started.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kesimo::testing {

inline pid_t goneProcessId() {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  if (gone < 0 || ::waitpid(gone, nullptr, 0) != gone) return -1;
  return gone;
}

}  // namespace kesimo::testing
