// Runs a program as a plain command for a test: no shell, no input, its
// standard output collected, its exit status returned.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace kesimo::testing {

struct CommandResult {
  int status = -1;  // exit status; -1 when it could not run or was killed
  std::string output;
  std::string errors;  // its standard error
};

// Runs a program found in PATH (no shell), with no input, and collects its
// standard output and standard error. extraEnvironment ("NAME=value") is added to ours, in
// place of a variable of the same name.
inline CommandResult runCommand(const std::vector<std::string>& args,
                                const std::vector<std::string>& extraEnvironment = {}) {
  CommandResult result;
  int fds[2];
  int errFds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  if (::pipe2(errFds, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errFds[1], 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  auto replaced = [&](const std::string& entry) {
    for (const std::string& extra : extraEnvironment) {
      std::size_t eq = extra.find('=');
      if (entry.compare(0, eq + 1, extra, 0, eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) envStrings.emplace_back(*e);
  }
  envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ::close(errFds[1]);
  if (rc == 0) {
    // Both pipes at once, so that neither fills up while the other is read.
    pollfd p[2] = {{fds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* into[2] = {&result.output, &result.errors};
    int open = 2;
    while (open > 0) {
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (p[i].fd < 0 || p[i].revents == 0) continue;
        char buf[4096];
        ssize_t n = ::read(p[i].fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          p[i].fd = -1;
          --open;
          continue;
        }
        into[i]->append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fds[0]);
  ::close(errFds[0]);
  if (rc == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace kesimo::testing
