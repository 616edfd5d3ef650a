// A growing array of plain items (the folder snapshot's names and entries).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace kesimo {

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

}  // namespace kesimo
