// Reading a fuzzer's input as a little stream of bytes, bit patterns and
// small integers; past its end everything reads as zero.
#ifndef VARNEX_TESTS_FUZZ_INPUT_HPP
#define VARNEX_TESTS_FUZZ_INPUT_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace varnex_fuzz {

class Input {
 public:
  Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
  std::size_t left() const { return size_ - pos_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <typename T>
  T bits() {
    unsigned char raw[sizeof(T)] = {};
    for (auto &b : raw) b = byte();
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

 private:
  const std::uint8_t *data_;
  std::size_t size_, pos_ = 0;
};

}  // namespace varnex_fuzz

#endif
