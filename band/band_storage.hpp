// 1-based access to band storage, as the algorithms are written: ABD(R, J)
// is the element at offset (R-1) + (J-1)*LDA.
#ifndef VARNEX_BAND_STORAGE_HPP
#define VARNEX_BAND_STORAGE_HPP

#include <cstddef>

namespace varnex::band {

// The steps are written over their index type I (int, or a narrower
// checked type in the tests): rows and columns are of I, and become
// offsets only here.
template <typename T>
class Columns {
 public:
  template <typename I>
  Columns(T *abd, I lda) noexcept : abd_(abd), lda_(static_cast<std::ptrdiff_t>(lda)) {}
  template <typename R, typename C>
  T &operator()(R row, C col) const noexcept {
    return abd_[static_cast<std::ptrdiff_t>(row - 1) + static_cast<std::ptrdiff_t>(col - 1) * lda_];
  }
  template <typename R, typename C>
  T *at(R row, C col) const noexcept {
    return &(*this)(row, col);
  }

 private:
  T *abd_;
  std::ptrdiff_t lda_;
};

// Unit stride for the BLAS calls, handed by address from read-only storage.
inline constexpr int kUnitStride = 1;

template <typename I>
constexpr I min_of(I a, I b) noexcept {
  return a < b ? a : b;
}
template <typename I>
constexpr I max_of(I a, I b) noexcept {
  return a > b ? a : b;
}

// Band storage as the caller describes it: 0 when ML >= 0, MU >= 0 and
// LDA >= 2*ML + MU + 1, else minus the argument position of the first
// condition that fails, checked in this order: ML (4), MU (5), LDA (2).
// The bound is formed in 64 bits, so no ML and MU can make it wrap.
inline constexpr int band_argument_error(int lda, int ml, int mu) noexcept {
  if (ml < 0) return -4;
  if (mu < 0) return -5;
  if (static_cast<long long>(lda) < 2LL * ml + mu + 1) return -2;
  return 0;
}

}  // namespace varnex::band

#endif
