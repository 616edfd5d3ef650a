// Copying a file and writing one whole (Files::copyFile, writeWholeFile),
// both through the one replacement of a file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "dos/file_errors.h"
#include "dos/file_replacement.h"
#include "dos/files.h"

namespace kesimo {
namespace {

// Copies go in blocks this large (as large as dd's usual fast copies).
constexpr std::size_t kCopyBufferSize = 128 * 1024;

// What a replacement that did not go through says: the fill's own message
// when it has one.
std::string_view replaceFailure(const Replacement& done, std::string_view fillFailure) {
  switch (done.failedStep) {
    case ReplaceStep::None: return {};
    case ReplaceStep::Destination: return openMessage(kOtherError, true);
    case ReplaceStep::Fill:
      if (!fillFailure.empty()) return fillFailure;
      [[fallthrough]];
    case ReplaceStep::Sync: return writeFailure(diskFull(done.error) ? WriteResult::Full : WriteResult::Refused);
    case ReplaceStep::Close: return "ファイルクローズエラー。"_sj;
    case ReplaceStep::Folder:
    case ReplaceStep::Create:
    case ReplaceStep::Rename: break;
  }
  return openMessage(dosErrorCode(done.error), true);
}

}  // namespace


// Copies what is left of from into to, kCopyBufferSize bytes at a time
// (through buffer).
std::string_view copyContents(int from, int to, char* buffer) {
  while (true) {
    ssize_t n = readSome(from, buffer, kCopyBufferSize);
    if (n == 0) return {};
    // Stopping here would pass off a shortened copy as the whole file.
    if (n < 0) return "ファイルの書き込みで異常が発生しました。"_sj;
    std::string_view failure = writeFailure(writeAll(to, buffer, static_cast<std::size_t>(n)));
    if (!failure.empty()) return failure;
  }
}

void Files::copyFile(std::string_view source, std::string_view destination) {
  terminal_.pollWatch().activity();
  errors_.clear();
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
  if (!buffer) {
    errors_.store("メモリが少ないのでファイル複写できません。"_sj);
    return;
  }

  if (!nameUsable(source)) return;
  ResolvedName from = paths_.resolve(source);
  int code = 0;
  Descriptor in(openResolvedFile(from, false, code));
  if (in.get() < 0) {
    bool said = code == kPathNotFound || code == kFileNotFound;
    errors_.fail(openMessage(code, false), said ? 0 : errno, false);
    return;
  }

  // The copy keeps the source's date and time; a failure there leaves a
  // message but the copy itself is whole and goes ahead.
  std::string_view dateMessage;
  bool written = replaceWhole(destination, [&](int out) -> std::string_view {
    std::string_view failure = copyContents(in.get(), out, buffer.get());
    if (!failure.empty()) return failure;
    struct stat src {};
    if (::fstat(in.get(), &src) != 0) {
      dateMessage = "ファイル日時の読み取りに異常があります。"_sj;
    } else {
      struct timespec times[2];
      times[0].tv_sec = 0;
      times[0].tv_nsec = UTIME_OMIT;
      times[1] = src.st_mtim;
      if (::futimens(out, times) != 0) dateMessage = "ファイル日時の設定に異常があります。"_sj;
    }
    return {};
  });
  if (written) errors_.store(dateMessage);
}

void Files::writeWholeFile(std::string_view name, std::string_view bytes) {
  errors_.clear();
  replaceWhole(name, [&](int out) { return writeFailure(writeAll(out, bytes.data(), bytes.size())); });
}

// The file is written through the one replacement of a file whole
// (dos/file_replacement.h): a write that fails or is killed halfway leaves
// the old destination whole, or none where there was none. fill returns what
// a failure of its own says.
bool Files::replaceWhole(std::string_view destination, const std::function<std::string_view(int fd)>& fill) {
  if (!nameUsable(destination)) return false;
  ResolvedName to = paths_.resolve(destination);
  if (!to.driveMapped || !to.directoryFound) {
    errors_.store(openMessage(kPathNotFound, true));
    return false;
  }
  if (!to.converted || to.name.empty()) {
    errors_.store(openMessage(kOtherError, true));
    return false;
  }
  std::string_view fillFailure;
  ReplaceOptions options;
  options.newMode = 0644;
  options.keepOldPermissions = true;
  Replacement done = replaceFileWhole(to.directory.empty() ? std::string(".") : to.directory, to.name,
                                      [&](int fd) {
                                        fillFailure = fill(fd);
                                        return fillFailure.empty();
                                      },
                                      options);
  if (!done.done()) errors_.fail(replaceFailure(done, fillFailure), done.error, true);
  return done.done();
}

}  // namespace kesimo
