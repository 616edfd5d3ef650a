// The directory search: the entries of a folder that a pattern matches,
// delivered one at a time in the order of the folder's snapshot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "dos/folder_snapshot.h"
#include "dos/host_paths.h"
#include "text/text.h"

namespace kesimo {

struct FoundEntry {
  FixedText<8> baseName;
  FixedText<3> extension;
  std::uint16_t attribute = 0;
  std::int32_t size = 0;
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

class DirectorySearch {
 public:
  DirectorySearch(const HostPaths& paths, FolderSnapshots& snapshots);
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;
  ~DirectorySearch();

  // attributeMask: 0 ordinary files, 0x10 also directories.
  bool findFirst(std::string_view pattern, std::uint16_t attributeMask);
  bool findNext();
  // Moves past the next `count` entries, then delivers the one after them.
  bool findNextAfter(std::size_t count);
  std::size_t entriesLeft() const;
  const FoundEntry& foundEntry() const { return found_; }

 private:
  struct State;
  bool deliverFound();

  const HostPaths& paths_;
  FolderSnapshots& snapshots_;
  std::unique_ptr<State> state_;
  FoundEntry found_;
};

}  // namespace kesimo
