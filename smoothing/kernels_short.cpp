// The smoothing kernels for short series: the plain loops, one value at a
// time. Each pass reads the values it needs as it goes (a rolling window in
// registers), so that the copies the other sets make with memcpy are folded
// into the pass and no call is made below the routine.
#include <cstddef>

#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

namespace varnex::smoothing {
namespace {

// W := X, then the medians of W into X(2..N-1); with want_change, the sum
// of |X(I) - W(I)| in increasing I: the sequential sum itself (N >= 3).
double median_pass(std::size_t n, float *__restrict x, float *__restrict w, bool want_change) {
  float before = x[0], here = x[1];
  w[0] = before;
  w[1] = here;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const float after = x[i + 1];
    w[i + 1] = after;
    x[i] = median3_by_min_max(before, here, after);
    before = here;
    here = after;
  }
  if (!want_change) return 0.0;
  double change = 0.0;
  for (std::size_t i = 0; i < n; ++i) change += __builtin_fabs(wide(x[i]) - wide(w[i]));
  return change;
}

// split_range (smoothing/primitives.hpp) over the whole series, then X
// takes Y (N >= 2).
void split_pass(std::size_t n, float *__restrict x, float *__restrict y, int *__restrict iflag,
                float *__restrict d) {
  split_range(n, x, y, iflag, d, 0, n);
  for (std::size_t i = 0; i < n; ++i) x[i] = y[i];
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
      kernels::Set::kBaseline, true, median_pass, 0.0, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing
