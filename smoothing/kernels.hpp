// The inner sweeps of the smoothing routines, one table per kernel set.
// Every table gives the same bits as the plain loops they replace; only the
// speed differs. Which one serves is decided inside each call.
#ifndef VARNEX_SMOOTHING_KERNELS_HPP
#define VARNEX_SMOOTHING_KERNELS_HPP

#include <cstddef>

#include "kernels/set.hpp"

namespace varnex::smoothing {

struct Kernels {
  kernels::Set set;
  // The short-series table: the settling sum is the sequential sum itself.
  bool sequential_sum;
  // One pass of running medians: W(1..N) := X(1..N), then X(I) := median of
  // W(I-1), W(I), W(I+1) for I = 2..N-1, in one sweep over memory (N >= 3).
  // With want_change, returns the sum of |X(I) - W(I)|, I = 1..N: formed
  // in single-precision lanes, each flushed to a double sum before it holds
  // more than a fixed count of terms (the short-series table: the
  // sequential double sum itself); otherwise 0.
  double (*median_pass)(std::size_t n, float *x, float *w, bool want_change);
  // The relative error that the single-precision lanes may add to that sum
  // (0 where there are none), for the settling decision's margin.
  double lanes_bound;
  // The splitting in one sweep (N >= 2): D, IFLAG, Y and X as split_ leaves them.
  void (*split_pass)(std::size_t n, float *x, float *y, int *iflag, float *d);
  // One pass of hanning (N >= 3): W(2..N-1) := new interior, X(2..N-1) := W.
  void (*hann_pass)(std::size_t n, float *x, float *w);
  // Three passes of hanning, with the bits of three hann_pass calls (N >= 3).
  void (*hann3_pass)(std::size_t n, float *x, float *w);
  // Series shorter than hand_over_below run the table hand_over() instead,
  // chosen once per call (a table whose every kernel measures no faster
  // than a narrower set's at those lengths); 0 for none.
  std::size_t hand_over_below;
  const Kernels &(*hand_over)() noexcept;
};

// The tables, one per instruction set and translation unit (constant data).
namespace baseline {
const Kernels &table() noexcept;
}
#if defined(__x86_64__) || defined(__i386__)
namespace sse41 {
const Kernels &table() noexcept;
}
namespace avx2 {
const Kernels &table() noexcept;
}
namespace avx512 {
// Below a length per kernel the AVX2 kernels serve (smoothing/set_avx512.cpp).
const Kernels &table() noexcept;
// The AVX-512 kernels themselves at every length, for the tests.
const Kernels &own_kernels_at_every_length() noexcept;
}  // namespace avx512
#endif

// The plain loops, one value at a time, with nothing to set up before the
// first value (no chunks, no vectors, no calls): what series of up to
// kShortSeries values take, on every processor. They serve any N, with the
// bits of every other table.
const Kernels &short_kernels() noexcept;
inline constexpr std::size_t kShortSeries = 16;

// The table of an instruction set this family has; blas and the test-only
// wide64 set, which the library does not hold, give the widest one.
const Kernels &kernels_for(kernels::Set set) noexcept;

// The kernels a call on N values runs: the plain loops for short series,
// else the table of the chosen set, or the one it hands short series over to.
inline const Kernels &kernels_for_length(std::size_t n) noexcept {
  if (n <= kShortSeries) return short_kernels();
  const Kernels &k = kernels_for(kernels::chosen_set());
  return n < k.hand_over_below ? k.hand_over() : k;
}

}  // namespace varnex::smoothing

#endif
