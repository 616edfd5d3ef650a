/*
 * Turns DOS names into host paths and opens the files they lead to. Resolving picks a starting
 * directory from the drive or a leading backslash, then walks the components one at a time,
 * matching each to the spelling found on disk before going deeper. The outcome, with flags for
 * what failed, travels in a ResolvedName, which the opening function checks before it touches the
 * host file. The spelling lookup tries the exact name first, then a folder snapshot or a directory
 * scan.
 */
#include "dos/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/file_errors.h"
#include "text/dos_names.h"
#include "text/text.h"

namespace kesimo {
namespace {

// Opens the host file of a resolved name as an ordinary file; -1 and a DOS
// error code when that fails. Directories, devices and pipes are refused
// (opening is non-blocking, so a pipe without a writer cannot hang it).
int openHostFile(const std::string& path, bool forWriting, int& code) {
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal before the type check
  // below refuses it.
  int flags = (forWriting ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    code = dosErrorCode(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    code = kOtherError;
    // Set after the close, which may itself change errno.
    errno = folder ? EISDIR : 0;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int openResolvedFile(const ResolvedName& name, bool forWriting, int& code) {
  errno = 0;
  if (!name.driveMapped || !name.directoryFound) {
    code = kPathNotFound;
    return -1;
  }
  if (!name.ok()) {
    // A name without a host form cannot exist, so reading reports it as not found; for writing
    // that answer would make no sense.
    code = forWriting ? kOtherError : kFileNotFound;
    return -1;
  }
  return openHostFile(name.path(), forWriting, code);
}

HostPaths::HostPaths(Platform& platform, std::string hostDirectory, FolderSnapshots& snapshots)
    : platform_(platform), hostDirectory_(hostDirectory.empty() ? "." : std::move(hostDirectory)), snapshots_(snapshots) {}

ResolvedName HostPaths::resolve(std::string_view dosName) const {
  ResolvedName r;
  std::string_view rest = dosName;
  std::string current = hostDirectory_;
  bool drive = false;
  if (rest.size() >= 2 && rest[1] == ':' && ascii::isLetter(rest[0])) {
    std::string variable = "KESIMO_DRIVE_";
    variable += ascii::toUpper(rest[0]);
    std::optional<std::string> mapped = platform_.environment(variable.c_str());
    if (!mapped || mapped->empty()) {
      r.driveMapped = false;
      return r;
    }
    current = *mapped;
    drive = true;
    rest.remove_prefix(2);
  }
  // After a mapped drive the backslash is merely dropped, so "A:\X" and "A:X" both start in the
  // mapped directory.
  if (!rest.empty() && rest.front() == '\\') {
    if (!drive) current = "/";
    rest.remove_prefix(1);
  }
  // "DATA\SUB\F" enters DATA, then SUB, and leaves "F" in rest; a trailing backslash leaves rest
  // empty, which means the directory itself.
  while (true) {
    std::size_t sep = dos::findChar(rest, '\\');
    if (sep == std::string_view::npos) break;
    std::string_view component = rest.substr(0, sep);
    rest.remove_prefix(sep + 1);
    std::string host;
    struct stat st {};
    if (component.empty() || !dos::toHostName(component, host)) {
      r.directoryFound = false;
      return r;
    }
    current = joinPath(current, existingSpelling(current, host));
    if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      r.directoryFound = false;
      return r;
    }
  }
  r.directory = current;
  if (!rest.empty()) {
    std::string host;
    if (!dos::toHostName(rest, host)) {
      r.converted = false;
      return r;
    }
    r.name = existingSpelling(current, host);
  }
  return r;
}

std::string HostPaths::hostPath(std::string_view dosName, bool& pathFound) const {
  ResolvedName r = resolve(dosName);
  pathFound = r.ok();
  // If a directory is missing the path is empty too; an unconvertible last component gives its
  // folder alone.
  return r.driveMapped ? r.path() : std::string();
}

std::string HostPaths::existingSpelling(const std::string& directory, const std::string& name) const {
  if (name == "." || name == "..") return name;
  struct stat st {};
  // lstat also accepts a symbolic link whose target is gone.
  if (::lstat(joinPath(directory, name).c_str(), &st) == 0) return name;
  std::string dosName;
  if (dos::fromHostName(name, dosName) && dos::nameValid(dosName)) {
    // A DOS name: looked up in the folder's snapshot.
    std::shared_ptr<FolderSnapshot> snapshot = snapshots_.of(directory.empty() ? "." : directory);
    if (snapshot == nullptr) return name;
    std::string found = snapshot->spellingOf(dos::foldCase(dosName));
    return found.empty() ? name : found;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return name;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    // Keeping the smallest match in byte order makes the result independent of readdir's order:
    // "README" wins over "Readme".
    if (ascii::equalIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best.assign(candidate);
  }
  ::closedir(dir);
  return best.empty() ? name : best;
}


}  // namespace kesimo
