/* R glue for libvarnex: .Call entry points that hand R's vectors to the
   library's routines. R has no single-precision vectors, so each series is
   rounded to single precision on the way in and widened back on the way out,
   exactly as a single-precision caller would see it. The R functions check
   every argument first (type, missing values, lengths); here only what C
   must know is checked again. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <limits.h>
#include <stdlib.h>

#include <varnex.h>

/* A series of R doubles rounded to single precision, in R_alloc'ed memory
   (freed by R when the call returns). */
static float *to_single(SEXP x, R_xlen_t n) {
  float *out = (float *)R_alloc(n > 0 ? (size_t)n : 1, sizeof(float));
  const double *in = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) out[i] = (float)in[i];
  return out;
}

/* Work space of n values; its contents on entry do not matter. */
static float *scratch(R_xlen_t n) { return (float *)R_alloc(n > 0 ? (size_t)n : 1, sizeof(float)); }

static SEXP to_double(const float *v, R_xlen_t n) {
  SEXP out = PROTECT(allocVector(REALSXP, n));
  double *p = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) p[i] = (double)v[i];
  UNPROTECT(1);
  return out;
}

static int series_length(SEXP x) {
  if (TYPEOF(x) != REALSXP) error("varnex: internal error, a series must be a double vector");
  if (XLENGTH(x) > INT_MAX) error("varnex: a series of %.0f values is longer than the library's INTEGER allows",
                                  (double)XLENGTH(x));
  return (int)XLENGTH(x);
}

static int scalar_int(SEXP v, const char *what) {
  if (TYPEOF(v) != INTSXP || XLENGTH(v) != 1 || INTEGER(v)[0] == NA_INTEGER) {
    error("varnex: internal error, %s must be one integer", what);
  }
  return INTEGER(v)[0];
}

SEXP vx_smooth_c(SEXP x, SEXP niter) {
  const int n = series_length(x), it = scalar_int(niter, "niter");
  float *v = to_single(x, n), *w = scratch(n);
  int *iflag = (int *)R_alloc(n > 1 ? (size_t)n - 1 : 1, sizeof(int));
  float *d = scratch(n - 1);
  smooth_(&n, v, &it, w, iflag, d);
  return to_double(v, n);
}

SEXP vx_med3r_c(SEXP x, SEXP maxit) {
  const int n = series_length(x), mx = scalar_int(maxit, "maxit");
  float *v = to_single(x, n), *w = scratch(n);
  med3r_(&n, v, &mx, w);
  return to_double(v, n);
}

SEXP vx_hann_c(SEXP x) {
  const int n = series_length(x);
  float *v = to_single(x, n), *w = scratch(n);
  hann_(&n, v, w);
  return to_double(v, n);
}

/* list(series, marks) */
SEXP vx_split_c(SEXP x) {
  const int n = series_length(x);
  const int steps = n > 1 ? n - 1 : 0;
  float *v = to_single(x, n), *y = scratch(n), *d = scratch(steps);
  SEXP marks = PROTECT(allocVector(INTSXP, steps));
  int iflag_dummy = 0;
  split_(&n, v, y, steps > 0 ? INTEGER(marks) : &iflag_dummy, d);
  SEXP out = PROTECT(allocVector(VECSXP, 2));
  SET_VECTOR_ELT(out, 0, to_double(v, n));
  SET_VECTOR_ELT(out, 1, marks);
  UNPROTECT(2);
  return out;
}

/* The median of three, element by element over three vectors of one length. */
SEXP vx_amed3_c(SEXP a, SEXP b, SEXP c) {
  const R_xlen_t n = XLENGTH(a);
  if (TYPEOF(a) != REALSXP || TYPEOF(b) != REALSXP || TYPEOF(c) != REALSXP || XLENGTH(b) != n || XLENGTH(c) != n) {
    error("varnex: internal error, vx_amed3 needs three double vectors of one length");
  }
  SEXP out = PROTECT(allocVector(REALSXP, n));
  const double *pa = REAL(a), *pb = REAL(b), *pc = REAL(c);
  double *po = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const float x1 = (float)pa[i], x2 = (float)pb[i], x3 = (float)pc[i];
    po[i] = (double)amed3_(&x1, &x2, &x3);
  }
  UNPROTECT(1);
  return out;
}

/* Factors a copy of ABD (LDA x N, band storage): list(abd, ipvt, info). */
SEXP vx_band_factor_c(SEXP abd, SEXP lda, SEXP n, SEXP ml, SEXP mu) {
  const int ld = scalar_int(lda, "lda"), order = scalar_int(n, "n"), lower = scalar_int(ml, "ml"),
            upper = scalar_int(mu, "mu");
  if (TYPEOF(abd) != REALSXP || order < 1 || ld < 1 || XLENGTH(abd) != (R_xlen_t)ld * order) {
    error("varnex: internal error, band storage of the wrong shape");
  }
  SEXP factors = PROTECT(duplicate(abd));
  SEXP ipvt = PROTECT(allocVector(INTSXP, order));
  int info = 0;
  dgbfa_(REAL(factors), &ld, &order, &lower, &upper, INTEGER(ipvt), &info);
  SEXP out = PROTECT(allocVector(VECSXP, 3));
  SET_VECTOR_ELT(out, 0, factors);
  SET_VECTOR_ELT(out, 1, ipvt);
  SET_VECTOR_ELT(out, 2, ScalarInteger(info));
  UNPROTECT(3);
  return out;
}

/* Solves with the factors for one right-hand side b; returns x. */
SEXP vx_band_solve_c(SEXP abd, SEXP lda, SEXP n, SEXP ml, SEXP mu, SEXP ipvt, SEXP b, SEXP job) {
  const int ld = scalar_int(lda, "lda"), order = scalar_int(n, "n"), lower = scalar_int(ml, "ml"),
            upper = scalar_int(mu, "mu"), jb = scalar_int(job, "job");
  if (TYPEOF(abd) != REALSXP || TYPEOF(ipvt) != INTSXP || TYPEOF(b) != REALSXP || order < 1 ||
      XLENGTH(abd) != (R_xlen_t)ld * order || XLENGTH(ipvt) != order || XLENGTH(b) != order) {
    error("varnex: internal error, factors or right-hand side of the wrong shape");
  }
  SEXP x = PROTECT(duplicate(b));
  dgbsl_(REAL(abd), &ld, &order, &lower, &upper, INTEGER(ipvt), REAL(x), &jb);
  UNPROTECT(1);
  return x;
}

static const R_CallMethodDef kCallMethods[] = {
    {"vx_smooth_c", (DL_FUNC)&vx_smooth_c, 2},
    {"vx_med3r_c", (DL_FUNC)&vx_med3r_c, 2},
    {"vx_hann_c", (DL_FUNC)&vx_hann_c, 1},
    {"vx_split_c", (DL_FUNC)&vx_split_c, 1},
    {"vx_amed3_c", (DL_FUNC)&vx_amed3_c, 3},
    {"vx_band_factor_c", (DL_FUNC)&vx_band_factor_c, 5},
    {"vx_band_solve_c", (DL_FUNC)&vx_band_solve_c, 8},
    {NULL, NULL, 0}};

void R_init_varnex(DllInfo *dll) {
  R_registerRoutines(dll, NULL, kCallMethods, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}
