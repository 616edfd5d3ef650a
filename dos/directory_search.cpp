/*
 * Walks the entries of a folder snapshot that match a pattern, one per call. findFirst takes the
 * snapshot and its view and starts at index 0; later calls go on from there, each hit overwriting
 * found_. A findFirst that gets no snapshot leaves no state, so later calls return false.
 */
#include "dos/directory_search.h"

#include <algorithm>
#include <ctime>

namespace kesimo {

// The view holds indexes into the snapshot's entries, so the two must stay paired.
struct DirectorySearch::State {
  std::shared_ptr<FolderSnapshot> snapshot;
  std::shared_ptr<const FolderSnapshot::View> view;
  std::size_t next = 0;  // index in the view of the next entry to deliver
};

DirectorySearch::DirectorySearch(const HostPaths& paths, FolderSnapshots& snapshots)
    : paths_(paths), snapshots_(snapshots) {}

// Defined here because unique_ptr needs the complete State to delete it.
DirectorySearch::~DirectorySearch() = default;

bool DirectorySearch::deliverFound() {
  State& s = *state_;
  FolderSnapshot& snapshot = *s.snapshot;
  bool directories = s.view->directories;
  FolderSnapshot::Entry* found = nullptr;
  // An entry that complete refuses is passed over for good, as next has already moved on.
  while (found == nullptr) {
    if (s.next >= s.view->entries.size()) return false;
    FolderSnapshot::Entry& e = snapshot.entries[s.view->entries[s.next++]];
    if (snapshot.complete(e, directories)) found = &e;
  }
  const FolderSnapshot::Entry& e = *found;
  dos::NameParts parts = snapshot.parts(e);
  found_.baseName.store(parts.base);
  found_.extension.store(parts.extension);
  bool directory = e.type == DT_DIR || (e.flags & FolderSnapshot::kDots);
  found_.attribute = directory ? 0x10 : 0;
  found_.size = directory ? 0 : e.size;
  std::tm local{};
  time_t mtime = static_cast<time_t>(e.modified);
  if (::localtime_r(&mtime, &local) != nullptr) {
    found_.year = local.tm_year + 1900;
    found_.month = local.tm_mon + 1;
    found_.day = local.tm_mday;
    found_.hour = local.tm_hour;
    found_.minute = local.tm_min;
    found_.second = local.tm_sec;
  }
  return true;
}

bool DirectorySearch::findFirst(std::string_view pattern, std::uint16_t attributeMask) {
  state_.reset();
  std::size_t offset = dos::nameOffset(pattern);
  std::string_view namePattern = pattern.substr(offset);
  if (namePattern.empty()) return false;
  ResolvedName r = paths_.resolve(pattern.substr(0, offset));
  if (!r.ok()) return false;
  std::shared_ptr<FolderSnapshot> snapshot = snapshots_.of(r.directory);
  if (snapshot == nullptr) return false;
  state_ = std::make_unique<State>();
  state_->view = snapshot->view(namePattern, (attributeMask & 0x10) != 0);
  // Moved only after the view is taken, since the move empties the local pointer.
  state_->snapshot = std::move(snapshot);
  return deliverFound();
}

bool DirectorySearch::findNext() {
  return state_ != nullptr && deliverFound();
}

bool DirectorySearch::findNextAfter(std::size_t count) {
  if (state_ == nullptr) return false;
  // Capped at the end: with 10 entries, next 4 and count 20, it adds 6 and nothing is delivered.
  state_->next += std::min(count, entriesLeft());
  return deliverFound();
}

// An upper bound, as it also counts entries that complete may still refuse.
std::size_t DirectorySearch::entriesLeft() const {
  return state_ == nullptr ? 0 : state_->view->entries.size() - state_->next;
}

}  // namespace kesimo
