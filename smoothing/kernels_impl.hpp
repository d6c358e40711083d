// The smoothing kernels, written once with the compilers' generic vector
// types (8 floats, 4 doubles) and included by one translation unit per
// instruction set. Everything here must have internal linkage: an inline
// function shared between those units could be merged by the linker into
// a copy built for a wider instruction set than the caller checked for.
//
// Included inside an anonymous namespace; the including file defines the
// Kernels table.

typedef float v8f __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));
typedef int v8i __attribute__((vector_size(32)));
typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));

constexpr std::size_t kLanes = 8;
// Rows of work kept in the first-level cache between the loops of one sweep.
constexpr std::size_t kChunk = 2048;

inline v8f load8(const float *p) {
  v8f v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store8(float *p, v8f v) { __builtin_memcpy(p, &v, sizeof v); }
inline v8f splat8(float f) { return v8f{f, f, f, f, f, f, f, f}; }

inline v4d low_half(v8f v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), v4d); }
inline v4d high_half(v8f v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), v4d); }
inline v8f join_halves(v4d lo, v4d hi) {
  const v4f a = __builtin_convertvector(lo, v4f), b = __builtin_convertvector(hi, v4f);
  return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
inline v4d abs4(v4d v) {
  v4l bits;
  __builtin_memcpy(&bits, &v, sizeof bits);
  bits &= 0x7FFFFFFFFFFFFFFFLL;
  __builtin_memcpy(&v, &bits, sizeof v);
  return v;
}

// The median of three with the ordering tests of the scalar median3, as
// compare-and-select. The last ordering that holds decides; the six settings
// fold into four selects because neighbouring orderings name the same input.
// Compares and selects, not min/max: those differ for NaN and for which of
// two equal zeros comes back.
inline v8f median8(v8f x1, v8f x2, v8f x3) {
  const v8i le12 = x1 <= x2, le23 = x2 <= x3, le13 = x1 <= x3;
  const v8i le32 = x3 <= x2, le21 = x2 <= x1, le31 = x3 <= x1;
  v8f r = splat8(kMedianNaN);
  r = (le12 & le23) ? x2 : r;                   // X1 <= X2 <= X3
  r = ((le13 & le32) | (le23 & le31)) ? x3 : r;  // X1 <= X3 <= X2, X2 <= X3 <= X1
  r = ((le21 & le13) | (le31 & le12)) ? x1 : r;  // X2 <= X1 <= X3, X3 <= X1 <= X2
  r = (le32 & le21) ? x2 : r;                   // X3 <= X2 <= X1
  return r;
}

double median_pass(std::size_t n, float *__restrict x, float *__restrict w, bool want_change) {
  // Chunk by chunk: copy the old values into W (one ahead, for the right
  // neighbour), then the medians from W into X. The chunk stays in cache, so
  // memory sees one read of X and one write each of W and X.
  v4d acc_lo = {0, 0, 0, 0}, acc_hi = {0, 0, 0, 0};
  double tail = 0.0;
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t stop = start + kChunk < n ? start + kChunk : n;
    const std::size_t copy_end = stop < n ? stop + 1 : n;
    __builtin_memcpy(w + start, x + start, (copy_end - start) * sizeof(float));
    std::size_t i = start > 0 ? start : 1;
    const std::size_t last = stop < n - 1 ? stop : n - 1;  // medians for i < last
    for (; i + kLanes <= last; i += kLanes) {
      const v8f old = load8(w + i);
      const v8f m = median8(load8(w + i - 1), old, load8(w + i + 1));
      store8(x + i, m);
      if (want_change) {
        acc_lo += abs4(low_half(m) - low_half(old));
        acc_hi += abs4(high_half(m) - high_half(old));
      }
    }
    for (; i < last; ++i) {
      x[i] = median3(w[i - 1], w[i], w[i + 1]);
      if (want_change) tail += __builtin_fabs(wide(x[i]) - wide(w[i]));
    }
  }
  if (!want_change) return 0.0;
  // The ends are not changed by a pass, but an infinite or NaN end still
  // makes its term NaN.
  tail += __builtin_fabs(wide(x[0]) - wide(w[0]));
  tail += __builtin_fabs(wide(x[n - 1]) - wide(w[n - 1]));
  const v4d acc = acc_lo + acc_hi;
  return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + tail;
}

