/*
 * Turns an errno value into a Japanese reason through one switch, and for printer failures joins
 * that reason to the C library's own text. An empty reason from the first function makes the
 * second give the system text alone.
 */
#include "text/error_reason.h"

#include <cerrno>
#include <cstring>

namespace kesimo {

std::string_view japaneseReason(int error, bool writing) {
  switch (error) {
    case EACCES: case EPERM:
      return writing ? "書きこみが許可されていません" : "読みこみが許可されていません";
    case EROFS: return "書きこめない場所です";
    case ENOSPC: case EDQUOT: return "空きがありません";
    case EFBIG: return "ファイルが大きすぎます";
    case ENOENT: return "見つかりません";
    case ENOTDIR: return "フォルダがありません";
    case EISDIR: return "フォルダです";
    case EEXIST: return "同じ名前があります";
    case EMFILE: case ENFILE: return "開いているファイルが多すぎます";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ELOOP: return "リンクをたどれません";
    case EIO: return "装置が読み書きできません";
    case ENXIO: case ENODEV: return "受け取る相手がいません";
    case EPIPE: return "受け取る相手が終わりました";
    case EBUSY: case ETXTBSY: return "使用中です";
    case ENOMEM: return "メモリが足りません";
    case EAGAIN: case ETIMEDOUT: return "時間内に終わりませんでした";
    // Empty means that no reason is known. The other results view string literals, so they stay
    // valid for the whole run.
    default: return {};
  }
}

std::string reasonWithSystemText(int error, bool writing) {
  std::string_view reason = japaneseReason(error, writing);
  const char* system = std::strerror(error);
  if (reason.empty()) return system;
  return std::string(reason) + " (" + system + ")";
}

}  // namespace kesimo
