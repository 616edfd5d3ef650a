// Shared pieces of the fuzz targets: a private folder for the data file
// under test, and a check that stops the run when a property fails.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kesimo::fuzz {

// A folder of its own for this run of the target, removed at the end.
inline const std::string& scratchFolder() {
  // Kept for the whole run (never destroyed), so the clean-up at exit can
  // still read it.
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* path = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/kesimo-fuzz-XXXXXX");
    if (mkdtemp(path->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

// Replaces the file `name` in the scratch folder with the given bytes.
inline void putFile(const std::string& name, const unsigned char* data, std::size_t size) {
  std::string path = scratchFolder() + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// A property that must hold for every input: when it does not, the input is
// kept as a crash by the fuzzer.
#define KESIMO_FUZZ_CHECK(condition)                                                         \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

}  // namespace kesimo::fuzz
