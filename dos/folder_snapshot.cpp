#include "dos/folder_snapshot.h"

#include <algorithm>
#include <limits>

#include "text/text.h"

namespace kesimo {
namespace {

// Folder snapshots kept for the directory search.
constexpr std::size_t kKeptSnapshots = 4;
// A valid DOS name has at most 12 Shift-JIS bytes, each at most 3 UTF-8 bytes.
constexpr std::size_t kMaxHostNameBytes = 36;

}  // namespace

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty()) path = ".";
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Reads the folder: every entry with a valid DOS name.
void FolderSnapshot::read(const struct stat& folder) {
  device = folder.st_dev;
  inode = folder.st_ino;
  folderSize = folder.st_size;
  folderModified = folder.st_mtim;
  // File times come from the same coarse clock: a change after this moment
  // gives the folder a later time than the one just taken.
  timespec started{};
  clock_gettime(CLOCK_REALTIME_COARSE, &started);
  trusted = folderModified.tv_sec < started.tv_sec ||
            (folderModified.tv_sec == started.tv_sec && folderModified.tv_nsec < started.tv_nsec);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::string dosName, key;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view hostName(entry->d_name);
    bool dots = hostName == "." || hostName == "..";
    std::size_t baseLength = hostName.size();
    if (dots) {
      dosName.assign(hostName);
    } else if (hostName.size() > kMaxHostNameBytes || !dos::fromHostName(hostName, dosName) ||
               !dos::nameValid(dosName, baseLength)) {
      continue;
    }
    Entry e;
    e.offset = static_cast<std::uint32_t>(text.size());
    e.dosLength = static_cast<std::uint8_t>(dosName.size());
    e.baseLength = static_cast<std::uint8_t>(baseLength);
    e.type = entry->d_type;
    if (e.type == DT_REG || e.type == DT_DIR) e.flags |= kTypeKnown;
    if (dots) e.flags |= kDots;
    text.append(dosName.data(), dosName.size());
    if (dos::foldCase(dosName, key)) {
      e.flags |= kOwnKey;
      text.append(key.data(), key.size());
    }
    entries.push_back(e);
  }
  ::closedir(dir);
  const char spare[8] = {};
  text.append(spare, sizeof spare);
  entries.shrinkToFit();
  text.shrinkToFit();
  sortEntries();
}

// Sorts the entries into delivery order: by the first eight bytes of the
// key as a number, a byte at a time (a byte that all names share costs no
// pass), then names whose first eight bytes agree by the whole key and
// name.
void FolderSnapshot::sortEntries() {
  std::size_t n = entries.size();
  if (n < 2) return;
  auto digitOf = [this](const Entry& e, int digit) {
    return static_cast<std::size_t>((prefixOf(key(e)) >> (8 * digit)) & 0xFF);
  };
  std::uint32_t counts[8][256] = {};
  for (const Entry& e : entries) {
    std::uint64_t prefix = prefixOf(key(e));
    for (int digit = 0; digit < 8; ++digit) ++counts[digit][(prefix >> (8 * digit)) & 0xFF];
  }
  GrowingArray<Entry> spare;
  spare.setSizeUnfilled(n);
  Entry* from = entries.begin();
  Entry* to = spare.begin();
  for (int digit = 0; digit < 8; ++digit) {
    const std::uint32_t* count = counts[digit];
    if (count[digitOf(from[0], digit)] == n) continue;  // every key has this byte
    std::size_t place[256];
    std::size_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      place[b] = sum;
      sum += count[b];
    }
    for (std::size_t i = 0; i < n; ++i) to[place[digitOf(from[i], digit)]++] = from[i];
    std::swap(from, to);
  }
  if (from != entries.begin()) std::copy(from, from + n, entries.begin());
  for (std::size_t runStart = 0; runStart < n;) {
    std::uint64_t prefix = prefixOf(key(entries[runStart]));
    std::size_t runEnd = runStart + 1;
    while (runEnd < n && prefixOf(key(entries[runEnd])) == prefix) ++runEnd;
    if (runEnd - runStart > 1) {
      std::sort(entries.begin() + runStart, entries.begin() + runEnd,
                [this](const Entry& a, const Entry& b) { return before(a, b); });
    }
    runStart = runEnd;
  }
}

