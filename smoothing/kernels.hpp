// The inner sweeps of the smoothing routines, compiled once per instruction
// set. Every variant gives the same bits as the plain loops they replace;
// only the speed differs. Which one serves is decided inside each call.
#ifndef VARNEX_SMOOTHING_KERNELS_HPP
#define VARNEX_SMOOTHING_KERNELS_HPP

#include <cstddef>

namespace varnex::smoothing {

// kShort: the plain loops for short series, on any processor.
enum class Isa { kBaseline, kSse41, kAvx2, kShort };

struct Kernels {
  Isa isa;
  // One pass of running medians: W(1..N) := X(1..N), then X(I) := median of
  // W(I-1), W(I), W(I+1) for I = 2..N-1, in one sweep over memory (N >= 3).
  // With want_change, returns the sum of |X(I) - W(I)|, I = 1..N: formed
  // in single-precision lanes, each flushed to a double sum before it holds
  // more than a fixed count of terms (the short-series set: the sequential
  // double sum itself); otherwise 0.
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
};

// The kernel tables, one per translation unit (constant data).
const Kernels &baseline_kernels() noexcept;
#if defined(__x86_64__) || defined(__i386__)
const Kernels &sse41_kernels() noexcept;
const Kernels &avx2_kernels() noexcept;
#endif

// The plain loops, one value at a time, with nothing to set up before the
// first value (no chunks, no vectors, no calls): what series of up to
// kShortSeries values take. They serve any N, with the bits of every other
// set.
const Kernels &short_kernels() noexcept;
inline constexpr std::size_t kShortSeries = 16;

// The widest instruction set that this processor and operating system
// support, asked at each call: nothing is cached.
Isa widest_isa() noexcept;

const Kernels &kernels_for(Isa isa) noexcept;

// The kernels a call on N values runs: the plain loops for short series,
// else the widest path.
const Kernels &widest_kernels() noexcept;
inline const Kernels &kernels_for_length(std::size_t n) noexcept {
  return n <= kShortSeries ? short_kernels() : widest_kernels();
}

}  // namespace varnex::smoothing

#endif
