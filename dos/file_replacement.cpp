#include "dos/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kesimo {
namespace {

Replacement failedAt(ReplaceStep step, int error) { return {step, error}; }

std::string temporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

// The folder, opened; with ownFolderOnly only when it is the user's, no one
// else may write to it and it is no link. -1 (errno set) otherwise.
int openFolder(const std::string& folder, bool ownFolderOnly) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (ownFolderOnly ? O_NOFOLLOW : 0);
  int fd = ::open(folder.c_str(), flags);
  if (fd < 0 || !ownFolderOnly) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// Six letters or digits that differ from call to call.
std::string uniqueSuffix(int salt) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t seed = 0;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  seed ^= static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
          (static_cast<std::uint64_t>(::getpid()) << 40) ^ static_cast<std::uint64_t>(salt);
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
  }
  return suffix;
}

std::string temporaryName(const std::string& name, int salt) {
  return temporaryPrefix(name) + std::to_string(::getpid()) + "-" + uniqueSuffix(salt);
}

// A process number of 1 to 9 digits; 0 when text is none.
long processNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  long pid = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// The process number in a temporary file's name of a writer to name; 0 when
// found is no such name. Older writers of a file in the user's own folder
// named theirs "." + the name + "." + the process id.
long writerOf(std::string_view found, const std::string& name, bool olderNames) {
  const std::string prefix = temporaryPrefix(name);
  if (found.size() > prefix.size() && found.substr(0, prefix.size()) == prefix) {
    std::string_view rest = found.substr(prefix.size());
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || rest.size() != dash + 7) return 0;
    return processNumber(rest.substr(0, dash));
  }
  const std::string older = "." + name + ".";
  if (olderNames && found.size() > older.size() && found.substr(0, older.size()) == older) {
    return processNumber(found.substr(older.size()));
  }
  return 0;
}

// A writer locks its temporary file for as long as it writes it.
void lockWhileWriting(int fd) { ::flock(fd, LOCK_EX); }

