// A file that cannot be read past a point, as on a disk with a bad sector:
// loaded into a program with LD_PRELOAD, this library makes every read of
// the file named by KESIMO_FAILING_READ_FILE (the same file however it was
// opened: same device and inode) stop at byte KESIMO_FAILING_READ_AFTER and
// fail there with EIO. Reads of every other file go through unchanged.
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

struct FailingFile {
  bool named = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t readable = 0;
};

const FailingFile& failingFile() {
  static const FailingFile file = [] {
    FailingFile f;
    const char* path = std::getenv("KESIMO_FAILING_READ_FILE");
    const char* after = std::getenv("KESIMO_FAILING_READ_AFTER");
    struct stat st {};
    if (path != nullptr && after != nullptr && ::stat(path, &st) == 0) {
      f.named = true;
      f.device = st.st_dev;
      f.inode = st.st_ino;
      f.readable = static_cast<off_t>(std::atoll(after));
    }
    return f;
  }();
  return file;
}

ReadFunction realRead() {
  static const auto real = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
  return real;
}

// How much of a read of count bytes at fd may go through; -1 when it fails.
ssize_t readableAt(int fd, size_t count) {
  const FailingFile& file = failingFile();
  struct stat st {};
  if (!file.named || ::fstat(fd, &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode) {
    return static_cast<ssize_t>(count);
  }
  off_t at = ::lseek(fd, 0, SEEK_CUR);
  if (at < 0 || at >= file.readable) return -1;
  off_t left = file.readable - at;
  return static_cast<ssize_t>(static_cast<off_t>(count) < left ? static_cast<off_t>(count) : left);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  ssize_t allowed = readableAt(fd, count);
  if (allowed < 0) {
    errno = EIO;
    return -1;
  }
  return realRead()(fd, buffer, static_cast<size_t>(allowed));
}

// The form a fortified build calls.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }
