/* varnex from C: a series smoothed, and a band system factored once and
   solved twice.
     cc examples/c/example.c -o example $(pkg-config --cflags --libs varnex) \
        -Wl,-rpath,$(pkg-config --variable=libdir varnex)                     */
#include <math.h>
#include <stdio.h>

#include <varnex.h>

int main(void) {
  /* Smoothing: the series is smoothed in place; W, IFLAG and D are scratch. */
  float x[8] = {4, 1, 3, 8, 2, 2, 9, 5}, w[8], d[7];
  int iflag[7];
  const int n = 8, niter = 2;
  smooth_(&n, x, &niter, w, iflag, d);
  printf("smooth_:");
  for (int i = 0; i < n; ++i) printf(" %.10g", x[i]);
  printf("\n");
  if (x[1] != 3.0380859375f) return 1;

  /* -u'' + 50 u' = 2 + 50 (1 - 2t) on [0, 1], u(0) = u(1) = 0, by central
     differences on 99 interior points: tridiagonal, ML = MU = 1, and not
     diagonally dominant, so the factorization pivots. The exact solution,
     u = t (1 - t), is also the scheme's. ABD has LDA = 2 ML + MU + 1 = 4 rows:
     a(i, j) at ABD(i - j + M, j) with M = ML + MU + 1 = 3 (1-based), row 1
     left for the fill-in. */
  enum { kN = 99 };
  const int order = kN, ml = 1, mu = 1, lda = 4, m = 3, job = 0;
  const double c = 50, h = 1.0 / (kN + 1);
  static double abd[4 * kN], b[kN];
  static int ipvt[kN];
  for (int j = 1; j <= kN; ++j) {
    abd[(m - 1) + (j - 1) * lda] = 2 / (h * h);
    if (j > 1) abd[(m - 2) + (j - 1) * lda] = -1 / (h * h) + c / (2 * h); /* a(j-1, j) */
    if (j < kN) abd[m + (j - 1) * lda] = -1 / (h * h) - c / (2 * h);       /* a(j+1, j) */
  }
  int info;
  dgbfa_(abd, &lda, &order, &ml, &mu, ipvt, &info);
  if (info != 0) {
    fprintf(stderr, "U(%d, %d) is zero\n", info, info);
    return 1;
  }
  for (int i = 0; i < kN; ++i) b[i] = 2 + c * (1 - 2 * (i + 1) * h);
  dgbsl_(abd, &lda, &order, &ml, &mu, ipvt, b, &job);
  double err = 0;
  for (int i = 0; i < kN; ++i) err = fmax(err, fabs(b[i] - (i + 1) * h * (1 - (i + 1) * h)));
  printf("band system of order %d: max error %.2e\n", kN, err);
  if (err > 1e-10) return 1;
  printf("C example: all checks passed\n");
  return 0;
}
