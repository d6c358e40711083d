/*
 * Smooths a float series in place with running medians, plateau splitting and weighted averaging,
 * and factors and solves band linear systems by elimination with row exchanges. smooth chains
 * med3r, split and hann over one shared work array w, and amed3 settles the medians and the end
 * values. dgbfa must run before dgbsl, which reads the multipliers and pivot rows that it leaves
 * in abd and ipvt. Results are compared by bits, so the order of additions, the places of rounding
 * and the argument order of amed3 are part of the contract.
 */
#include "tests/reference/reference.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "varnex.h"

namespace varnex_reference {
namespace {

// 1-based view of an array, as the algorithms are written.
template <typename T>
struct OneBased {
  T *p;
  T &operator[](int i) const { return p[i - 1]; }
};

const float kNaN = std::bit_cast<float>(std::uint32_t{0x7FC00000});
const float kSettle = std::bit_cast<float>(std::uint32_t{0x3C23D70A});
const float kFlat = std::bit_cast<float>(std::uint32_t{0x358637BD});

// E = 3P + (-2)Q in double, rounded to single; median of (V, P, E).
float end_rule_vpe(float v, float p, float q) {
  const float e = static_cast<float>(3.0 * static_cast<double>(p) + (-2.0) * static_cast<double>(q));
  return amed3(&v, &p, &e);
}
// The same, median of (E, V, P).
float end_rule_evp(float v, float p, float q) {
  // The order decides between zeros of opposite sign: with V = +0, E = -0 and P = 1 this one
  // returns E, while end_rule_vpe returns V.
  const float e = static_cast<float>(3.0 * static_cast<double>(p) + (-2.0) * static_cast<double>(q));
  return amed3(&e, &v, &p);
}

}  // namespace

float amed3(const float *x1, const float *x2, const float *x3) {
  // A NaN in any argument makes all six tests false, so this fixed pattern is returned. With ties
  // several tests hold and the last one wins.
  float r = kNaN;
  if (*x1 <= *x2 && *x2 <= *x3) r = *x2;
  if (*x1 <= *x3 && *x3 <= *x2) r = *x3;
  if (*x2 <= *x3 && *x3 <= *x1) r = *x3;
  if (*x2 <= *x1 && *x1 <= *x3) r = *x1;
  if (*x3 <= *x1 && *x1 <= *x2) r = *x1;
  if (*x3 <= *x2 && *x2 <= *x1) r = *x2;
  return r;
}

void med3r(const int *n, float *x_, const int *maxit, float *w_) {
  const OneBased<float> x{x_}, w{w_};
  const int nn = *n;
  if (nn <= 0) return;
  if (nn < 3) {
    for (int i = 1; i <= nn; ++i) w[i] = x[i];
    return;
  }
  int passes = 0;
  while (true) {
    // The medians read this snapshot, so no point sees a neighbour already replaced in the same
    // pass. After the loop w holds the series before the last pass, not the result.
    for (int i = 1; i <= nn; ++i) w[i] = x[i];
    for (int i = 2; i <= nn - 1; ++i) x[i] = amed3(&w[i - 1], &w[i], &w[i + 1]);
    double s = 0.0;
    for (int i = 1; i <= nn; ++i) s += std::fabs(static_cast<double>(x[i]) - static_cast<double>(w[i]));
    // Another pass runs only while the mean absolute change exceeds kSettle and fewer than maxit
    // passes were made. A NaN sum compares false and ends the loop.
    if (s / nn > static_cast<double>(kSettle)) {
      passes = passes + 1;
      if (passes < *maxit) continue;
    }
    break;
  }
  // The ends use the settled neighbours: 4,1,3,8,2,2,9,5 has become 4,3,3,3,2,2,5,5, so E = 3*3 -
  // 2*3 = 3 and x[1] = 3. With nn = 3 the next line reads this new x[1], so the left end goes
  // first.
  x[1] = end_rule_vpe(x[1], x[2], x[3]);
  x[nn] = end_rule_vpe(x[nn], x[nn - 1], x[nn - 2]);
}

void split(const int *n, float *x_, float *y_, int *iflag_, float *d_) {
  const OneBased<float> x{x_}, y{y_}, d{d_};
  const OneBased<int> iflag{iflag_};
  const int nn = *n;
  if (nn <= 0) return;
  if (nn >= 2) {
    for (int i = 1; i <= nn - 1; ++i) d[i] = static_cast<float>(static_cast<double>(x[i + 1]) - static_cast<double>(x[i]));
    for (int i = 1; i <= nn - 1; ++i) iflag[i] = 0;
  }
  if (nn >= 6) {
    // These bounds keep x[k - 2] and x[k + 3] inside the array when a mark at k is used below.
    for (int i = 3; i <= nn - 3; ++i) {
      // A mark needs a flat step between steps of opposite sign, a peak or a valley. In double the
      // product of two tiny steps does not underflow to zero.
      if (std::fabs(static_cast<double>(d[i])) < static_cast<double>(kFlat) &&
          static_cast<double>(d[i - 1]) * static_cast<double>(d[i + 1]) < 0.0) {
        iflag[i] = 1;
      }
    }
  }
  for (int i = 1; i <= nn; ++i) y[i] = x[i];
  for (int k = 1; k <= nn - 1; ++k) {
    if (iflag[k] == 1) {
      // Each half is pulled towards its own side, reading x and writing y so that marks don't feed
      // each other. For 0,1,3,8,8,4,1,0 with k = 4, E = 3*3 - 2*1 = 7 gives y[4] = 7, and E = 3*4
      // - 2*1 = 10 leaves y[5] = 8.
      y[k] = end_rule_evp(x[k], x[k - 1], x[k - 2]);
      y[k + 1] = end_rule_evp(x[k + 1], x[k + 2], x[k + 3]);
    }
  }
  for (int i = 1; i <= nn; ++i) x[i] = y[i];
}

void hann(const int *n, float *x_, float *w_) {
  const OneBased<float> x{x_}, w{w_};
  const int nn = *n;
  if (nn <= 2) return;
  // Averages go to w first because x[i - 1] must still be the old value. The ends of x and w are
  // not written.
  for (int i = 2; i <= nn - 1; ++i) {
    const double xi = x[i], xl = x[i - 1], xr = x[i + 1];
    w[i] = static_cast<float>((((xi + xi) + xl) + xr) * 0.25);
  }
  for (int i = 2; i <= nn - 1; ++i) x[i] = w[i];
}

void smooth(const int *n, float *x, const int *niter, float *w, int *iflag, float *d) {
  static const int ten = 10, one = 1;
  const int iterations = *niter;
  for (int it = 1; it <= iterations; ++it) {
    med3r(n, x, &ten, w);
    split(n, x, w, iflag, d);
    split(n, x, w, iflag, d);
    hann(n, x, w);
    hann(n, x, w);
    hann(n, x, w);
  }
  // This pass runs even when niter is zero or negative, and leaves in w the series it started
  // from.
  med3r(n, x, &one, w);
}

void dgbfa(double *abd_, const int *lda, const int *n, const int *ml, const int *mu, int *ipvt_, int *info) {
  const long ld = *lda;
  // Indices in 64 bits: with ML, MU or N close to INT_MAX, MU + 2, M + 1
  // and MU + IPVT(K) pass the int range.
  auto abd = [&](long long r, long long c) -> double & { return abd_[(r - 1) + (c - 1) * ld]; };
  const OneBased<int> ipvt{ipvt_};
  static const int one = 1;
  *info = 0;
  if (*n <= 0) return;  // the mended cases: nothing else touched
  if (*ml < 0) {
    *info = -4;
    return;
  }
  if (*mu < 0) {
    *info = -5;
    return;
  }
  if (*lda < 2.0 * *ml + *mu + 1) {  // in double: exact, and no overflow
    *info = -2;
    return;
  }
  // Row m of abd holds the diagonal: a(i, j) sits at row i - j + m. The top ml rows are room for
  // fill-in from row exchanges.
  const long long m = *ml + *mu + 1LL;
  const long long j0 = *mu + 2LL;
  const long long j1 = (*n < m ? *n : m) - 1;
  // Clears the fill-in rows of the first columns. With ml = 2, mu = 1 and n >= 4, m = 4 and only
  // row 2 of column 3 is cleared.
  for (long long jz = j0; jz <= j1; ++jz) {
    const long long i0 = m + 1 - jz;
    for (long long i = i0; i <= *ml; ++i) abd(i, jz) = 0.0;
  }
  long long jz = j1;
  long long ju = 0;
  for (int k = 1; k <= *n - 1; ++k) {
    jz = jz + 1;
    // Later fill-in columns are cleared one per step, just before an exchange at step k can reach
    // them.
    if (jz <= *n && *ml >= 1) {
      for (int i = 1; i <= *ml; ++i) abd(i, jz) = 0.0;
    }
    int lm = *ml < *n - k ? *ml : *n - k;
    int lmp1 = lm + 1;
    // idamax_ counts from 1 at the diagonal, so l is a row of abd and ipvt the matrix row: m = 4,
    // k = 2 and a result of 3 give l = 6 and ipvt = 4.
    long long l = idamax_(&lmp1, &abd(m, k), &one) + m - 1;
    ipvt[k] = static_cast<int>(l + k - m);
    // A zero pivot skips the elimination but not the remaining columns, so info ends as the last
    // such k.
    if (abd(l, k) == 0.0) {
      *info = k;
      continue;
    }
    if (l != m) {
      const double t = abd(l, k);
      abd(l, k) = abd(m, k);
      abd(m, k) = t;
    }
    // T = -(1/pivot): the reciprocal rounded first, then negated. The
    // volatile keeps any compiler from making it (-1)/pivot.
    volatile double reciprocal = 1.0 / abd(m, k);
    double t = -reciprocal;
    // Multipliers are stored negated, which is why daxpy_ can add them here and in dgbsl.
    dscal_(&lm, &t, &abd(m + 1, k), &one);
    const long long reach = static_cast<long long>(*mu) + ipvt[k];
    ju = ju > reach ? ju : reach;
    ju = ju < *n ? ju : *n;
    long long mm = m;
    for (long long j = k + 1; j <= ju; ++j) {
      // One column to the right, the same matrix row lies one row higher in abd.
      l = l - 1;
      mm = mm - 1;
      t = abd(l, j);
      if (l != mm) {
        abd(l, j) = abd(mm, j);
        abd(mm, j) = t;
      }
      daxpy_(&lm, &t, &abd(m + 1, k), &one, &abd(mm + 1, j), &one);
    }
  }
  ipvt[*n] = *n;
  if (abd(m, *n) == 0.0) *info = *n;
}

void dgbsl(const double *abd_, const int *lda, const int *n, const int *ml, const int *mu, const int *ipvt_,
           double *b_, const int *job) {
  const long ld = *lda;
  auto abd = [&](long long r, long long c) -> const double & { return abd_[(r - 1) + (c - 1) * ld]; };
  const OneBased<const int> ipvt{ipvt_};
  const OneBased<double> b{b_};
  static const int one = 1;
  if (*n <= 0) return;
  // There is no info argument, so bad dimensions are reported by filling b with NaN.
  if (*ml < 0 || *mu < 0 || *lda < 2.0 * *ml + *mu + 1) {
    for (int i = 1; i <= *n; ++i) b[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const long long m = *mu + *ml + 1LL;
  const int nm1 = *n - 1;
  if (*job == 0) {
    if (*ml != 0 && nm1 >= 1) {
      // dgbfa does not exchange earlier multipliers, so each exchange of b must come just before
      // its own elimination step.
      for (int k = 1; k <= nm1; ++k) {
        int lm = *ml < *n - k ? *ml : *n - k;
        const int l = ipvt[k];
        const double t = b[l];
        if (l != k) {
          b[l] = b[k];
          b[k] = t;
        }
        daxpy_(&lm, &t, &abd(m + 1, k), &one, &b[k + 1], &one);
      }
    }
    for (int kb = 1; kb <= *n; ++kb) {
      const int k = *n - kb + 1;
      b[k] = b[k] / abd(m, k);
      // Entries above the diagonal in column k, cut short near the top: m = 4 and k = 3 give lm =
      // 2, la = 2, lb = 1.
      int lm = static_cast<int>((k < m ? k : m) - 1);
      const long long la = m - lm;
      const int lb = k - lm;
      const double t = -b[k];
      daxpy_(&lm, &t, &abd(la, k), &one, &b[lb], &one);
    }
  } else {
    // The transposed system runs the factors in the opposite order: the upper one forwards first,
    // then the multipliers backwards, with each exchange after its dot product.
    for (int k = 1; k <= *n; ++k) {
      int lm = static_cast<int>((k < m ? k : m) - 1);
      const long long la = m - lm;
      const int lb = k - lm;
      const double t = ddot_(&lm, &abd(la, k), &one, &b[lb], &one);
      b[k] = (b[k] - t) / abd(m, k);
    }
    if (*ml != 0 && nm1 >= 1) {
      for (int kb = 1; kb <= nm1; ++kb) {
        const int k = *n - kb;
        int lm = *ml < *n - k ? *ml : *n - k;
        b[k] = b[k] + ddot_(&lm, &abd(m + 1, k), &one, &b[k + 1], &one);
        const int l = ipvt[k];
        if (l != k) {
          const double t = b[l];
          b[l] = b[k];
          b[k] = t;
        }
      }
    }
  }
}

}  // namespace varnex_reference
