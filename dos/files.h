// Files, directories and starting programs for both programs, as the
// programs call them: text files read and written line by line and DOS name
// checks (files.cpp), the directory search (directory_search.h, over the
// folder snapshots of folder_snapshot.h), DOS names as host paths
// (host_paths.h), copying a file and writing one whole (file_copy.cpp,
// through file_replacement.h), running another program (program_start.cpp)
// and what a failure says (file_errors.h).
//
// Names are DOS names ("A:\QUIZ\SANSU.VEX"). On the Linux host "\" separates
// directories, a leading "\" is the host's root, a drive letter X: maps to the
// directory named by the environment variable KESIMO_DRIVE_X, and existing
// names are matched without regard to the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_search.h"
#include "dos/file_errors.h"
#include "dos/folder_snapshot.h"
#include "dos/host_paths.h"
#include "dos/terminal.h"
#include "text/text.h"

namespace kesimo {

class Files;

class TextFile final : public OpenResource {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  bool isOpen() const { return fd_ >= 0; }
  void closeAtExit() override;

 private:
  friend class Files;
  Files* owner_ = nullptr;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool forWriting_ = false;
  bool endOfFile_ = false;
  bool dataEnded_ = false;  // a line ran past kLineReadLimit: nothing more is read
  bool failed_ = false;
};

class Files {
 public:
  // hostDirectory: the host directory that stands for the current directory.
  explicit Files(Terminal& terminal, std::string hostDirectory = ".");
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  ~Files();

  static std::string joinText(std::string_view a, std::string_view b);

  bool findFirst(std::string_view pattern);
  bool findNext();
  // The running search moved past the next `count` entries in one step,
  // none of them looked at, then the one after them delivered as findNext
  // delivers it: a later page of a large folder costs what the first does.
  // An entry gone since its folder was read still counts here.
  bool findNextAfter(std::size_t count);
  // How many entries the running search holds after the one it delivered
  // last (as its folder was read).
  std::size_t entriesLeft() const { return search_.entriesLeft(); }
  bool fileExists(std::string_view name);
  // Whether anything has the name: an ordinary file, or what fileExists
  // passes over (a folder, a named pipe, a device).
  bool nameTaken(std::string_view name);
  bool isDirectory() const { return (search_.foundEntry().attribute & 0x10) != 0; }

  bool fileNameValid(std::string_view text);
  static bool directoryPathValid(std::string_view text);
  static bool nameValid(std::string_view name);

  void openForReading(TextFile& file, std::string_view name, std::size_t bufferSize);
  void createForWriting(TextFile& file, std::string_view name, std::size_t bufferSize);
  std::string readTextLine(TextFile& file);
  bool atEndOfFile(const TextFile& file) const { return file.endOfFile_; }
  void writeTextLine(TextFile& file, std::string_view text);
  void flushFile(TextFile& file);
  void closeFile(TextFile& file);
  void copyFile(std::string_view source, std::string_view destination);
  // Writes a whole file in one go: afterwards the file holds all of bytes,
  // or (with fileErrorText saying why) what it held before, or nothing.
  void writeWholeFile(std::string_view name, std::string_view bytes);
  void runProgram(std::string_view commandLine);

  // The host path a DOS name stands for (existing components matched without
  // regard to case); empty when a drive is not mapped. pathFound is false
  // when the drive is not mapped, a directory on the way does not exist or
  // the name has no host form.
  std::string hostPath(std::string_view dosName, bool& pathFound) { return paths_.hostPath(dosName, pathFound); }

  // More TextFiles than this open at once ends the program.
  static constexpr std::size_t kMaxOpenFiles = 20;

  // Why the last file operation failed (a DOS error text); empty when it
  // did not.
  const FixedText<80>& fileErrorText() const { return errors_.text(); }
  void clearFileErrorText() { errors_.clear(); }
  // Why the operation that set fileErrorText failed, in Japanese words a
  // user can act on ("書きこみが許可されていません", "空きがありません"), when
  // the system told it; empty otherwise (also once fileErrorText changed).
  // Shown after fileErrorText.
  std::string_view fileErrorReason() const { return errors_.reason(); }
  // The attribute mask of the next findFirst: 0 ordinary files, 0x10 also
  // directories.
  void setSearchAttribute(std::uint16_t mask) { searchAttribute_ = mask; }
  std::uint16_t searchAttribute() const { return searchAttribute_; }
  // The entry findFirst or findNext found last.
  const FoundEntry& foundEntry() const { return search_.foundEntry(); }

  Terminal& terminal() { return terminal_; }

 private:
  friend class TextFile;
  bool nameUsable(std::string_view name);
  bool replaceWhole(std::string_view destination, const std::function<std::string_view(int fd)>& fill);
  void openFile(TextFile& file, std::string_view name, std::size_t bufferSize, bool forWriting);
  bool refill(TextFile& file);
  void bufferBytes(TextFile& file, std::string_view bytes);
  void writeBuffer(TextFile& file);
  void detach(TextFile& file);
  void closeQuietly(TextFile& file);

  Terminal& terminal_;
  FileErrorText errors_;
  std::uint16_t searchAttribute_ = 0;
  FolderSnapshots snapshots_;
  HostPaths paths_;
  DirectorySearch search_;
  std::vector<TextFile*> openFiles_;
};

}  // namespace kesimo
