// Text files, the directory search, copying and starting programs on the
// Linux host. DOS names are mapped to host paths here (drives through
// KESIMO_DRIVE_X, "\" as the separator, existing names matched without regard
// to the case of ASCII letters); host names are UTF-8, the programs see
// Shift-JIS.
#include "dos/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>

#include "text/error_reason.h"
#include "text/dos_names.h"
#include "text/text.h"
#include "text/text_lines.h"

namespace kesimo {
namespace {

// DOS error codes as the file operations report them.
constexpr int kFileNotFound = dosError::FileNotFound;
constexpr int kPathNotFound = dosError::PathNotFound;
constexpr int kNoHandle = dosError::NoHandle;
constexpr int kOtherError = dosError::AccessDenied;

constexpr std::size_t kCopyBufferSize = 1024;
constexpr std::size_t kMaxFileBuffer = 64 * 1024;
// Folder snapshots kept for the directory search (see Files::Snapshot).
constexpr std::size_t kKeptSnapshots = 4;
// A valid DOS name has at most 12 Shift-JIS bytes, each at most 3 UTF-8 bytes.
constexpr std::size_t kMaxHostNameBytes = 36;

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty()) path = ".";
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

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

enum class WriteResult { Ok, Refused, Full };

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

ssize_t readSome(int fd, char* data, std::size_t size) {
  while (true) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int d = fd;
    fd = -1;
    return d;
  }
};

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

// ----------------------------------------------------------- name mapping

struct Files::Resolved {
  bool driveMapped = true;     // false: the drive letter names no host directory
  bool directoryFound = true;  // false: a directory on the way is missing
  bool converted = true;       // false: the last component has no host form
  std::string directory;       // host directory that holds the last component
  std::string name;            // host spelling of the last component; empty for the directory itself

  bool ok() const { return driveMapped && directoryFound && converted; }
  std::string path() const { return name.empty() ? directory : joinPath(directory, name); }
};

Files::Resolved Files::resolve(std::string_view dosName) const {
  Resolved r;
  std::string_view rest = dosName;
  std::string current = hostDirectory_;
  bool drive = false;
  if (rest.size() >= 2 && rest[1] == ':' && ascii::isLetter(rest[0])) {
    std::string variable = "KESIMO_DRIVE_";
    variable += ascii::toUpper(rest[0]);
    std::optional<std::string> mapped = terminal_.platform().environment(variable.c_str());
    if (!mapped || mapped->empty()) {
      r.driveMapped = false;
      return r;
    }
    current = *mapped;
    drive = true;
    rest.remove_prefix(2);
  }
  if (!rest.empty() && rest.front() == '\\') {
    if (!drive) current = "/";
    rest.remove_prefix(1);
  }
  while (true) {
    std::size_t sep = dos::findChar(rest, '\\');
    if (sep == std::string_view::npos) break;
    std::string_view component = rest.substr(0, sep);
    rest.remove_prefix(sep + 1);
    std::string host;
    struct stat st {};
    if (component.empty() || !dos::toHostName(component, host)) {
      r.directoryFound = false;
      return r;
    }
    current = joinPath(current, existingSpelling(current, host));
    if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      r.directoryFound = false;
      return r;
    }
  }
  r.directory = current;
  if (!rest.empty()) {
    std::string host;
    if (!dos::toHostName(rest, host)) {
      r.converted = false;
      return r;
    }
    r.name = existingSpelling(current, host);
  }
  return r;
}

std::string Files::hostPath(std::string_view dosName, bool& pathFound) {
  Resolved r = resolve(dosName);
  pathFound = r.ok();
  return r.driveMapped ? r.path() : std::string();
}

// ------------------------------------------------------------ construction

Files::Files(Terminal& terminal, std::string hostDirectory)
    : terminal_(terminal), hostDirectory_(hostDirectory.empty() ? "." : std::move(hostDirectory)) {}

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
  fileErrorText_.clear();
  if (text.size() > dos::kMaxPathBytes) return false;
  if (dos::fileNameValid(text)) return true;
  fileErrorText_.store("ファイル名が誤りです。"_sj);
  return false;
}

