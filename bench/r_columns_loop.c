/* The C side of the R matrix benchmark: smooth_ over every column of a
   matrix of single-precision series, each column copied into the series
   buffer first (the call works in place), as a host's own loop would. The
   floats are made once, by vxbench_floats, outside the timing. */
#include <R.h>
#include <Rinternals.h>
#include <string.h>

#include <varnex.h>

/* The columns of a double matrix rounded to single precision, in a raw vector. */
SEXP vxbench_floats(SEXP x) {
  const R_xlen_t n = XLENGTH(x);
  SEXP out = PROTECT(allocVector(RAWSXP, n * (R_xlen_t)sizeof(float)));
  float *f = (float *)RAW(out);
  const double *d = REAL(x);
  for (R_xlen_t i = 0; i < n; ++i) f[i] = (float)d[i];
  UNPROTECT(1);
  return out;
}

/* smooth_ with NITER = niter on each column of rows values. */
SEXP vxbench_loop(SEXP floats, SEXP rows_arg, SEXP niter_arg) {
  const int rows = asInteger(rows_arg), niter = asInteger(niter_arg);
  const R_xlen_t cols = XLENGTH(floats) / (R_xlen_t)sizeof(float) / rows;
  const float *in = (const float *)RAW(floats);
  float *v = (float *)R_alloc((size_t)rows, sizeof(float)), *w = (float *)R_alloc((size_t)rows, sizeof(float)),
        *d = (float *)R_alloc((size_t)rows, sizeof(float));
  int *iflag = (int *)R_alloc((size_t)rows, sizeof(int));
  for (R_xlen_t c = 0; c < cols; ++c) {
    memcpy(v, in + c * rows, (size_t)rows * sizeof(float));
    smooth_(&rows, v, &niter, w, iflag, d);
  }
  return R_NilValue;
}
