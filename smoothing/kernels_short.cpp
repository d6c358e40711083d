// The smoothing kernels for short series: the plain loops, one value at a
// time. Each pass reads the values it needs as it goes (a rolling window in
// registers), so that the copies the other sets make with memcpy are folded
// into the pass and no call is made below the routine.
#include <cstddef>

#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

namespace varnex::smoothing {
namespace {

// The median by minimum and maximum, as the vector kernels take it: exact
// where no input is NaN and the median is not zero (the one thing the
// orderings decide beyond the value is the sign of a zero), and free of the
// orderings' branches, which random data mispredicts half the time.
inline float median_of(float x1, float x2, float x3) noexcept {
  const float lo = x1 < x2 ? x1 : x2, hi = x1 > x2 ? x1 : x2;
  const float hi3 = hi < x3 ? hi : x3;
  const float m = lo > hi3 ? lo : hi3;
  // x != x: a NaN test.
  const bool unsure = (x1 != x1) | (x2 != x2) | (x3 != x3) | (m == 0.0f);  // NOLINT(misc-redundant-expression)
  return __builtin_expect(unsure, 0) ? median3(x1, x2, x3) : m;
}

// W := X, then the medians of W into X(2..N-1); with want_change, the sum
// of |X(I) - W(I)| in increasing I: the sequential sum itself (N >= 3).
double median_pass(std::size_t n, float *__restrict x, float *__restrict w, bool want_change) {
  float before = x[0], here = x[1];
  w[0] = before;
  w[1] = here;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float after = x[i + 1];
    w[i + 1] = after;
    x[i] = median_of(before, here, after);
    before = here;
    here = after;
  }
  if (!want_change) return 0.0;
  double change = 0.0;
  for (std::size_t i = 0; i < n; ++i) change += __builtin_fabs(wide(x[i]) - wide(w[i]));
  return change;
}

// split_at (smoothing/primitives.hpp) position by position, the mark at
// j - 1 carried over. Position j reads X(j-2) .. X(j+2) of the input, so
// X(j-3) takes Y(j-3) at position j, and the last three after the sweep
// (N >= 2).
void split_pass(std::size_t n, float *__restrict x, float *__restrict y, int *__restrict iflag,
                float *__restrict d) {
  bool marked_before = false;
  for (std::size_t j = 0; j < n; ++j) {
    const bool here = marked_at(n, x, j);
    if (j + 1 < n) {
      d[j] = x[j + 1] - x[j];
      iflag[j] = here ? 1 : 0;
    }
    if (__builtin_expect(here, 0)) {
      y[j] = end_value<EndOrder::EVP>(x[j], x[j - 1], x[j - 2]);
    } else if (__builtin_expect(marked_before, 0)) {
      y[j] = end_value<EndOrder::EVP>(x[j], x[j + 1], x[j + 2]);
    } else {
      y[j] = x[j];
    }
    marked_before = here;
    if (j >= 3) x[j - 3] = y[j - 3];
  }
  for (std::size_t i = n > 3 ? n - 3 : 0; i < n; ++i) x[i] = y[i];
}

// W(I) = hanning(X(I-1), X(I), X(I+1)) in double, rounded once, then
// X(I) = W(I), for I = 2..N-1 (N >= 3); the window keeps the old
// values.
void hann_pass(std::size_t n, float *__restrict x, float *__restrict w) {
  double before = wide(x[0]), here = wide(x[1]);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double after = wide(x[i + 1]);
    const auto v = static_cast<float>(hanning(before, here, after));
    w[i] = v;
    x[i] = v;
    before = here;
    here = after;
  }
}

void hann3_pass(std::size_t n, float *__restrict x, float *__restrict w) {
  for (int pass = 0; pass < 3; ++pass) hann_pass(n, x, w);
}

}  // namespace

const Kernels &short_kernels() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kBaseline, true, median_pass, 0.0, split_pass, hann_pass, hann3_pass};
  return kTable;
}

}  // namespace varnex::smoothing
