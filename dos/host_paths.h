// DOS names as host paths: drives through KESIMO_DRIVE_X, "\\" as the
// separator, a leading "\\" the host's root, existing names matched without
// regard to the case of ASCII letters; host names are UTF-8, the programs
// see Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "dos/folder_snapshot.h"
#include "dos/platform.h"

namespace kesimo {

// Where a DOS name leads on the host.
struct ResolvedName {
  bool driveMapped = true;     // false: the drive letter names no host directory
  bool directoryFound = true;  // false: a directory on the way is missing
  bool converted = true;       // false: the last component has no host form
  std::string directory;       // host directory that holds the last component
  std::string name;            // host spelling of the last component; empty for the directory itself

  bool ok() const { return driveMapped && directoryFound && converted; }
  std::string path() const { return name.empty() ? directory : joinPath(directory, name); }
};

class HostPaths {
 public:
  // hostDirectory: the host directory that stands for the current directory.
  HostPaths(Platform& platform, std::string hostDirectory, FolderSnapshots& snapshots);

  ResolvedName resolve(std::string_view dosName) const;
  // The host path a DOS name stands for; empty when a drive is not mapped.
  // pathFound is false when the drive is not mapped, a directory on the way
  // does not exist or the name has no host form.
  std::string hostPath(std::string_view dosName, bool& pathFound) const;
  // The spelling of name as it exists in directory: the name itself when it
  // exists, otherwise the first entry that differs only in the case of ASCII
  // letters, otherwise the name as given (a new file gets it).
  std::string existingSpelling(const std::string& directory, const std::string& name) const;

 private:
  Platform& platform_;
  std::string hostDirectory_;
  FolderSnapshots& snapshots_;
};

// Opens the host file of a resolved name as an ordinary file; -1 and a DOS
// error code when that fails, errno holding the system's reason (or 0 when
// the code says it all). Directories, devices and pipes are refused.
int openResolvedFile(const ResolvedName& name, bool forWriting, int& code);

}  // namespace kesimo
