// 1-based access to band storage, as the algorithms are written: ABD(R, J)
// is the element at offset (R-1) + (J-1)*LDA.
#ifndef VARNEX_BAND_STORAGE_HPP
#define VARNEX_BAND_STORAGE_HPP

#include <cstddef>

namespace varnex::band {

template <typename T>
class Columns {
 public:
  Columns(T *abd, int lda) noexcept : abd_(abd), lda_(static_cast<std::ptrdiff_t>(lda)) {}
  T &operator()(int row, int col) const noexcept {
    return abd_[(row - 1) + static_cast<std::ptrdiff_t>(col - 1) * lda_];
  }
  T *at(int row, int col) const noexcept { return &(*this)(row, col); }

 private:
  T *abd_;
  std::ptrdiff_t lda_;
};

// Unit stride for the BLAS calls, handed by address from read-only storage.
inline constexpr int kUnitStride = 1;

inline constexpr int min_of(int a, int b) noexcept { return a < b ? a : b; }
inline constexpr int max_of(int a, int b) noexcept { return a > b ? a : b; }

}  // namespace varnex::band

#endif
