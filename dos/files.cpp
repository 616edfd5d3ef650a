// The file operations of both programs (Files): text files read and
// written line by line, DOS names checked; the directory search, the DOS
// names' host paths, copying and starting programs are done by the types
// and files named in dos/files.h.
#include "dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/file_errors.h"
#include "dos/file_replacement.h"
#include "text/dos_names.h"
#include "text/text.h"
#include "text/text_lines.h"

namespace kesimo {
namespace {

constexpr std::size_t kMaxFileBuffer = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------- TextFile

TextFile::~TextFile() {
  if (!isOpen()) return;
  if (owner_ != nullptr) {
    owner_->closeQuietly(*this);
  } else {
    ::close(fd_);
    fd_ = -1;
  }
}

void TextFile::closeAtExit() {
  if (isOpen() && owner_ != nullptr) owner_->closeQuietly(*this);
}

// ------------------------------------------------------------ construction

Files::Files(Terminal& terminal, std::string hostDirectory)
    : terminal_(terminal), paths_(terminal.platform(), std::move(hostDirectory), snapshots_), search_(paths_, snapshots_) {}

Files::~Files() {
  while (!openFiles_.empty()) {
    TextFile* file = openFiles_.back();
    closeQuietly(*file);
    file->owner_ = nullptr;
  }
}

std::string Files::joinText(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined += b;
  return std::string(dos::cutToBytes(joined, 80));
}

// ------------------------------------------------------------------- names

bool Files::nameValid(std::string_view name) { return dos::nameValid(name); }

bool Files::directoryPathValid(std::string_view text) { return dos::directoryPathValid(text); }

bool Files::fileNameValid(std::string_view text) {
  errors_.clear();
  if (text.size() > dos::kMaxPathBytes) return false;
  if (dos::fileNameValid(text)) return true;
  errors_.store("ファイル名が誤りです。"_sj);
  return false;
}

// A name an operation can go on with. A name refused for its length leaves
// no message of its own; the operations still report it, since the programs
// judge their success by the message alone.
bool Files::nameUsable(std::string_view name) {
  if (fileNameValid(name)) return true;
  if (errors_.empty()) errors_.store("ファイル名が誤りです。"_sj);
  return false;
}

// --------------------------------------------------------------- searching

bool Files::findFirst(std::string_view pattern) {
  terminal_.pollWatch().activity();
  return search_.findFirst(pattern, searchAttribute_);
}

bool Files::findNext() {
  terminal_.pollWatch().activity();
  return search_.findNext();
}

bool Files::findNextAfter(std::size_t count) {
  terminal_.pollWatch().activity();
  return search_.findNextAfter(count);
}

bool Files::fileExists(std::string_view name) { return findFirst(name); }

bool Files::nameTaken(std::string_view name) {
  terminal_.pollWatch().activity();
  if (!fileNameValid(name)) return false;
  ResolvedName r = paths_.resolve(name);
  struct stat st {};
  return r.ok() && !r.name.empty() && ::stat(r.path().c_str(), &st) == 0;
}

// -------------------------------------------------------------- text files

void Files::openFile(TextFile& file, std::string_view name, std::size_t bufferSize, bool forWriting) {
  terminal_.pollWatch().activity();
  errors_.clear();
  if (file.isOpen()) terminal_.fatalError("ファイルを重複してオープンしようとしています。"_sj);
  if (!nameUsable(name)) return;
  ResolvedName r = paths_.resolve(name);
  int code = 0;
  int fd = openResolvedFile(r, forWriting, code);
  if (fd < 0) {
    // A missing file or folder is what the message says already.
    bool said = code == kPathNotFound || (code == kFileNotFound && !forWriting);
    errors_.fail(openMessage(code, forWriting), said ? 0 : errno, forWriting);
    return;
  }
  if (openFiles_.size() >= kMaxOpenFiles) {
    ::close(fd);
    terminal_.fatalError("同時オープンするファイルの総数が限界です。"_sj);
  }
  file.owner_ = this;
  file.fd_ = fd;
  file.buffer_.assign(std::clamp<std::size_t>(bufferSize, 1, kMaxFileBuffer), '\0');
  file.position_ = 0;
  file.filled_ = 0;
  file.forWriting_ = forWriting;
  file.endOfFile_ = false;
  file.dataEnded_ = false;
  file.failed_ = false;
  openFiles_.push_back(&file);
  terminal_.registerOpen(&file);
}

void Files::openForReading(TextFile& file, std::string_view name, std::size_t bufferSize) {
  openFile(file, name, bufferSize, false);
}

void Files::createForWriting(TextFile& file, std::string_view name, std::size_t bufferSize) {
  openFile(file, name, bufferSize, true);
}

bool Files::refill(TextFile& file) {
  if (file.dataEnded_) return false;
  ssize_t n = readSome(file.fd_, file.buffer_.data(), file.buffer_.size());
  if (n <= 0) return false;  // a read error ends the data like the end of the file
  file.position_ = 0;
  file.filled_ = static_cast<std::size_t>(n);
  return true;
}

std::string Files::readTextLine(TextFile& file) {
  terminal_.pollWatch().activity();
  if (!file.isOpen()) terminal_.fatalError("オープンされていないファイルをアクセスしました。"_sj);
  if (file.endOfFile_) return {};
  if (file.forWriting_) {
    file.endOfFile_ = true;
    return {};
  }
  std::string line;
  std::size_t lineRead = 0;  // bytes of the line read so far, kept or not
  bool shortened = false;
  bool lineEnded = false;
  while (!lineEnded && !file.dataEnded_) {
    if (file.position_ >= file.filled_ && !refill(file)) break;
    const char* start = file.buffer_.data() + file.position_;
    std::size_t available = file.filled_ - file.position_;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t chunk = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    // A line without LF in its first kLineReadLimit bytes is the file's
    // last, and nothing after them is read.
    if (chunk > kLineReadLimit - lineRead) {
      chunk = kLineReadLimit - lineRead;
      lf = nullptr;
      file.dataEnded_ = true;
    }
    lineRead += chunk;
    // Only the first kLineLimit bytes are kept; the rest of a longer line is
    // read past and dropped, so the next read starts at the next line.
    std::size_t room = kLineLimit - line.size();
    if (chunk > room) shortened = true;
    line.append(start, std::min(chunk, room));
    file.position_ += chunk;
    if (lf != nullptr) {
      ++file.position_;
      lineEnded = true;
    }
  }
  line.resize(textline::keptLength(line, shortened));
  if (!lineEnded && line.empty()) file.endOfFile_ = true;
  return line;
}

void Files::writeBuffer(TextFile& file) {
  std::size_t size = file.filled_;
  file.filled_ = 0;
  if (size == 0 || file.failed_) return;
  errno = 0;
  std::string_view failure = writeFailure(writeAll(file.fd_, file.buffer_.data(), size));
  if (failure.empty()) return;
  errors_.fail(failure, errno, true);
  file.failed_ = true;
}

void Files::bufferBytes(TextFile& file, std::string_view bytes) {
  while (!bytes.empty() && !file.failed_) {
    std::size_t room = file.buffer_.size() - file.filled_;
    std::size_t n = std::min(room, bytes.size());
    std::memcpy(file.buffer_.data() + file.filled_, bytes.data(), n);
    file.filled_ += n;
    bytes.remove_prefix(n);
    if (file.filled_ == file.buffer_.size()) writeBuffer(file);
  }
}

void Files::writeTextLine(TextFile& file, std::string_view text) {
  terminal_.pollWatch().activity();
  if (!file.isOpen()) terminal_.fatalError("オープンされていないファイルをアクセスしました。"_sj);
  if (file.failed_) return;
  if (!file.forWriting_) {
    errors_.store("ファイルの書き込みで異常が発生しました。"_sj);
    file.failed_ = true;
    return;
  }
  bufferBytes(file, text);
  bufferBytes(file, "\r\n");
}

void Files::flushFile(TextFile& file) {
  terminal_.pollWatch().activity();
  if (!file.isOpen()) terminal_.fatalError("オープンされていないファイルをアクセスしました。"_sj);
  if (file.forWriting_) writeBuffer(file);
}

void Files::detach(TextFile& file) {
  file.fd_ = -1;
  file.filled_ = 0;
  file.position_ = 0;
  openFiles_.erase(std::remove(openFiles_.begin(), openFiles_.end(), &file), openFiles_.end());
  terminal_.unregisterOpen(&file);
}

void Files::closeFile(TextFile& file) {
  terminal_.pollWatch().activity();
  errors_.clear();
  if (!file.isOpen()) {
    errors_.store("オープンされていないファイルをクローズしました。"_sj);
    return;
  }
  if (file.forWriting_) writeBuffer(file);
  // A failed close has still released the descriptor; it is not retried.
  if (::close(file.fd_) != 0 && errno != EINTR && errors_.empty()) {
    errors_.store("ファイルクローズエラー。"_sj);
  }
  detach(file);
}



void Files::closeQuietly(TextFile& file) {
  if (!file.isOpen()) return;
  if (file.forWriting_) writeBuffer(file);
  ::close(file.fd_);
  detach(file);
}

}  // namespace kesimo
