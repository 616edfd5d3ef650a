// Replacing a file whole, the one way every part of both programs and their
// tools writes a file that must never be seen half written: the new contents
// go into a temporary file beside the destination (named "." + the name +
// ".tmp-" + the process id + "-" + six letters or digits, or, where the file
// system allows, without a name until it is complete), which is synced and
// then takes the destination's place in one rename; the folder is synced
// after it. A failure or a kill halfway leaves the old destination whole, or
// none where there was none; the temporary files of writers that were killed
// are removed by the next replacement of the same name.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace kesimo {

struct ReplaceOptions {
  // The permissions of a new file, the umask taken off; the owner always
  // reads and writes it.
  mode_t newMode = 0666;
  // A file replaced keeps its permissions and, where the system lets it,
  // its owner.
  bool keepOldPermissions = false;
  // Only in a folder of the user's own that no one else may write to,
  // reached without a symbolic link (for a file that is trusted later).
  bool ownFolderOnly = false;
  // Off only where the caller cannot wait for the disk (the browser's page
  // calls, whose folder the page saves itself afterwards).
  bool sync = true;
};

// The step that failed.
enum class ReplaceStep {
  None,
  Folder,       // the folder cannot be opened, or is not the user's own
  Destination,  // the destination is a folder
  Create,       // no temporary file can be made
  Fill,         // the caller's writing failed
  Sync,
  Close,
  Rename,
};

struct Replacement {
  ReplaceStep failedStep = ReplaceStep::None;
  int error = 0;  // the system's reason (errno) for the failure; 0 when it told none
  bool done() const { return failedStep == ReplaceStep::None; }
};

// Writes the temporary file's contents; false (errno set, or 0 when there is
// no reason to tell) when that fails.
using FileFiller = std::function<bool(int fd)>;

// Replaces folder/name with what fill writes.
Replacement replaceFileWhole(const std::string& folder, const std::string& name, const FileFiller& fill,
                             const ReplaceOptions& options = {});
// Replaces the file at path with bytes.
Replacement replaceFileWhole(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// Puts the complete file folder/from in the place of folder/to in one step.
bool moveFileOver(const std::string& folder, const std::string& from, const std::string& to);

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1);
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void swap(Descriptor& other) {
    int fd = fd_;
    fd_ = other.fd_;
    other.fd_ = fd;
  }

 private:
  int fd_;
};

// Reads up to size bytes, again after an interruption; as read(2).
ssize_t readSome(int fd, char* data, std::size_t size);

// Writes all of bytes to fd, going on after a partial write. 0 when done,
// otherwise the system's reason (ENOSPC for a write that stores nothing more).
int writeAllBytes(int fd, std::string_view bytes);

// The folder that holds path ("." when it names none), and its last name.
std::string folderOf(const std::string& path);
std::string lastNameOf(const std::string& path);

}  // namespace kesimo
