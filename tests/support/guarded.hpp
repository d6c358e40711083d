// Arrays placed against an inaccessible page, so that a routine reading or
// writing one element beyond (or before) what it was given faults at once,
// and scalars in read-only pages, so that writing an input faults.
#ifndef VARNEX_TESTS_GUARDED_HPP
#define VARNEX_TESTS_GUARDED_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace varnex_test {

enum class Guard { After, Before };

inline std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

template <typename T>
class GuardedArray {
 public:
  // n <= 0 gives an empty array whose pointer sits right at the guard page.
  GuardedArray(std::ptrdiff_t n, Guard guard) : size_(n > 0 ? static_cast<std::size_t>(n) : 0) {
    const std::size_t page = page_size();
    const std::size_t bytes = size_ * sizeof(T);
    const std::size_t data_pages = std::max<std::size_t>(1, (bytes + page - 1) / page);
    length_ = (data_pages + 1) * page;
    void *map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    base_ = static_cast<unsigned char *>(map);
    if (guard == Guard::After) {
      mprotect(base_ + data_pages * page, page, PROT_NONE);
      data_ = reinterpret_cast<T *>(base_ + data_pages * page - bytes);
    } else {
      mprotect(base_, page, PROT_NONE);
      data_ = reinterpret_cast<T *>(base_ + page);
    }
  }
  GuardedArray(const std::vector<T> &values, Guard guard)
      : GuardedArray(static_cast<std::ptrdiff_t>(values.size()), guard) {
    if (!values.empty()) std::memcpy(data_, values.data(), values.size() * sizeof(T));
  }
  GuardedArray(const GuardedArray &) = delete;
  GuardedArray &operator=(const GuardedArray &) = delete;
  ~GuardedArray() { munmap(base_, length_); }

  T *data() { return data_; }
  // From now on the elements may be read but not written.
  void protect_read_only() {
    const std::size_t page = page_size();
    auto *first = reinterpret_cast<unsigned char *>(data_);
    auto *start = base_ + static_cast<std::size_t>(first - base_) / page * page;
    const std::size_t span = static_cast<std::size_t>(first + size_ * sizeof(T) - start);
    if (size_ > 0) mprotect(start, span, PROT_READ);
  }
  std::size_t size() const { return size_; }
  void fill(T v) { std::fill(data_, data_ + size_, v); }
  std::vector<T> values() const { return std::vector<T>(data_, data_ + size_); }

 private:
  std::size_t size_;
  std::size_t length_ = 0;
  unsigned char *base_ = nullptr;
  T *data_ = nullptr;
};

// A value in a page of its own that is read-only for the rest of its life.
template <typename T>
class ReadOnly {
 public:
  explicit ReadOnly(T value) {
    void *map = mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) std::abort();
    value_ = static_cast<T *>(map);
    *value_ = value;
    mprotect(map, page_size(), PROT_READ);
  }
  ReadOnly(const ReadOnly &) = delete;
  ReadOnly &operator=(const ReadOnly &) = delete;
  ~ReadOnly() { munmap(value_, page_size()); }
  const T *get() const { return value_; }

 private:
  T *value_;
};

}  // namespace varnex_test

#endif
