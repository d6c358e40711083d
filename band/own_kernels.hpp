// The four vector operations of the band pair as the library's own loops,
// for targets where the embedded reference BLAS is plain IEEE double
// arithmetic (x86-64: no contraction, no extended precision). Each gives
// the bits of the reference routine it replaces, unit strides only:
//   idamax_: the first position of the largest |x|, comparing strictly from
//            |x(1)| on, so that a NaN is never chosen after the first place
//            and a NaN in the first place stays chosen;
//   dscal_:  x := t*x, and nothing at all for t = 1 (the reference returns
//            at once, keeping signalling NaNs as they are);
//   daxpy_:  y := y + t*x element by element (callers skip t = 0, as the
//            reference does);
//   ddot_:   the products added one at a time from +0 in increasing order.
// Element-wise loops vectorise without changing a bit; the dot product's
// order is kept. Included by one file per instruction set.
#ifndef VARNEX_BAND_OWN_KERNELS_HPP
#define VARNEX_BAND_OWN_KERNELS_HPP

// The including file defines VARNEX_VECTOR_BYTES (64 with AVX-512 and in the
// test-only 64-byte set, 32 with AVX2, 16 for the baseline) and has included
// kernels/vector_prelude.hpp.
#include "band/step_rules.hpp"

namespace varnex::band {
namespace {  // NOLINT(cert-dcl59-cpp,google-build-namespaces)

#include "kernels/vector.hpp"

inline constexpr int kLanes = static_cast<int>(kDoubles);

// y := y + t*x over count elements.
inline void axpy(int count, double t, const double *__restrict x, double *__restrict y) {
  const vd tv = splat(t);
  int i = 0;
  for (; count - i >= 2 * kLanes; i += 2 * kLanes) {
    const vd y0 = load(y + i) + tv * load(x + i), y1 = load(y + i + kLanes) + tv * load(x + i + kLanes);
    store(y + i, y0);
    store(y + i + kLanes, y1);
  }
  for (; count - i >= kLanes; i += kLanes) store(y + i, load(y + i) + tv * load(x + i));
  for (; i < count; ++i) y[i] = y[i] + t * x[i];
}

// Hint > 0 (update and dot, in the narrow steps): the length is usually
// Hint, ML itself, and then the loop has a fixed trip count, fully unrolled.
struct OwnKernels {
  static constexpr int kColumnsAtOnce = 4;
  static int pivot(int count, const double *x) { return first_largest(count, x) + 1; }
  static void scale(int count, double t, double *__restrict x) {
    if (t == 1.0) return;
    const vd tv = splat(t);
    int i = 0;
    for (; count - i >= kLanes; i += kLanes) store(x + i, tv * load(x + i));
    for (; i < count; ++i) x[i] = t * x[i];
  }
  template <int Hint>
  static void update(int count, double t, const double *__restrict x, double *__restrict y) {
    if (Hint > 0 && count == Hint) {
      for (int i = 0; i < Hint; ++i) y[i] = y[i] + t * x[i];
      return;
    }
    axpy(count, t, x, y);
  }
  template <int Hint>
  static double dot(int count, const double *x, const double *y) {
    double sum = 0.0;
    if (Hint > 0 && count == Hint) {
      for (int i = 0; i < Hint; ++i) sum = sum + x[i] * y[i];
      return sum;
    }
    for (int i = 0; i < count; ++i) sum = sum + x[i] * y[i];
    return sum;
  }

  // Four columns' updates y_q := y_q + t_q*x in one pass over x; a column
  // whose t_q is zero is left alone, as daxpy_ leaves it.
  static void update4(int count, const double t[4], const double *__restrict x, double *const y[4]) {
    if (t[0] == 0.0 || t[1] == 0.0 || t[2] == 0.0 || t[3] == 0.0) {
      for (int q = 0; q < 4; ++q) {
        if (t[q] != 0.0) axpy(count, t[q], x, y[q]);
      }
      return;
    }
    double *__restrict y0 = y[0], *__restrict y1 = y[1], *__restrict y2 = y[2], *__restrict y3 = y[3];
    const vd t0 = splat(t[0]), t1 = splat(t[1]), t2 = splat(t[2]), t3 = splat(t[3]);
    int i = 0;
    for (; count - i >= kLanes; i += kLanes) {
      const vd v = load(x + i);
      store(y0 + i, load(y0 + i) + t0 * v);
      store(y1 + i, load(y1 + i) + t1 * v);
      store(y2 + i, load(y2 + i) + t2 * v);
      store(y3 + i, load(y3 + i) + t3 * v);
    }
    for (; i < count; ++i) {
      const double v = x[i];
      y0[i] = y0[i] + t[0] * v;
      y1[i] = y1[i] + t[1] * v;
      y2[i] = y2[i] + t[2] * v;
      y3[i] = y3[i] + t[3] * v;
    }
  }

};

}  // namespace
}  // namespace varnex::band

#endif
