/* R glue for libvarnex: .Call entry points that hand R's vectors to the
   library's routines. R has no single-precision vectors, so each series is
   rounded to single precision on the way in and widened back on the way out,
   exactly as a single-precision caller would see it. The R functions check
   every argument first (type, missing values, lengths); here only what C
   must know is checked again. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <varnex.h>

/* x[i] rounded to single precision. A finite value whose nearest float is
   infinite (|x| >= 2^128 - 2^103) is refused rather than made infinite;
   infinities and NaN pass as they are. i is the offset in x, rows the length
   of a series (0 for a vector), for the message. */
static float to_single(double v, const char *fn, const char *arg, R_xlen_t i, R_xlen_t rows) {
  const float f = (float)v;
  if (isinf(f) && isfinite(v)) {
    if (rows > 0) {
      error("%s: %s[%.0f, %.0f] = %.15g is beyond the range of single precision (its nearest float is infinite)", fn,
            arg, (double)(i % rows + 1), (double)(i / rows + 1), v);
    }
    error("%s: %s[%.0f] = %.15g is beyond the range of single precision (its nearest float is infinite)", fn, arg,
          (double)(i + 1), v);
  }
  return f;
}

/* Large arrays are first touched here, a page at a time: where the system
   offers transparent huge pages on request, ask for them, so that filling a
   result of 10^7 values costs a few dozen page faults instead of 20000 (on
   this kind of machine they cost more than the smoothing). A hint only. */
