// The smoothing kernels, written once with the compilers' generic vector
// types and included by one translation unit per instruction set, which
// defines VARNEX_VECTOR_BYTES (32 with AVX2, 16 otherwise). Everything here
// has internal linkage: an inline function shared between those units could
// be merged by the linker into a copy built for a wider instruction set than
// the caller checked for.
//
// Every kernel computes exactly the expressions of the plain loops, element
// by element: the vectors only change how many are done at once.

// The including file has included <immintrin.h> where __SSE2__ is defined.

constexpr std::size_t kBytes = VARNEX_VECTOR_BYTES;
constexpr std::size_t kLanes = kBytes / sizeof(float);  // floats per vector
// Values kept in the first-level cache between the steps of one sweep.
constexpr std::size_t kChunk = 2048;

typedef float vf __attribute__((vector_size(kBytes)));
typedef int vi __attribute__((vector_size(kBytes)));
typedef double vd __attribute__((vector_size(kBytes)));
typedef long long vl __attribute__((vector_size(kBytes)));

inline vf load(const float *p) {
  vf v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store(float *p, vf v) { __builtin_memcpy(p, &v, sizeof v); }
inline void store(int *p, vi v) { __builtin_memcpy(p, &v, sizeof v); }
inline vf splat(float f) { return vf{} + f; }
inline vf abs(vf v) { return __builtin_bit_cast(vf, __builtin_bit_cast(vi, v) & 0x7FFFFFFF); }
inline vd abs(vd v) { return __builtin_bit_cast(vd, __builtin_bit_cast(vl, v) & 0x7FFFFFFFFFFFFFFFLL); }

// Widening the two halves of a float vector to double and narrowing back,
// each exact or rounded exactly as a scalar conversion. Written with the
// instructions themselves: GCC 12 lowers __builtin_convertvector from float
// to double piece by piece.
#if VARNEX_VECTOR_BYTES == 32
inline vd widen_low(vf v) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm256_castps256_ps128(__builtin_bit_cast(__m256, v)))); }
inline vd widen_high(vf v) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm256_extractf128_ps(__builtin_bit_cast(__m256, v), 1))); }
inline vf narrow(vd lo, vd hi) {
  const __m128 a = _mm256_cvtpd_ps(__builtin_bit_cast(__m256d, lo)), b = _mm256_cvtpd_ps(__builtin_bit_cast(__m256d, hi));
  return __builtin_bit_cast(vf, _mm256_insertf128_ps(_mm256_castps128_ps256(a), b, 1));
}
#elif defined(__SSE2__)
inline vd widen_low(vf v) { return __builtin_bit_cast(vd, _mm_cvtps_pd(__builtin_bit_cast(__m128, v))); }
inline vd widen_high(vf v) {
  const __m128 x = __builtin_bit_cast(__m128, v);
  return __builtin_bit_cast(vd, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
}
inline vf narrow(vd lo, vd hi) {
  return __builtin_bit_cast(vf, _mm_movelh_ps(_mm_cvtpd_ps(__builtin_bit_cast(__m128d, lo)), _mm_cvtpd_ps(__builtin_bit_cast(__m128d, hi))));
}
#else
typedef float vh __attribute__((vector_size(kBytes / 2)));
inline vd widen_low(vf v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1), vd); }
inline vd widen_high(vf v) { return __builtin_convertvector(__builtin_shufflevector(v, v, 2, 3), vd); }
inline vf narrow(vd lo, vd hi) {
  return __builtin_shufflevector(__builtin_convertvector(lo, vh), __builtin_convertvector(hi, vh), 0, 1, 2, 3);
}
#endif

// The median of three with the ordering tests of the scalar median3, as
// compare-and-select. The last ordering that holds decides; the six settings
// fold into four selects because neighbouring orderings name the same input.
// Compares and selects, not min/max: those differ for NaN and for which of
// two equal zeros comes back.
inline vf median(vf x1, vf x2, vf x3) {
  const vi le12 = x1 <= x2, le23 = x2 <= x3, le13 = x1 <= x3;
  const vi le32 = x3 <= x2, le21 = x2 <= x1, le31 = x3 <= x1;
  vf r = splat(kMedianNaN);
  r = (le12 & le23) ? x2 : r;                   // X1 <= X2 <= X3
  r = ((le13 & le32) | (le23 & le31)) ? x3 : r;  // X1 <= X3 <= X2, X2 <= X3 <= X1
  r = ((le21 & le13) | (le31 & le12)) ? x1 : r;  // X2 <= X1 <= X3, X3 <= X1 <= X2
  r = (le32 & le21) ? x2 : r;                   // X3 <= X2 <= X1
  return r;
}