// What a link or an entry of unknown type stands for; a broken link is no
// file. Size and time are taken on the way.
void FolderSnapshot::learn(Entry& e) const {
  struct stat st {};
  if (::stat(path(e).c_str(), &st) != 0) {
    e.flags |= kGone | kTypeKnown | kKnown;
    return;
  }
  e.type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
  constexpr auto kMaxSize = static_cast<off_t>(std::numeric_limits<std::int32_t>::max());
  e.size = e.type == DT_DIR ? 0 : static_cast<std::int32_t>(std::min(st.st_size, kMaxSize));
  e.modified = static_cast<std::uint32_t>(std::max<time_t>(st.st_mtime, 0));
  e.flags |= kTypeKnown | kKnown;
  if (e.type == DT_UNKNOWN) e.flags |= kGone;
}

bool FolderSnapshot::wanted(Entry& e, bool directories) {
  if (!(e.flags & kTypeKnown)) learn(e);
  if (e.flags & kGone) return false;
  if (e.flags & kDots) return directories;
  return e.type == DT_REG || (e.type == DT_DIR && directories);
}

std::shared_ptr<const FolderSnapshot::View> FolderSnapshot::view(std::string_view pattern, bool directories) {
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (views[i]->pattern != pattern || views[i]->directories != directories) continue;
    std::shared_ptr<View> found = views[i];
    views.erase(views.begin() + static_cast<std::ptrdiff_t>(i));
    views.insert(views.begin(), found);
    return found;
  }
  auto fresh = std::make_shared<View>();
  fresh->pattern.assign(pattern);
  fresh->directories = directories;
  // Marked first and counted, so the view takes exactly its size.
  std::size_t count = 0;
  auto take = [&](Entry& e) {
    if (!wanted(e, directories)) return;
    e.flags |= kInView;
    ++count;
  };
  if (dos::nameValid(pattern)) {
    // A plain name (no wildcards, which no name holds) matches just the
    // entries with its key, and those are neighbours in the sorted entries.
    std::string exactKey = dos::foldCase(pattern);
    Entry* first = std::lower_bound(entries.begin(), entries.end(), std::string_view(exactKey),
                                    [this](const Entry& e, std::string_view k) { return key(e) < k; });
    for (Entry* e = first; e != entries.end() && key(*e) == exactKey; ++e) take(*e);
  } else {
    dos::NameParts want = dos::splitName(pattern);
    for (Entry& e : entries) {
      // Other names are matched part by part, split where they were read.
      bool matches = (e.flags & kDots) ? dos::nameMatches(pattern, dosName(e))
                                       : dos::partMatches(want.base, parts(e).base) &&
                                             dos::partMatches(want.extension, parts(e).extension);
      if (matches) take(e);
    }
  }
  fresh->entries.reserve(count);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!(entries[i].flags & kInView)) continue;
    entries[i].flags &= static_cast<std::uint8_t>(~kInView);
    fresh->entries.push_back(static_cast<std::uint32_t>(i));
  }
  views.insert(views.begin(), fresh);
  if (views.size() > kKeptViews) views.pop_back();
  return fresh;
}

// Looks up an entry's size and time once; false when it is gone meanwhile
// or no longer what the search looks for.
bool FolderSnapshot::complete(Entry& e, bool directories) const {
  if (!(e.flags & kKnown)) {
    learn(e);
    if (!(e.flags & kGone) && e.type == DT_DIR && !directories && !(e.flags & kDots)) return false;
  }
  return !(e.flags & kGone);
}

// The host spelling of the entry whose DOS name, a-z raised, is key; the
// smallest host name when there are several. Empty when there is none.
std::string FolderSnapshot::spellingOf(std::string_view wantedKey) const {
  auto first = std::lower_bound(entries.begin(), entries.end(), wantedKey,
                                [this](const Entry& e, std::string_view k) { return key(e) < k; });
  std::string best;
  for (auto it = first; it != entries.end() && key(*it) == wantedKey; ++it) {
    std::string host = hostName(*it);
    if (best.empty() || host < best) best = host;
  }
  return best;
}

std::shared_ptr<FolderSnapshot> FolderSnapshots::of(const std::string& directory) {
  struct stat folder {};
  if (::stat(directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return nullptr;
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    if (snapshots_[i]->directory != directory) continue;
    std::shared_ptr<FolderSnapshot> found = snapshots_[i];
    snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!found->stillCurrent(folder)) break;
    snapshots_.insert(snapshots_.begin(), found);  // most recently used first
    return found;
  }
  auto fresh = std::make_shared<FolderSnapshot>();
  fresh->directory = directory;
  fresh->read(folder);
  snapshots_.insert(snapshots_.begin(), fresh);
  if (snapshots_.size() > kKeptSnapshots) snapshots_.pop_back();
  return fresh;
}

}  // namespace kesimo
