// The plain implementation of every routine, written step by step from the
// algorithms with 1-based indices, and kept deliberately naive: it is the
// oracle that the library's fast code is compared against, bit for bit.
// Same arguments as the exported routines.
#ifndef VARNEX_TESTS_REFERENCE_HPP
#define VARNEX_TESTS_REFERENCE_HPP

namespace varnex_reference {

float amed3(const float *x1, const float *x2, const float *x3);
void med3r(const int *n, float *x, const int *maxit, float *w);
void split(const int *n, float *x, float *y, int *iflag, float *d);
void hann(const int *n, float *x, float *w);
void smooth(const int *n, float *x, const int *niter, float *w, int *iflag, float *d);
// The band pair calls daxpy_, ddot_, dscal_ and idamax_ (the reference BLAS).
void dgbfa(double *abd, const int *lda, const int *n, const int *ml, const int *mu, int *ipvt, int *info);
void dgbsl(const double *abd, const int *lda, const int *n, const int *ml, const int *mu, const int *ipvt,
           double *b, const int *job);

}  // namespace varnex_reference

#endif
