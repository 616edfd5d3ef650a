// What the file operations say when they fail: the DOS error codes, the
// DOS messages, and the Japanese reason a user can act on that goes with
// the last message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dos/platform.h"
#include "text/text.h"

namespace kesimo {

// DOS error codes as the file operations report them (dos/platform.h).
constexpr int kFileNotFound = dosError::FileNotFound;
constexpr int kPathNotFound = dosError::PathNotFound;
constexpr int kNoHandle = dosError::NoHandle;
constexpr int kOtherError = dosError::AccessDenied;

// The DOS error code of an errno value.
int dosErrorCode(int error);
// What opening (or creating, forWriting) a file says for a DOS error code.
std::string_view openMessage(int code, bool forWriting);
bool diskFull(int error);

enum class WriteResult { Ok, Refused, Full };
// Writes all bytes, going on after a partial write; a write that stores
// nothing more because the disk is full counts as Full.
WriteResult writeAll(int fd, const char* data, std::size_t size);
// What a write that did not go through says; nothing when it did.
std::string_view writeFailure(WriteResult result);

// Why the last file operation failed (a DOS error text), and the reason
// the system gave for it.
class FileErrorText {
 public:
  const FixedText<80>& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }
  void store(std::string_view message) { text_.store(message); }
  // Stores the message with the reason for errno value `error` (none for 0).
  void fail(std::string_view message, int error, bool writing);
  // The reason, in Japanese words, while the message is the one it came
  // with; empty otherwise.
  std::string_view reason() const;

 private:
  FixedText<80> text_;
  std::string reason_;         // Shift-JIS
  std::string reasonMessage_;  // the text it belongs to
};

}  // namespace kesimo