// D(I) is formed in single precision: the difference of two floats rounded
// once to single equals the double difference rounded to single (double
// carries more than twice the bits, so the double rounding is innocuous),
// signed zeros, infinities and NaNs included. The plateau test's product of
// two floats is exact in double, so its sign is the sign pattern of the two
// factors: negative exactly when both are nonzero, not NaN, and of opposite
// signs.
std::size_t split_scan(std::size_t n, const float *__restrict x, float *__restrict y, int *__restrict iflag,
                       float *__restrict d) {
  const std::size_t steps = n - 1;
  std::size_t i = 0;
  for (; i + kLanes <= steps; i += kLanes) store8(d + i, load8(x + i + 1) - load8(x + i));
  for (; i < steps; ++i) d[i] = x[i + 1] - x[i];

  const v8f flat = splat8(kPlateauThreshold), zero = splat8(0.0f);
  std::size_t marks = 0;
  i = 0;
  if (n >= 6) {  // only 0-based positions 2..N-4 can be marked
    iflag[0] = iflag[1] = 0;
    const std::size_t end = n - 3;
    for (i = 2; i + kLanes <= end; i += kLanes) {
      const v8f before = load8(d + i - 1), here = load8(d + i), after = load8(d + i + 1);
      const v8f mag = __builtin_bit_cast(v8f, __builtin_bit_cast(v8i, here) & 0x7FFFFFFF);
      const v8i opposite = ((before < zero) & (after > zero)) | ((before > zero) & (after < zero));
      const v8i one = ((mag < flat) & opposite) & 1;
      __builtin_memcpy(iflag + i, &one, sizeof one);
      for (std::size_t k = 0; k < kLanes; ++k) marks += static_cast<std::size_t>(one[k]);
    }
    for (; i < end; ++i) {
      const bool opposite = (d[i - 1] < 0.0f && d[i + 1] > 0.0f) || (d[i - 1] > 0.0f && d[i + 1] < 0.0f);
      iflag[i] = (__builtin_fabsf(d[i]) < kPlateauThreshold && opposite) ? 1 : 0;
      marks += static_cast<std::size_t>(iflag[i]);
    }
  }
  for (; i < steps; ++i) iflag[i] = 0;
  __builtin_memcpy(y, x, n * sizeof(float));
  return marks;
}

// W(I) = (((X(I) + X(I)) + X(I-1)) + X(I+1)) * 0.25 in double, rounded once.
// Chunks of W are formed from X and written back into X one chunk later, when
// the next chunk no longer needs the old values at their border.
void hann_pass(std::size_t n, float *__restrict x, float *__restrict w) {
  const v4d quarter = {0.25, 0.25, 0.25, 0.25};
  const std::size_t last = n - 1;  // interior is 1..last-1
  std::size_t pending_start = 1, pending_stop = 1;
  for (std::size_t start = 1; start < last; start += kChunk) {
    const std::size_t stop = start + kChunk < last ? start + kChunk : last;
    std::size_t i = start;
    for (; i + kLanes <= stop; i += kLanes) {
      const v8f c = load8(x + i), l = load8(x + i - 1), r = load8(x + i + 1);
      const v4d lo = (((low_half(c) + low_half(c)) + low_half(l)) + low_half(r)) * quarter;
      const v4d hi = (((high_half(c) + high_half(c)) + high_half(l)) + high_half(r)) * quarter;
      store8(w + i, join_halves(lo, hi));
    }
    for (; i < stop; ++i) {
      w[i] = static_cast<float>((((wide(x[i]) + wide(x[i])) + wide(x[i - 1])) + wide(x[i + 1])) * 0.25);
    }
    __builtin_memcpy(x + pending_start, w + pending_start, (pending_stop - pending_start) * sizeof(float));
    pending_start = start;
    pending_stop = stop;
  }
  __builtin_memcpy(x + pending_start, w + pending_start, (pending_stop - pending_start) * sizeof(float));
}