// A name an operation can go on with. A name refused for its length leaves
// no message of its own; the operations still report it, since the programs
// judge their success by the message alone.
bool Files::nameUsable(std::string_view name) {
  if (fileNameValid(name)) return true;
  if (fileErrorText_.empty()) fileErrorText_.store("ファイル名が誤りです。"_sj);
  return false;
}

// --------------------------------------------------------------- searching

// A growing array of plain items in memory from realloc. A large one is
// grown and shrunk by remapping its pages, so reading a large folder never
// holds two copies of its names at once.
template <class T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingArray() = default;
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  ~GrowingArray() { std::free(data_); }

  void append(const T* items, std::size_t n) {
    if (size_ + n > capacity_) resize(std::max(capacity_ * 2, std::max<std::size_t>(size_ + n, 64)));
    std::memcpy(data_ + size_, items, n * sizeof(T));
    size_ += n;
  }
  void push_back(const T& item) { append(&item, 1); }
  void shrinkToFit() {
    if (size_ > 0 && size_ < capacity_) resize(size_);
  }
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) resize(capacity);
  }
  // Room for n items, their contents left as they are (to be written).
  void setSizeUnfilled(std::size_t n) {
    reserve(n);
    size_ = n;
  }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::size_t size() const { return size_; }

 private:
  void resize(std::size_t capacity) {
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A sorted snapshot of the names in one folder, as the directory search
// delivers them (a-z raised to A-Z, then the Shift-JIS name, then the host
// name), and for up to kKeptViews search patterns the entries that match.
// Searches and case-blind name lookups in the same folder reuse it while the
// folder is unchanged: same device, inode, size and modification time. A
// folder changed within the clock tick in which it was read is read again
// next time, since a later change in that tick could leave its time as it
// was. A file's size and time are looked up when it is first delivered; only
// a file written in place (its folder unchanged) keeps what was found then.
struct Files::Snapshot {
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
  void read(const struct stat& folder) {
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
  void sortEntries() {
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

  std::string path(const Entry& e) const { return joinPath(directory, hostName(e)); }

  // What a link or an entry of unknown type stands for; a broken link is no
  // file. Size and time are taken on the way.
  void learn(Entry& e) const {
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

  bool wanted(Entry& e, bool directories) {
    if (!(e.flags & kTypeKnown)) learn(e);
    if (e.flags & kGone) return false;
    if (e.flags & kDots) return directories;
    return e.type == DT_REG || (e.type == DT_DIR && directories);
  }

  std::shared_ptr<const View> view(std::string_view pattern, bool directories) {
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
  bool complete(Entry& e, bool directories) const {
    if (!(e.flags & kKnown)) {
      learn(e);
      if (!(e.flags & kGone) && e.type == DT_DIR && !directories && !(e.flags & kDots)) return false;
    }
    return !(e.flags & kGone);
  }

  // The host spelling of the entry whose DOS name, a-z raised, is key; the
  // smallest host name when there are several. Empty when there is none.
  std::string spellingOf(std::string_view wantedKey) const {
    auto first = std::lower_bound(entries.begin(), entries.end(), wantedKey,
                                  [this](const Entry& e, std::string_view k) { return key(e) < k; });
    std::string best;
    for (auto it = first; it != entries.end() && key(*it) == wantedKey; ++it) {
      std::string host = hostName(*it);
      if (best.empty() || host < best) best = host;
    }
    return best;
  }
};

struct Files::SearchState {
  std::shared_ptr<Snapshot> snapshot;
  std::shared_ptr<const Snapshot::View> view;
  std::size_t next = 0;  // index in the view of the next entry to deliver
};

// The snapshot of a folder: a kept one while the folder is unchanged,
// otherwise a new reading of it. Null when the folder is not there.
std::shared_ptr<Files::Snapshot> Files::snapshotOf(const std::string& directory) const {
  struct stat folder {};
  if (::stat(directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return nullptr;
  for (std::size_t i = 0; i < snapshots_.size(); ++i) {
    if (snapshots_[i]->directory != directory) continue;
    std::shared_ptr<Snapshot> found = snapshots_[i];
    snapshots_.erase(snapshots_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!found->stillCurrent(folder)) break;
    snapshots_.insert(snapshots_.begin(), found);  // most recently used first
    return found;
  }
  auto fresh = std::make_shared<Snapshot>();
  fresh->directory = directory;
  fresh->read(folder);
  snapshots_.insert(snapshots_.begin(), fresh);
  if (snapshots_.size() > kKeptSnapshots) snapshots_.pop_back();
  return fresh;
}

// The spelling of name as it exists in directory: the name itself when it
// exists, otherwise the first entry that differs only in the case of ASCII
// letters, otherwise the name as given (a new file gets it).
std::string Files::existingSpelling(const std::string& directory, const std::string& name) const {
  if (name == "." || name == "..") return name;
  struct stat st {};
  if (::lstat(joinPath(directory, name).c_str(), &st) == 0) return name;
  std::string dosName;
  if (dos::fromHostName(name, dosName) && dos::nameValid(dosName)) {
    // A DOS name: looked up in the folder's snapshot.
    std::shared_ptr<Snapshot> snapshot = snapshotOf(directory.empty() ? "." : directory);
    if (snapshot == nullptr) return name;
    std::string found = snapshot->spellingOf(dos::foldCase(dosName));
    return found.empty() ? name : found;
  }
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return name;
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (ascii::equalIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best.assign(candidate);
  }
  ::closedir(dir);
  return best.empty() ? name : best;
}

bool Files::deliverFound() {
  SearchState& s = *search_;
  Snapshot& snapshot = *s.snapshot;
  bool directories = s.view->directories;
  Snapshot::Entry* found = nullptr;
  while (found == nullptr) {
    if (s.next >= s.view->entries.size()) return false;
    Snapshot::Entry& e = snapshot.entries[s.view->entries[s.next++]];
    if (snapshot.complete(e, directories)) found = &e;
  }
  const Snapshot::Entry& e = *found;
  dos::NameParts parts = snapshot.parts(e);
  foundEntry_.baseName.store(parts.base);
  foundEntry_.extension.store(parts.extension);
  bool directory = e.type == DT_DIR || (e.flags & Snapshot::kDots);
  foundEntry_.attribute = directory ? 0x10 : 0;
  foundEntry_.size = directory ? 0 : e.size;
  std::tm local{};
  time_t mtime = static_cast<time_t>(e.modified);
  if (::localtime_r(&mtime, &local) != nullptr) {
    foundEntry_.year = local.tm_year + 1900;
    foundEntry_.month = local.tm_mon + 1;
    foundEntry_.day = local.tm_mday;
    foundEntry_.hour = local.tm_hour;
    foundEntry_.minute = local.tm_min;
    foundEntry_.second = local.tm_sec;
  }
  return true;
}

bool Files::findFirst(std::string_view pattern) {
  terminal_.pollWatch().activity();
  search_.reset();
  std::size_t offset = dos::nameOffset(pattern);
  std::string_view namePattern = pattern.substr(offset);
  if (namePattern.empty()) return false;
  Resolved r = resolve(pattern.substr(0, offset));
  if (!r.ok()) return false;
  std::shared_ptr<Snapshot> snapshot = snapshotOf(r.directory);
  if (snapshot == nullptr) return false;
  search_ = std::make_unique<SearchState>();
  search_->view = snapshot->view(namePattern, (searchAttribute_ & 0x10) != 0);
  search_->snapshot = std::move(snapshot);
  return deliverFound();
}

bool Files::findNext() {
  terminal_.pollWatch().activity();
  return search_ != nullptr && deliverFound();
}

bool Files::findNextAfter(std::size_t count) {
  terminal_.pollWatch().activity();
  if (search_ == nullptr) return false;
  search_->next += std::min(count, entriesLeft());
  return deliverFound();
}

std::size_t Files::entriesLeft() const {
  return search_ == nullptr ? 0 : search_->view->entries.size() - search_->next;
}

bool Files::fileExists(std::string_view name) { return findFirst(name); }

bool Files::nameTaken(std::string_view name) {
  terminal_.pollWatch().activity();
  if (!fileNameValid(name)) return false;
  Resolved r = resolve(name);
  struct stat st {};
  return r.ok() && !r.name.empty() && ::stat(r.path().c_str(), &st) == 0;
}

// -------------------------------------------------------------- text files

namespace {

// Opens the host file of a resolved name as an ordinary file; -1 and a DOS
// error code when that fails. Directories, devices and pipes are refused
// (opening is non-blocking, so a pipe without a writer cannot hang it).
int openHostFile(const std::string& path, bool forWriting, int& code) {
  int flags = (forWriting ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    code = dosErrorCode(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    code = kOtherError;
    errno = folder ? EISDIR : 0;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// driveAndPath: the drive and every directory on the way exist; ok: the
// name has a host form as well.
// On failure errno holds the system's reason, or 0 when the message says it all.
int openResolved(const std::string& path, bool ok, bool driveAndPath, bool forWriting, int& code) {
  errno = 0;
  if (!driveAndPath) {
    code = kPathNotFound;
    return -1;
  }
  if (!ok) {
    code = forWriting ? kOtherError : kFileNotFound;
    return -1;
  }
  return openHostFile(path, forWriting, code);
}

}  // namespace

void Files::openFile(TextFile& file, std::string_view name, std::size_t bufferSize, bool forWriting) {
  terminal_.pollWatch().activity();
  fileErrorText_.clear();
  if (file.isOpen()) terminal_.fatalError("ファイルを重複してオープンしようとしています。"_sj);
  if (!nameUsable(name)) return;
  Resolved r = resolve(name);
  int code = 0;
  int fd = openResolved(r.path(), r.ok(), r.driveMapped && r.directoryFound, forWriting, code);
  if (fd < 0) {
    // A missing file or folder is what the message says already.
    bool said = code == kPathNotFound || (code == kFileNotFound && !forWriting);
    fail(openMessage(code, forWriting), said ? 0 : errno, forWriting);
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
  fail(failure, errno, true);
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
    fileErrorText_.store("ファイルの書き込みで異常が発生しました。"_sj);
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
  fileErrorText_.clear();
  if (!file.isOpen()) {
    fileErrorText_.store("オープンされていないファイルをクローズしました。"_sj);
    return;
  }
  if (file.forWriting_) writeBuffer(file);
  // A failed close has still released the descriptor; it is not retried.
  if (::close(file.fd_) != 0 && errno != EINTR && fileErrorText_.empty()) {
    fileErrorText_.store("ファイルクローズエラー。"_sj);
  }
  detach(file);
}

void Files::fail(std::string_view message, int error, bool writing) {
  fileErrorText_.store(message);
  reasonMessage_ = fileErrorText_.str();
  reason_ = sjis::fromUtf8(japaneseReason(error, writing));
}

std::string_view Files::fileErrorReason() const {
  if (reason_.empty() || fileErrorText_.view() != reasonMessage_) return {};
  return reason_;
}

void Files::closeQuietly(TextFile& file) {
  if (!file.isOpen()) return;
  if (file.forWriting_) writeBuffer(file);
  ::close(file.fd_);
  detach(file);
}

// ----------------------------------------------------------------- copying

void Files::copyFile(std::string_view source, std::string_view destination) {
  terminal_.pollWatch().activity();
  fileErrorText_.clear();
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
  if (!buffer) {
    fileErrorText_.store("メモリが少ないのでファイル複写できません。"_sj);
    return;
  }

  if (!nameUsable(source)) return;
  Resolved from = resolve(source);
  int code = 0;
  Descriptor in(openResolved(from.path(), from.ok(), from.driveMapped && from.directoryFound, false, code));
  if (in.fd < 0) {
    bool said = code == kPathNotFound || code == kFileNotFound;
    fail(openMessage(code, false), said ? 0 : errno, false);
    return;
  }

  // The copy keeps the source's date and time; a failure there leaves a
  // message but the copy itself is whole and goes ahead.
  std::string_view dateMessage;
  bool written = replaceWhole(destination, [&](int out) -> std::string_view {
    while (true) {
      ssize_t n = readSome(in.fd, buffer.get(), kCopyBufferSize);
      if (n == 0) break;
      // Stopping here would pass off a shortened copy as the whole file.
      if (n < 0) return "ファイルの書き込みで異常が発生しました。"_sj;
      std::string_view failure = writeFailure(writeAll(out, buffer.get(), static_cast<std::size_t>(n)));
      if (!failure.empty()) return failure;
    }
    struct stat src {};
    if (::fstat(in.fd, &src) != 0) {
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
  if (written) fileErrorText_.store(dateMessage);
}

void Files::writeWholeFile(std::string_view name, std::string_view bytes) {
  fileErrorText_.clear();
  replaceWhole(name, [&](int out) { return writeFailure(writeAll(out, bytes.data(), bytes.size())); });
}

namespace {

// Temporary files beside a destination are named "." + its name + ".tmp-",
// the process id, "-" and six letters or digits. The leading "." keeps them
// out of every DOS search, the process id tells a later copy whose they are.
std::string temporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

std::string temporaryName(const std::string& name, std::string_view suffix) {
  return temporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::string(suffix);
}

#if defined(__EMSCRIPTEN__)
// The web edition is one process, which no one kills halfway through a copy
// (and its C library has neither process signals nor file locks).
void removeAbandonedTemporaries(const std::string&, const std::string&) {}
void lockWhileWriting(int) {}
#else
// A copy locks its temporary file for as long as it writes it.
void lockWhileWriting(int fd) { ::flock(fd, LOCK_EX); }

// Removes the temporary files that copies to name left in directory when
// they were killed: those whose process is gone and that no process holds
// locked.
void removeAbandonedTemporaries(const std::string& directory, const std::string& name) {
  const std::string prefix = temporaryPrefix(name);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view found(entry->d_name);
    if (found.size() <= prefix.size() || found.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = found.substr(prefix.size());
    std::size_t dash = rest.find('-');
    if (dash == 0 || dash > 9 || dash == std::string_view::npos || rest.size() != dash + 7) continue;
    long pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dash)) {
      digits = digits && c >= '0' && c <= '9';
      pid = pid * 10 + (c - '0');
    }
    if (!digits || pid <= 0 || pid == ::getpid()) continue;
    // Still running, or not ours to tell: kept.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string path = joinPath(directory, found);
    Descriptor leftover(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (leftover.fd < 0 || ::fstat(leftover.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(leftover.fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
  }
  ::closedir(dir);
}
#endif

// A named temporary file beside the destination, created and locked; -1
// (errno set) when it cannot be made.
int createNamedTemporary(const std::string& directory, const std::string& name, std::string& path) {
  path = joinPath(directory, temporaryName(name, "XXXXXX"));
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) lockWhileWriting(fd);
  return fd;
}

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// A file without a name in directory, where the file system makes one
// (O_TMPFILE), locked; -1 where it does not.
int createUnnamed(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) {
    ::close(fd);
    return -1;
  }
  lockWhileWriting(fd);
  return fd;
}

// Gives the unnamed file a temporary name beside the destination; false
// when the system links no unnamed file here.
bool nameUnnamed(int fd, const std::string& directory, const std::string& name, std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t seed = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(fd) << 32);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    path = joinPath(directory, temporaryName(name, suffix));
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) continue;
    // Without the privilege to link a descriptor itself: through /proc.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Copies what an unnamed file holds into a named one.
std::string_view copyBack(int from, int to) {
  char buffer[kCopyBufferSize];
  off_t offset = 0;
  while (true) {
    ssize_t n;
    do {
      n = ::pread(from, buffer, sizeof buffer, offset);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return {};
    if (n < 0) return writeFailure(WriteResult::Refused);
    std::string_view failure = writeFailure(writeAll(to, buffer, static_cast<std::size_t>(n)));
    if (!failure.empty()) return failure;
    offset += n;
  }
}
#endif

}  // namespace

// The file is written into a file beside the destination, which then
// replaces the destination in one rename: a write that fails or is killed
// halfway leaves the old destination whole, or none where there was none.
// Where the file system allows, that file has no name until it is complete,
// so a copy killed while it writes leaves nothing behind; otherwise a later
// copy removes what a killed one left.
bool Files::replaceWhole(std::string_view destination, const std::function<std::string_view(int fd)>& fill) {
  if (!nameUsable(destination)) return false;
  Resolved to = resolve(destination);
  if (!to.driveMapped || !to.directoryFound) {
    fileErrorText_.store(openMessage(kPathNotFound, true));
    return false;
  }
  if (!to.converted || to.name.empty()) {
    fileErrorText_.store(openMessage(kOtherError, true));
    return false;
  }
  std::string target = to.path();
  struct stat old {};
  bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    fail(openMessage(kOtherError, true), EISDIR, true);
    return false;
  }
  removeAbandonedTemporaries(to.directory, to.name);

  // Owner and permissions: the old destination's, or the usual ones.
  auto prepare = [&](int fd) {
    if (replacing) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged copy can keep another owner; the file stays ours.
      }
      ::fchmod(fd, old.st_mode & 07777);
    } else {
      // The owner always keeps reading and writing the file: the web
      // edition's C library reports a umask of 0777, which would make a new
      // file unreadable.
      mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, (0644 & ~mask) | S_IRUSR | S_IWUSR);
    }
  };
  std::string temporary;  // the temporary file's name, once it has one
  auto abandon = [&](std::string_view message) {
    fail(message, errno, true);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return false;
  };

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  Descriptor out(createUnnamed(to.directory));
#else
  Descriptor out(-1);
#endif
  bool unnamed = out.fd >= 0;
  if (!unnamed) {
    out.fd = createNamedTemporary(to.directory, to.name, temporary);
    if (out.fd < 0) {
      fail(openMessage(dosErrorCode(errno), true), errno, true);
      return false;
    }
  }
  prepare(out.fd);
  // fsync is called in this function itself: called from a helper or a
  // lambda it traps in the web module (built with Asyncify).
  const std::string_view notSynced = writeFailure(WriteResult::Refused);
  errno = 0;  // a write that stores nothing more tells no reason
  std::string_view failure = fill(out.fd);
  if (failure.empty() && ::fsync(out.fd) != 0) failure = diskFull(errno) ? writeFailure(WriteResult::Full) : notSynced;
  if (!failure.empty()) return abandon(failure);
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // Named only now that it is complete, just before it takes its place.
  if (unnamed && !nameUnnamed(out.fd, to.directory, to.name, temporary)) {
    // Linked nowhere: what it holds goes into a named file after all.
    Descriptor named(createNamedTemporary(to.directory, to.name, temporary));
    if (named.fd < 0) {
      temporary.clear();
      return abandon(openMessage(dosErrorCode(errno), true));
    }
    prepare(named.fd);
    failure = copyBack(out.fd, named.fd);
    if (failure.empty() && ::fsync(named.fd) != 0) failure = diskFull(errno) ? writeFailure(WriteResult::Full) : notSynced;
    if (!failure.empty()) return abandon(failure);
    std::swap(out.fd, named.fd);
  }
#endif
  if (::close(out.release()) != 0) return abandon("ファイルクローズエラー。"_sj);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(openMessage(dosErrorCode(errno), true));
  // Make the rename itself last across a crash.
  int dir = ::open(to.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// ------------------------------------------------------- starting programs

void Files::runProgram(std::string_view commandLine) {
  terminal_.pollWatch().activity();
  fileErrorText_.clear();
  std::string rest(commandLine);
  std::vector<std::string> words;
  for (std::string word = takeToken(rest); !word.empty(); word = takeToken(rest)) {
    words.push_back(std::move(word));
  }
  if (words.empty()) {
    fileErrorText_.store("プログラム実行に異常が有りました。"_sj);
    return;
  }
  terminal_.flush();
  switch (terminal_.platform().runProgram(words)) {
    case 0: break;
    case kFileNotFound: fileErrorText_.store("ファイルが有りません。"_sj); break;
    case kPathNotFound: fileErrorText_.store("パス名が誤りです。"_sj); break;
    default: fileErrorText_.store("プログラム実行に異常が有りました。"_sj); break;
  }
}

}  // namespace kesimo
