/* The types of the eleven routines, for hosts that find them with dlsym()
   and so do not declare them (they may define the names themselves). */
#ifndef VARNEX_TESTS_ROUTINE_TYPES_H
#define VARNEX_TESTS_ROUTINE_TYPES_H

typedef float amed3_fn(const float *, const float *, const float *);
typedef void med3r_fn(const int *, float *, const int *, float *);
typedef void split_fn(const int *, float *, float *, int *, float *);
typedef void hann_fn(const int *, float *, float *);
typedef void smooth_fn(const int *, float *, const int *, float *, int *, float *);
typedef void dgbfa_fn(double *, const int *, const int *, const int *, const int *, int *, int *);
typedef void dgbsl_fn(const double *, const int *, const int *, const int *, const int *, const int *, double *,
                      const int *);
typedef double ddot_fn(const int *, const double *, const int *, const double *, const int *);
typedef int idamax_fn(const int *, const double *, const int *);
typedef void daxpy_fn(const int *, const double *, const double *, const int *, double *, const int *);
typedef void dscal_fn(const int *, const double *, double *, const int *);

#endif