// Removes the temporary files that writers to name left in the folder when
// they were killed: those whose process is gone and that no process holds
// locked. (Where there are no other processes, as in the browser, no process
// is told gone, and nothing is removed.)
void removeAbandonedTemporaries(int folder, const std::string& name, bool olderNames) {
  int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view found(entry->d_name);
    long pid = writerOf(found, name, olderNames);
    if (pid <= 0 || pid == ::getpid()) continue;
    // Still running, or not ours to tell: kept.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string leftoverName(found);
    Descriptor leftover(
        ::openat(folder, leftoverName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (leftover.get() < 0 || ::fstat(leftover.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(leftover.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, leftoverName.c_str(), 0);
  }
  ::closedir(dir);
}

// A named temporary file beside the destination, created and locked; -1
// (errno set) when it cannot be made.
int createNamedTemporary(int folder, const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = temporaryName(name, attempt);
    int fd = ::openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      lockWhileWriting(fd);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return -1;
}

// A file without a name in the folder, where the file system makes one
// (O_TMPFILE), locked; -1 where it does not.
int createUnnamed(int folder) {
#ifdef O_TMPFILE
  int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) {
    ::close(fd);
    return -1;
  }
  lockWhileWriting(fd);
  return fd;
#else
  (void)folder;
  return -1;
#endif
}

// Gives the unnamed file a temporary name beside the destination; false
// when the system links no unnamed file here.
bool nameUnnamed(int fd, int folder, const std::string& name, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = temporaryName(name, fd + attempt);
    if (::linkat(fd, "", folder, temporary.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) continue;
    // Without the privilege to link a descriptor itself: through /proc.
    if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return false;
}

// Copies what an unnamed file holds into a named one; false (errno set) when
// that fails.
bool copyBack(int from, int to) {
  char buffer[64 * 1024];
  off_t offset = 0;
  while (true) {
    ssize_t n;
    do {
      n = ::pread(from, buffer, sizeof buffer, offset);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return true;
    if (n < 0) return false;
    int error = writeAllBytes(to, std::string_view(buffer, static_cast<std::size_t>(n)));
    if (error != 0) {
      errno = error;
      return false;
    }
    offset += n;
  }
}

// Owner and permissions: the old destination's, or those of a new file.
void applyPermissions(int fd, const struct stat* old, const ReplaceOptions& options) {
  if (old != nullptr && options.keepOldPermissions) {
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only a privileged writer can keep another owner; the file stays ours.
    }
    ::fchmod(fd, old->st_mode & 07777);
    return;
  }
  // The owner always keeps reading and writing the file: the browser's C
  // library reports a umask of 0777, which would make a new file unreadable.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, (options.newMode & ~mask & 07777) | S_IRUSR | S_IWUSR);
}

}  // namespace

void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

ssize_t readSome(int fd, char* data, std::size_t size) {
  while (true) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int writeAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the file system allows, the temporary file has no name until it is
// complete, so a writer killed while it writes leaves nothing behind;
// otherwise a later writer removes what a killed one left. fsync is called
// in this function itself: the browser's module (built with Asyncify) may
// wait in it, which it can only do in functions it has prepared for waiting.
Replacement replaceFileWhole(const std::string& folderPath, const std::string& name, const FileFiller& fill,
                             const ReplaceOptions& options) {
  Descriptor folder(openFolder(folderPath, options.ownFolderOnly));
  if (folder.get() < 0) return failedAt(ReplaceStep::Folder, errno);
  struct stat old {};
  bool replacing = ::fstatat(folder.get(), name.c_str(), &old, 0) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return failedAt(ReplaceStep::Destination, EISDIR);
  removeAbandonedTemporaries(folder.get(), name, options.ownFolderOnly);

  std::string temporary;  // the temporary file's name, once it has one
  auto abandon = [&](ReplaceStep step, int error) {
    if (!temporary.empty()) ::unlinkat(folder.get(), temporary.c_str(), 0);
    return failedAt(step, error);
  };
  Descriptor out(createUnnamed(folder.get()));
  bool unnamed = out.get() >= 0;
  if (!unnamed) {
    out.reset(createNamedTemporary(folder.get(), name, temporary));
    if (out.get() < 0) return failedAt(ReplaceStep::Create, errno);
  }
  applyPermissions(out.get(), replacing ? &old : nullptr, options);
  errno = 0;  // a write that stores nothing more tells no reason
  if (!fill(out.get())) return abandon(ReplaceStep::Fill, errno);
  if (options.sync && ::fsync(out.get()) != 0) return abandon(ReplaceStep::Sync, errno);
  // Named only now that it is complete, just before it takes its place.
  if (unnamed && !nameUnnamed(out.get(), folder.get(), name, temporary)) {
    // Linked nowhere: what it holds goes into a named file after all.
    Descriptor named(createNamedTemporary(folder.get(), name, temporary));
    if (named.get() < 0) return abandon(ReplaceStep::Create, errno);
    applyPermissions(named.get(), replacing ? &old : nullptr, options);
    if (!copyBack(out.get(), named.get())) return abandon(ReplaceStep::Fill, errno);
    if (options.sync && ::fsync(named.get()) != 0) return abandon(ReplaceStep::Sync, errno);
    out.swap(named);
  }
  if (::close(out.release()) != 0) return abandon(ReplaceStep::Close, errno);
  // The rename replaces whatever has the name (a link included) without
  // following it.
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    return abandon(ReplaceStep::Rename, errno);
  }
  // Make the rename itself last across a crash.
  if (options.sync) ::fsync(folder.get());
  return {};
}

Replacement replaceFileWhole(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  return replaceFileWhole(folderOf(path), lastNameOf(path), [bytes](int fd) {
    int error = writeAllBytes(fd, bytes);
    errno = error;
    return error == 0;
  }, options);
}

bool moveFileOver(const std::string& folderPath, const std::string& from, const std::string& to) {
  Descriptor folder(openFolder(folderPath, false));
  return folder.get() >= 0 && ::renameat(folder.get(), from.c_str(), folder.get(), to.c_str()) == 0;
}

}  // namespace kesimo