// 3P + (-2)Q in double, rounded to single.
inline vf extrapolate(vf p, vf q) {
  const vd three = vd{} + 3.0, minus_two = vd{} - 2.0;
  return narrow(three * widen_low(p) + minus_two * widen_low(q), three * widen_high(p) + minus_two * widen_high(q));
}

double median_pass(std::size_t n, float *__restrict x, float *__restrict w, bool want_change) {
  // Chunk by chunk: copy the old values into W (one ahead, for the right
  // neighbour), then the medians from W into X. The chunk stays in cache, so
  // memory sees one read of X and one write each of W and X. The change is
  // summed in four independent double lanes sets, so that the additions do
  // not wait for one another.
  vd acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
  double tail = 0.0;
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t stop = start + kChunk < n ? start + kChunk : n;
    const std::size_t copy_end = stop < n ? stop + 1 : n;
    __builtin_memcpy(w + start, x + start, (copy_end - start) * sizeof(float));
    std::size_t i = start > 0 ? start : 1;
    const std::size_t last = stop < n - 1 ? stop : n - 1;  // medians for i < last
    if (want_change) {
      for (; i + 2 * kLanes <= last; i += 2 * kLanes) {
        const vf old0 = load(w + i), old1 = load(w + i + kLanes);
        const vf m0 = median(load(w + i - 1), old0, load(w + i + 1));
        const vf m1 = median(load(w + i + kLanes - 1), old1, load(w + i + kLanes + 1));
        store(x + i, m0);
        store(x + i + kLanes, m1);
        acc0 += abs(widen_low(m0) - widen_low(old0));
        acc1 += abs(widen_high(m0) - widen_high(old0));
        acc2 += abs(widen_low(m1) - widen_low(old1));
        acc3 += abs(widen_high(m1) - widen_high(old1));
      }
    } else {
      for (; i + kLanes <= last; i += kLanes) store(x + i, median(load(w + i - 1), load(w + i), load(w + i + 1)));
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
  const vd acc = (acc0 + acc1) + (acc2 + acc3);
  double sum = tail;
  for (std::size_t k = 0; k < kBytes / sizeof(double); ++k) sum += acc[k];
  return sum;
}

// Splitting, with positions 0-based: D(j) = X(j+1) - X(j); a plateau is
// marked at 2 <= j <= N-4; Y(j) is the left re-estimate L(j) where j is
// marked, else the right re-estimate R(j) where j-1 is marked (the earlier
// write, from the mark at j-1, is overwritten by the one from the mark at j),
// else X(j). X then takes Y.
//
// D is formed in single precision: the difference of two floats rounded once
// to single equals the double difference rounded to single (double carries
// more than twice the bits, so the double rounding is innocuous), signed
// zeros, infinities and NaNs included. The plateau test's product of two
// floats is exact in double, so its sign is the sign pattern of the factors:
// negative exactly when both are nonzero, not NaN, and of opposite signs.
inline bool opposite(float a, float b) { return (a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f); }
inline vi opposite(vf a, vf b) {
  const vf zero = {};
  return ((a < zero) & (b > zero)) | ((a > zero) & (b < zero));
}

inline bool marked_at(std::size_t n, const float *x, std::size_t j) {
  if (j < 2 || j + 4 > n) return false;
  const float before = x[j] - x[j - 1], here = x[j + 1] - x[j], after = x[j + 2] - x[j + 1];
  return __builtin_fabsf(here) < kPlateauThreshold && opposite(before, after);
}

// One position, for the ends and for short series.
inline void split_at(std::size_t n, const float *x, float *y, int *iflag, float *d, std::size_t j) {
  const bool here = marked_at(n, x, j);
  if (j + 1 < n) {
    d[j] = x[j + 1] - x[j];
    iflag[j] = here ? 1 : 0;
  }
  if (here) {
    y[j] = end_value<EndOrder::EVP>(x[j], x[j - 1], x[j - 2]);
  } else if (j > 0 && marked_at(n, x, j - 1)) {
    y[j] = end_value<EndOrder::EVP>(x[j], x[j + 1], x[j + 2]);
  } else {
    y[j] = x[j];
  }
}

void split_pass(std::size_t n, float *__restrict x, float *__restrict y, int *__restrict iflag, float *__restrict d) {
  // Vector blocks cover 4 <= j < N-3, where every neighbour they read
  // (X(j-2) .. X(j+2) and the marks at j-1 and j) exists and is tested as
  // the plain loops test it; the rest goes one position at a time. Chunks of
  // Y are copied back into X one chunk later, when the next chunk no longer
  // reads the old values at their border.
  const std::size_t begin = 4, end = n > 3 + begin ? n - 3 : begin;
  std::size_t j = 0;
  for (; j < begin && j < n; ++j) split_at(n, x, y, iflag, d, j);
  const vf flat = splat(kPlateauThreshold);
  std::size_t pending_start = j, pending_stop = j;
  while (j + kLanes <= end) {
    const std::size_t stop = j + kChunk < end ? j + kChunk : end;
    const std::size_t start = j;
    for (; j + kLanes <= stop; j += kLanes) {
      const vf xm2 = load(x + j - 2), xm1 = load(x + j - 1), x0 = load(x + j), xp1 = load(x + j + 1),
               xp2 = load(x + j + 2);
      const vf dm2 = xm1 - xm2, dm1 = x0 - xm1, d0 = xp1 - x0, dp1 = xp2 - xp1;
      const vi here = (abs(d0) < flat) & opposite(dm1, dp1);
      const vi before = (abs(dm1) < flat) & opposite(dm2, d0);
      store(d + j, d0);
      store(iflag + j, here & 1);
      // Both re-estimates for every lane, then selects: marks are common in
      // series that have been through running medians, and a branch on them
      // would be mispredicted as often as not.
      const vf left = median(extrapolate(xm1, xm2), x0, xm1);
      const vf right = median(extrapolate(xp1, xp2), x0, xp1);
      store(y + j, here ? left : (before ? right : x0));
    }
    __builtin_memcpy(x + pending_start, y + pending_start, (pending_stop - pending_start) * sizeof(float));
    pending_start = start;
    pending_stop = j;
  }
  // The last positions read X(j-2) and X(j-1), which the pending copy has
  // not yet touched.
  const std::size_t tail_start = j;
  for (; j < n; ++j) split_at(n, x, y, iflag, d, j);
  __builtin_memcpy(x + pending_start, y + pending_start, (pending_stop - pending_start) * sizeof(float));
  for (std::size_t i = 0; i < begin && i < tail_start; ++i) x[i] = y[i];
  for (std::size_t i = tail_start; i < n; ++i) x[i] = y[i];
}

// W(I) = (((X(I) + X(I)) + X(I-1)) + X(I+1)) * 0.25 in double, rounded once.
// Each chunk of X is widened to double once, into a buffer on the stack, and
// the three-point sums read the buffer. Chunks of W are written back into X
// one chunk later, when the next chunk no longer needs the old values at
// their border.
void hann_pass(std::size_t n, float *__restrict x, float *__restrict w) {
  constexpr std::size_t kDoubles = kBytes / sizeof(double);
  constexpr std::size_t kBlock = 1024;
  double wide_x[kBlock + 2 * kLanes];
  const vd quarter = vd{} + 0.25;
  const std::size_t last = n - 1;  // interior is 1..last-1
  std::size_t pending_start = 1, pending_stop = 1;
  for (std::size_t start = 1; start < last; start += kBlock) {
    const std::size_t stop = start + kBlock < last ? start + kBlock : last;
    // wide_x[k] holds X(start - 1 + k) for k = 0 .. stop - start + 1.
    const std::size_t count = stop - start + 2;
    std::size_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
      const vf v = load(x + start - 1 + k);
      const vd lo = widen_low(v), hi = widen_high(v);
      __builtin_memcpy(wide_x + k, &lo, sizeof lo);
      __builtin_memcpy(wide_x + k + kDoubles, &hi, sizeof hi);
    }
    for (; k < count; ++k) wide_x[k] = wide(x[start - 1 + k]);
    std::size_t i = start;
    for (; i + kLanes <= stop; i += kLanes) {
      const double *c = wide_x + (i - start) + 1;
      vd c0, c1, l0, l1, r0, r1;
      __builtin_memcpy(&c0, c, sizeof c0);
      __builtin_memcpy(&c1, c + kDoubles, sizeof c1);
      __builtin_memcpy(&l0, c - 1, sizeof l0);
      __builtin_memcpy(&l1, c - 1 + kDoubles, sizeof l1);
      __builtin_memcpy(&r0, c + 1, sizeof r0);
      __builtin_memcpy(&r1, c + 1 + kDoubles, sizeof r1);
      store(w + i, narrow((((c0 + c0) + l0) + r0) * quarter, (((c1 + c1) + l1) + r1) * quarter));
    }
    for (; i < stop; ++i) {
      const double *c = wide_x + (i - start) + 1;
      w[i] = static_cast<float>((((c[0] + c[0]) + c[-1]) + c[1]) * 0.25);
    }
    __builtin_memcpy(x + pending_start, w + pending_start, (pending_stop - pending_start) * sizeof(float));
    pending_start = start;
    pending_stop = stop;
  }
  __builtin_memcpy(x + pending_start, w + pending_start, (pending_stop - pending_start) * sizeof(float));
}
