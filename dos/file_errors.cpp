#include "dos/file_errors.h"

#include <unistd.h>

#include <cerrno>

#include "text/error_reason.h"

namespace kesimo {

int dosErrorCode(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE: case ENFILE: return kNoHandle;
    default: return kOtherError;
  }
}

std::string_view openMessage(int code, bool forWriting) {
  switch (code) {
    case kFileNotFound:
      return forWriting ? "ファイルの生成に異常が有ります。"_sj : "ファイルが有りません。"_sj;
    case kPathNotFound:
      return "パス名が誤りです。"_sj;
    case kNoHandle:
      return forWriting ? "ディスク上の総ファイル数が限界です。"_sj : "同時にオープンするファイル数が限界です。"_sj;
    default:
      return forWriting ? "ファイルの生成に異常が有ります。"_sj : "ファイルのオープンに異常が有ります。"_sj;
  }
}

bool diskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Writes all bytes, going on after a partial write; a write that stores
// nothing more because the disk is full counts as Full.
WriteResult writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return diskFull(errno) ? WriteResult::Full : WriteResult::Refused;
    }
    if (n == 0) return WriteResult::Full;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return WriteResult::Ok;
}

// What a write that did not go through says; nothing when it did.
std::string_view writeFailure(WriteResult result) {
  switch (result) {
    case WriteResult::Ok: return {};
    case WriteResult::Full: return "ディスク容量限界です。"_sj;
    case WriteResult::Refused: break;
  }
  return "ファイルの書き込みで異常が発生しました。"_sj;
}


void FileErrorText::fail(std::string_view message, int error, bool writing) {
  text_.store(message);
  reasonMessage_ = text_.str();
  reason_ = sjis::fromUtf8(japaneseReason(error, writing));
}

std::string_view FileErrorText::reason() const {
  if (reason_.empty() || text_.view() != reasonMessage_) return {};
  return reason_;
}

}  // namespace kesimo
