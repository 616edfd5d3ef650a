// What must be closed when the program ends: the open TextFiles, in the
// order they were opened.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kesimo {

// Something that must be closed when the program ends (an open TextFile).
class OpenResource {
 public:
  virtual void closeAtExit() = 0;

 protected:
  ~OpenResource() = default;
};

class OpenResources {
 public:
  void add(OpenResource* resource) { open_.push_back(resource); }
  void remove(OpenResource* resource) { open_.erase(std::remove(open_.begin(), open_.end(), resource), open_.end()); }
  std::size_t count() const { return open_.size(); }
  // Closes them all, the last opened first.
  void closeAll() {
    while (!open_.empty()) {
      OpenResource* r = open_.back();
      open_.pop_back();
      r->closeAtExit();
    }
  }

 private:
  std::vector<OpenResource*> open_;
};

}  // namespace kesimo