static void prefer_huge_pages(void *p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t huge = (uintptr_t)2 << 20, start = ((uintptr_t)p + huge - 1) & ~(huge - 1),
                  end = ((uintptr_t)p + bytes) & ~(huge - 1);
  if (end > start) (void)madvise((void *)start, end - start, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

/* Work space of n values (at least one), freed by R when the call returns;
   its contents on entry do not matter. */
static void *scratch(R_xlen_t n, size_t size) {
  void *p = R_alloc(n > 0 ? (size_t)n : 1, (int)size);
  if (n > 0) prefer_huge_pages(p, (size_t)n * size);
  return p;
}

static int scalar_int(SEXP v, const char *what) {
  if (TYPEOF(v) != INTSXP || XLENGTH(v) != 1 || INTEGER(v)[0] == NA_INTEGER) {
    error("varnex: internal error, %s must be one integer", what);
  }
  return INTEGER(v)[0];
}

/* The refusal of missing values (na.action "fail"), naming the first few
   as R indexes them. */
static void refuse_missing(const double *in, R_xlen_t total, R_xlen_t rows, int matrix, const char *fn) {
  char at[160] = "";
  size_t used = 0;
  int shown = 0;
  for (R_xlen_t i = 0; i < total && shown < 5; ++i) {
    if (!ISNAN(in[i])) continue;
    const int room = (int)(sizeof at - used);
    const int w = matrix ? snprintf(at + used, (size_t)room, "%s[%.0f, %.0f]", shown ? ", " : "",
                                    (double)(i % rows + 1), (double)(i / rows + 1))
                         : snprintf(at + used, (size_t)room, "%s%.0f", shown ? ", " : "", (double)(i + 1));
    if (w < 0 || w >= room) break;
    used += (size_t)w;
    ++shown;
  }
  error("%s: x has missing values (NA or NaN) at %s; remove or fill them first, or use na.action = \"omit\"", fn,
        at);
}

/* The shape and labels of `like` on out: dim and dimnames (or names), and
   the tsp and class of a time series. */
static void copy_shape(SEXP out, SEXP like) {
  SEXP dim = getAttrib(like, R_DimSymbol);
  if (!isNull(dim) && LENGTH(dim) == 2) {
    setAttrib(out, R_DimSymbol, dim);
    setAttrib(out, R_DimNamesSymbol, getAttrib(like, R_DimNamesSymbol));
  } else {
    setAttrib(out, R_NamesSymbol, getAttrib(like, R_NamesSymbol));
  }
  SEXP tsp = getAttrib(like, R_TspSymbol);
  if (!isNull(tsp)) {
    setAttrib(out, R_TspSymbol, tsp);
    setAttrib(out, R_ClassSymbol, getAttrib(like, R_ClassSymbol));
  }
}

enum Smoother { kSmooth = 0, kMed3r = 1, kHann = 2, kSplit = 3 };

/* One smoother over every series of x: the columns of a matrix of `rows`
   rows held column by column (a vector is one column); `like` is the
   caller's x, whose shape and labels the result takes. Without omit a
   missing value is refused; with omit, each series is smoothed over its
   values that are not NA or NaN, laid end to end, and the missing values are
   put back at their places. For split, the result carries the marks of each
   series as the attribute "marks": one column of rows - 1 per series (NA for
   a step from a missing value with omit), a matrix for a matrix. */
SEXP vx_series_c(SEXP x, SEXP like, SEXP rows_arg, SEXP kind_arg, SEXP count_arg, SEXP omit_arg, SEXP fn_arg) {
  if (TYPEOF(x) != REALSXP || TYPEOF(omit_arg) != LGLSXP || XLENGTH(omit_arg) != 1 || TYPEOF(fn_arg) != STRSXP ||
      XLENGTH(fn_arg) != 1 || XLENGTH(like) != XLENGTH(x)) {
    error("varnex: internal error, bad arguments to vx_series_c");
  }
  const int rows = scalar_int(rows_arg, "rows"), kind = scalar_int(kind_arg, "kind"),
            count = scalar_int(count_arg, "count");
  const int omit = LOGICAL(omit_arg)[0] == TRUE;
  const char *fn = CHAR(STRING_ELT(fn_arg, 0));
  const R_xlen_t total = XLENGTH(x);
  if (rows < 0 || kind < kSmooth || kind > kSplit || (rows == 0 && total != 0) || (rows > 0 && total % rows != 0)) {
    error("varnex: internal error, a series of %d values in %.0f values", rows, (double)total);
  }
  SEXP dim = getAttrib(like, R_DimSymbol);
  const int matrix = !isNull(dim) && LENGTH(dim) == 2;
  const R_xlen_t cols = matrix ? INTEGER(dim)[1] : 1, steps = rows > 1 ? rows - 1 : 0;
  const R_xlen_t shown_rows = matrix ? rows : 0; /* messages index x[i, j] */

  SEXP out = PROTECT(allocVector(REALSXP, total));
  prefer_huge_pages(REAL(out), (size_t)total * sizeof(double));
  SEXP marks = PROTECT(allocVector(INTSXP, kind == kSplit ? steps * cols : 0));
  float *v = scratch(rows, sizeof(float)), *w = scratch(rows, sizeof(float)), *d = scratch(steps, sizeof(float));
  int *iflag = scratch(steps, sizeof(int)), *at = omit ? scratch(rows, sizeof(int)) : NULL;
  const double *in = REAL(x);
  double *o = REAL(out);

  for (R_xlen_t c = 0; c < cols && rows > 0; ++c) {
    const double *xc = in + c * rows;
    double *oc = o + c * rows;
    int m = 0;
    if (omit) {
      for (int i = 0; i < rows; ++i) {
        if (ISNAN(xc[i])) continue;
        v[m] = to_single(xc[i], fn, "x", c * rows + i, shown_rows);
        at[m++] = i;
      }
    } else {
      int missing = 0;
      for (int i = 0; i < rows; ++i) {
        missing |= ISNAN(xc[i]);
        v[i] = to_single(xc[i], fn, "x", c * rows + i, shown_rows);
      }
      if (missing) refuse_missing(in, total, rows, matrix, fn);
      m = rows;
    }
    switch (kind) {
      case kSmooth: smooth_(&m, v, &count, w, iflag, d); break;
      case kMed3r: med3r_(&m, v, &count, w); break;
      case kHann: hann_(&m, v, w); break;
      default: split_(&m, v, w, iflag, d); break;
    }
    if (omit) {
      for (int i = 0; i < rows; ++i) oc[i] = xc[i];
      for (int k = 0; k < m; ++k) oc[at[k]] = (double)v[k];
    } else {
      for (int i = 0; i < rows; ++i) oc[i] = (double)v[i];
    }
    if (kind == kSplit && steps > 0) {
      int *mc = INTEGER(marks) + c * steps;
      if (omit) {
        for (R_xlen_t i = 0; i < steps; ++i) mc[i] = NA_INTEGER;
        for (int k = 0; k + 1 < m; ++k) mc[at[k]] = iflag[k];
      } else {
        for (R_xlen_t i = 0; i < steps; ++i) mc[i] = iflag[i];
      }
    }
    if ((c & 4095) == 4095) R_CheckUserInterrupt();
  }
  copy_shape(out, like);
  if (kind == kSplit) {
    if (matrix) {
      SEXP marks_dim = PROTECT(allocVector(INTSXP, 2));
      INTEGER(marks_dim)[0] = (int)steps;
      INTEGER(marks_dim)[1] = (int)cols;
      setAttrib(marks, R_DimSymbol, marks_dim);
      SEXP names = getAttrib(like, R_DimNamesSymbol);
      if (!isNull(names) && !isNull(VECTOR_ELT(names, 1))) {
        SEXP marks_names = PROTECT(allocVector(VECSXP, 2));
        SET_VECTOR_ELT(marks_names, 1, VECTOR_ELT(names, 1));
        setAttrib(marks, R_DimNamesSymbol, marks_names);
        UNPROTECT(1);
      }
      UNPROTECT(1);
    }
    setAttrib(out, install("marks"), marks);
  }
  UNPROTECT(2);
  return out;
}

/* The median of three, element by element over a, b and c, each recycled to
   the length of the longest (none is empty). */
SEXP vx_amed3_c(SEXP a, SEXP b, SEXP c, SEXP fn_arg) {
  if (TYPEOF(a) != REALSXP || TYPEOF(b) != REALSXP || TYPEOF(c) != REALSXP || XLENGTH(a) == 0 || XLENGTH(b) == 0 ||
      XLENGTH(c) == 0 || TYPEOF(fn_arg) != STRSXP || XLENGTH(fn_arg) != 1) {
    error("varnex: internal error, vx_amed3 needs three double vectors, none empty");
  }
  const char *fn = CHAR(STRING_ELT(fn_arg, 0));
  const R_xlen_t na = XLENGTH(a), nb = XLENGTH(b), nc = XLENGTH(c);
  R_xlen_t n = na > nb ? na : nb;
  if (nc > n) n = nc;
  SEXP out = PROTECT(allocVector(REALSXP, n));
  const double *pa = REAL(a), *pb = REAL(b), *pc = REAL(c);
  double *po = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const float x1 = to_single(pa[i % na], fn, "a", i % na, 0), x2 = to_single(pb[i % nb], fn, "b", i % nb, 0),
                x3 = to_single(pc[i % nc], fn, "c", i % nc, 0);
    po[i] = (double)amed3_(&x1, &x2, &x3);
  }
  UNPROTECT(1);
  return out;
}

/* Factors a copy of ABD (LDA x N, band storage): list(abd, ipvt, info). */
SEXP vx_band_factor_c(SEXP abd, SEXP lda, SEXP n, SEXP ml, SEXP mu) {
  const int ld = scalar_int(lda, "lda"), order = scalar_int(n, "n"), lower = scalar_int(ml, "ml"),
            upper = scalar_int(mu, "mu");
  if (TYPEOF(abd) != REALSXP || order < 1 || lower < 0 || upper < 0 || (double)ld < 2.0 * lower + upper + 1.0 ||
      XLENGTH(abd) != (R_xlen_t)ld * order) {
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

/* Solves with the factors for every column of b (n x k, column by column;
   k may be 0); returns x of b's length. The R side has checked the factor
   object; what the library relies on to stay inside ABD is checked again:
   the shape, and every pivot row k <= IPVT(k) <= min(n, k + ml). */
SEXP vx_band_solve_c(SEXP abd, SEXP lda, SEXP n, SEXP ml, SEXP mu, SEXP ipvt, SEXP b, SEXP job) {
  const int ld = scalar_int(lda, "lda"), order = scalar_int(n, "n"), lower = scalar_int(ml, "ml"),
            upper = scalar_int(mu, "mu"), jb = scalar_int(job, "job");
  if (TYPEOF(abd) != REALSXP || TYPEOF(ipvt) != INTSXP || TYPEOF(b) != REALSXP || order < 1 || lower < 0 ||
      upper < 0 || (double)ld < 2.0 * lower + upper + 1.0 || XLENGTH(abd) != (R_xlen_t)ld * order ||
      XLENGTH(ipvt) != order || XLENGTH(b) % order != 0) {
    error("varnex: internal error, factors or right-hand side of the wrong shape");
  }
  const int *p = INTEGER(ipvt);
  for (int k = 1; k <= order; ++k) {
    const int last = order - k < lower ? order : k + lower;
    if (p[k - 1] < k || p[k - 1] > last) error("varnex: internal error, pivot row %d out of range", k);
  }
  SEXP x = PROTECT(duplicate(b));
  const R_xlen_t columns = XLENGTH(b) / order;
  for (R_xlen_t c = 0; c < columns; ++c) dgbsl_(REAL(abd), &ld, &order, &lower, &upper, p, REAL(x) + c * order, &jb);
  UNPROTECT(1);
  return x;
}

/* Which libvarnex the package was built with. */
SEXP vx_build_c(void) {
#if defined(VARNEX_R_BUNDLED)
  return mkString("bundled");
#else
  return mkString("installed");
#endif
}

static const R_CallMethodDef kCallMethods[] = {
    {"vx_series_c", (DL_FUNC)&vx_series_c, 7},
    {"vx_amed3_c", (DL_FUNC)&vx_amed3_c, 4},
    {"vx_band_factor_c", (DL_FUNC)&vx_band_factor_c, 5},
    {"vx_band_solve_c", (DL_FUNC)&vx_band_solve_c, 8},
    {"vx_build_c", (DL_FUNC)&vx_build_c, 0},
    {NULL, NULL, 0}};

void R_init_varnex(DllInfo *dll) {
  R_registerRoutines(dll, NULL, kCallMethods, NULL, NULL);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}
