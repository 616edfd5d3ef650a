#include "dos/delay_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dos/file_replacement.h"
#include "dos/pauses.h"
#include "dos/terminal.h"

namespace kesimo {
namespace {

constexpr char kFileName[] = "calibration";
// A count below this share of what the tick length allows in a second is
// no measurement either.
constexpr std::int64_t kFewestShare = 20;
// A line of the file is far shorter; anything longer is no file of ours.
constexpr std::size_t kMaxFileSize = 64;

bool absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Takes a decimal number of 1 to 9 digits from the front of text.
bool takeNumber(std::string_view& text, std::int32_t& value) {
  std::size_t digits = 0;
  std::int32_t n = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits == 9) return false;
    n = n * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  text.remove_prefix(digits);
  value = n;
  return true;
}

bool takeWord(std::string_view& text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  text.remove_prefix(word.size());
  return true;
}

// Whether no one but the user may write the file or folder st tells of.
bool onlyOwnWrites(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder, opened without following a link, when it is the user's and
// no one else may write to it; -1 otherwise.
int openOwnFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !onlyOwnWrites(st)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DelayMemory::DelayMemory(Platform& platform) : platform_(platform) {
  std::optional<std::string> state = platform.environment("XDG_STATE_HOME");
  if (state && absolute(*state)) {
    // Every missing folder on the way is made.
    base_ = "/";
    folder_ = withoutTrailingSlashes(*state);
    folder_ = (folder_ == "/" ? std::string() : folder_) + "/kesimo";
    return;
  }
  std::optional<std::string> home = platform.environment("HOME");
  if (home && absolute(*home)) {
    // The folders below the home folder are made; the home folder must be there.
    base_ = withoutTrailingSlashes(*home);
    folder_ = (base_ == "/" ? std::string() : base_) + "/.local/state/kesimo";
  }
}

bool DelayMemory::plausible(std::int32_t tickLength, std::int32_t calibration) {
  if (tickLength < 1) return false;
  // A second holds at most this many cycles of the calibration, each of
  // which sleeps kTicksPerCount ticks; a busy machine counts fewer.
  const std::int64_t most = 1000000 / (static_cast<std::int64_t>(tickLength) * Pauses::kTicksPerCount);
  return calibration >= std::max<std::int64_t>(1, most / kFewestShare) && calibration <= most + most / 4 + 1;
}

std::int32_t DelayMemory::recall(std::int32_t tickLength) const {
  if (folder_.empty()) return 0;
  Descriptor folder(openOwnFolder(folder_));
  if (folder.get() < 0) return 0;
  // Without blocking, so a FIFO put in its place cannot hold the start up.
  Descriptor file(::openat(folder.get(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return 0;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || !onlyOwnWrites(st) ||
      st.st_size > static_cast<off_t>(kMaxFileSize)) {
    return 0;
  }
  char buffer[kMaxFileSize + 1];
  std::size_t filled = 0;
  while (filled < sizeof buffer) {
    ssize_t n = ::read(file.get(), buffer + filled, sizeof buffer - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > kMaxFileSize) return 0;
  std::string_view text(buffer, filled);
  std::int32_t tick = 0;
  std::int32_t calibration = 0;
  bool wellFormed = takeWord(text, "tick ") && takeNumber(text, tick) && takeWord(text, " calibration ") &&
                    takeNumber(text, calibration) && takeWord(text, "\n") && text.empty();
  if (!wellFormed || tick != tickLength || !plausible(tickLength, calibration)) return 0;
  return calibration;
}

void DelayMemory::remember(std::int32_t tickLength, std::int32_t calibration) const {
  if (!plausible(tickLength, calibration)) return;
  if (folder_.empty()) {
    platform_.note(
        "測った待ち時間を覚えておく場所がありません。起動のたびに測ります (the measured pause calibration cannot be "
        "kept: neither XDG_STATE_HOME nor HOME names a folder; it is measured at every start)");
    return;
  }
  std::string line = "tick " + std::to_string(tickLength) + " calibration " + std::to_string(calibration) + "\n";
  ReplaceOptions options;
  options.newMode = 0600;
  options.ownFolderOnly = true;
  int error = makeFolders();
  if (error == 0) {
    Replacement done = replaceFileWhole(folder_ + "/" + kFileName, line, options);
    if (done.done()) return;
    error = done.error;
  }
  std::string reason = error == EACCES && ::access(folder_.c_str(), W_OK) == 0
                           ? std::string("others may write to it, or it is a link")
                           : std::string(std::strerror(error));
  platform_.note("測った待ち時間を " + folder_ + " に覚えておけません。起動のたびに測ります (the measured pause " +
                 "calibration cannot be kept in " + folder_ + ": " + reason + "; it is measured at every start)");
}

// Makes the folders on the way as the user's own; 0 when they are there,
// otherwise the system's reason.
int DelayMemory::makeFolders() const {
  if (::access(base_.c_str(), F_OK) != 0) return errno;
  for (std::size_t slash = base_.size() == 1 ? 1 : base_.size() + 1; slash <= folder_.size(); ++slash) {
    if (slash != folder_.size() && folder_[slash] != '/') continue;
    std::string part = folder_.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace kesimo
