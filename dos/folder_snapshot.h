// A sorted snapshot of one folder's names for the directory search and the
// case-blind lookup of names, and the cache of the snapshots kept.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/growing_array.h"
#include "text/dos_names.h"
#include "text/text.h"

namespace kesimo {

// directory/name ("./name" for an empty directory).
std::string joinPath(const std::string& directory, std::string_view name);

// A sorted snapshot of the names in one folder, as the directory search
// delivers them (a-z raised to A-Z, then the Shift-JIS name, then the host
// name), and for up to kKeptViews search patterns the entries that match.
// Searches and case-blind name lookups in the same folder reuse it while the
// folder is unchanged: same device, inode, size and modification time. A
// folder changed within the clock tick in which it was read is read again
// next time, since a later change in that tick could leave its time as it
// was. A file's size and time are looked up when it is first delivered; only
// a file written in place (its folder unchanged) keeps what was found then.
struct FolderSnapshot {
  static constexpr std::size_t kKeptViews = 4;

  struct Entry {
    std::uint32_t offset = 0;  // into text: the DOS name, then its key when that differs
    std::uint8_t dosLength = 0;
    std::uint8_t type = DT_UNKNOWN;  // a directory entry type; links and unknowns resolved when first needed
    std::uint8_t flags = 0;
    std::uint8_t baseLength = 0;  // the DOS name's bytes before its "."
    std::int32_t size = 0;
    std::uint32_t modified = 0;  // seconds since 1970
  };
  static constexpr std::uint8_t kOwnKey = 1, kDots = 4, kKnown = 8, kGone = 16, kTypeKnown = 32, kInView = 64;

  // The entries one pattern matches, in delivery order.
  struct View {
    std::string pattern;
    bool directories = false;
    GrowingArray<std::uint32_t> entries;
  };

  std::string directory;
  dev_t device = 0;
  ino_t inode = 0;
  off_t folderSize = 0;
  timespec folderModified{};
  bool trusted = false;
  GrowingArray<char> text;
  GrowingArray<Entry> entries;
  std::vector<std::shared_ptr<View>> views;  // most recently used first

  std::string_view dosName(const Entry& e) const { return std::string_view(text.begin() + e.offset, e.dosLength); }
  dos::NameParts parts(const Entry& e) const {
    std::string_view name = dosName(e);
    if (e.baseLength >= name.size()) return {name, {}};
    return {name.substr(0, e.baseLength), name.substr(e.baseLength + 1)};
  }
  std::string_view key(const Entry& e) const {
    if (!(e.flags & kOwnKey)) return dosName(e);
    return std::string_view(text.begin() + e.offset + e.dosLength, e.dosLength);
  }
  // The host name is the UTF-8 form of the DOS name (only names that lead
  // back to themselves are taken), so it is not kept.
  std::string hostName(const Entry& e) const { return sjis::toUtf8(dosName(e)); }
  // The first eight bytes of a name as a number that sorts as the bytes do
  // (text keeps eight spare bytes at its end, so the load stays inside it).
  static std::uint64_t prefixOf(std::string_view s) {
    std::uint64_t v = 0;
    std::memcpy(&v, s.data(), sizeof v);
    v = __builtin_bswap64(v);
    if (s.size() < 8) v &= ~std::uint64_t{0} << (8 * (8 - s.size()));
    return v;
  }
  // Delivery order: the key, then the DOS name (which gives the host name),
  // both in byte order.
  bool before(const Entry& a, const Entry& b) const {
    if (int byKey = key(a).compare(key(b))) return byKey < 0;
    return dosName(a) < dosName(b);
  }

  bool stillCurrent(const struct stat& now) const {
    return trusted && now.st_dev == device && now.st_ino == inode && now.st_size == folderSize &&
           now.st_mtim.tv_sec == folderModified.tv_sec && now.st_mtim.tv_nsec == folderModified.tv_nsec;
  }

  // Reads the folder: every entry with a valid DOS name.
  void read(const struct stat& folder);

  // Sorts the entries into delivery order: by the first eight bytes of the
  // key as a number, a byte at a time (a byte that all names share costs no
  // pass), then names whose first eight bytes agree by the whole key and
  // name.
  void sortEntries();

  std::string path(const Entry& e) const { return joinPath(directory, hostName(e)); }

  // What a link or an entry of unknown type stands for; a broken link is no
  // file. Size and time are taken on the way.
  void learn(Entry& e) const;

  bool wanted(Entry& e, bool directories);

  std::shared_ptr<const View> view(std::string_view pattern, bool directories);

  // Looks up an entry's size and time once; false when it is gone meanwhile
  // or no longer what the search looks for.
  bool complete(Entry& e, bool directories) const;

  // The host spelling of the entry whose DOS name, a-z raised, is key; the
  // smallest host name when there are several. Empty when there is none.
  std::string spellingOf(std::string_view wantedKey) const;
};

// The snapshots kept, most recently used first.
class FolderSnapshots {
 public:
  // The snapshot of a folder: a kept one while the folder is unchanged,
  // otherwise a new reading of it. Null when the folder is not there.
  std::shared_ptr<FolderSnapshot> of(const std::string& directory);

 private:
  std::vector<std::shared_ptr<FolderSnapshot>> snapshots_;
};

}  // namespace kesimo
