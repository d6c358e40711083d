/*
 * varnex: exact resistant smoothing of single-precision series and band
 * linear systems in double precision.
 *
 * Calling convention, the same for every routine: lower-case names with one
 * trailing underscore, every argument (scalars too) passed by address, arrays
 * contiguous and column-major, positions 1-based in the descriptions below
 * (X(I) is x[I-1]). Scalar inputs are never written and may lie in read-only
 * memory. No argument may share storage with another that the call writes.
 * Out and work arrays are written before they are read, so their contents on
 * entry do not matter.
 *
 * The library keeps no state, allocates nothing, prints nothing and never
 * touches the floating-point environment. Each call runs the widest
 * instruction-set path that the processor and the operating system allow,
 * chosen inside the call from the processor's features as libgcc's start-up
 * code (linked into the library) read them once when the library was
 * loaded. The library needs no C library newer than glibc 2.17 to load, and
 * on every glibc from 2.17 on it runs that widest path. Any routine may run
 * on several threads at once as long as no two calls write the same array,
 * or one writes an array that another reads.
 *
 * Types: INTEGER is int (32-bit), REAL is float (IEEE binary32), DOUBLE
 * PRECISION is double (IEEE binary64).
 *
 * Rounding: every routine computes in the rounding mode the caller has set
 * (to nearest, downward, upward or toward zero), each expression exactly as
 * documented, nothing folded or reordered; the result in each mode is one set
 * of bits on every build.
 *
 * Smoothing arithmetic: each expression is evaluated in double precision and
 * rounded to single precision only where it is stored.
 *
 * NaN bits: a NaN that arithmetic forms (inf - inf, 0 * inf, or from two NaN
 * operands) carries the sign and payload that the processor's IEEE 754 rules
 * give it, which differ between processors (x86 makes -NaN 0xFFC00000 from
 * inf - inf, ARM +NaN 0x7FC00000) and, for two NaN operands, with the order
 * the compiler gives them. Only these outputs can hold such a NaN: D of
 * split_; hanning's sums (X(2..N-1) and W of hann_); W and D as smooth_
 * leaves them; ABD after dgbfa_ and B after dgbsl_. Every other bit of every
 * result is the same everywhere; in particular the median's NaN is always
 * 0x7FC00000, and NaNs that are only copied keep their bits.
 */
#ifndef VARNEX_H
#define VARNEX_H

/* The library's version, written in this one place: the build, the
   pkg-config file, the CMake package, the Python package and the Debian
   packages take it from here (the build checks that the four agree). */
#define VARNEX_VERSION_MAJOR 1
#define VARNEX_VERSION_MINOR 2
#define VARNEX_VERSION_PATCH 0
#define VARNEX_VERSION "1.2.0"

/* Marks the definitions that the library exports (its sources are compiled
   with hidden visibility by default); empty for callers. */
#if defined(VARNEX_BUILDING_LIBRARY) && defined(__GNUC__)
#define VARNEX_API __attribute__((visibility("default")))
#else
#define VARNEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- smoothing */

/*
 * amed3_: the median of X1, X2, X3.
 *   Of equal inputs, the one named by the last of the orderings
 *   X1<=X2<=X3 (X2), X1<=X3<=X2 (X3), X2<=X3<=X1 (X3), X2<=X1<=X3 (X1),
 *   X3<=X1<=X2 (X1), X3<=X2<=X1 (X2) that holds is returned; this shows only
 *   in the sign of a zero result. Any NaN input gives the quiet NaN with bits
 *   0x7FC00000.
 */
VARNEX_API float amed3_(const float *x1, const float *x2, const float *x3);

/*
 * med3r_: running medians of three, repeated, then the end values.
 *   N      in      number of values
 *   X      in/out  REAL(N), the series, smoothed in place
 *   MAXIT  in      most passes to make; values below 1 act as 1
 *   W      work    REAL(N); on return the series as it stood before the last pass
 * Each pass replaces X(2..N-1) by the medians of the previous values; passes
 * repeat while the mean absolute change per value, summed in double, is
 * strictly above 0.01f (bits 0x3C23D70A), at most MAXIT times. Then X(1) and
 * X(N) are re-estimated once by the end-value rule: the median of the end
 * value, its neighbour P and the extrapolation 3P - 2Q from the next one, Q.
 * N = 1 or 2: X is unchanged and W(1..N) receives a copy of X (one pass that
 * changes nothing; there is no end-value rule without three values).
 * N <= 0: nothing is read or written.
 */
VARNEX_API void med3r_(const int *n, float *x, const int *maxit, float *w);

/*
 * split_: splitting of two-point plateaus (local peaks and valleys).
 *   N      in      number of values
 *   X      in/out  REAL(N), the series
 *   Y      out     REAL(N); on return the same values as X
 *   IFLAG  out     INTEGER(N-1); IFLAG(I) = 1 where a plateau was split at I, I+1
 *   D      out     REAL(N-1); D(I) = X(I+1) - X(I) of the input, in single precision
 * A plateau at I (3 <= I <= N-3) has |D(I)| < 1.0E-6 (bits 0x358637BD) and
 * D(I-1)*D(I+1) < 0; each of its two values is re-estimated from its own side
 * by the end-value rule, from the input values only.
 * N < 6: X comes back unchanged; D and IFLAG are still written for N >= 2,
 * Y(1..N) for N >= 1. N <= 0: nothing is read or written.
 */
VARNEX_API void split_(const int *n, float *x, float *y, int *iflag, float *d);

/*
 * hann_: one pass of hanning, weights 1/4, 1/2, 1/4, on X(2..N-1).
 *   N  in      number of values
 *   X  in/out  REAL(N); X(1) and X(N) never change
 *   W  work    REAL(N); on return W(2..N-1) hold the new interior, W(1), W(N) untouched
 * X(I) becomes (((X(I) + X(I)) + X(I-1)) + X(I+1)) * 0.25, summed in double
 * and rounded once. A NaN that a sum forms has the processor's sign and
 * payload (see NaN bits, above).
 * N <= 2: nothing is read or written.
 */
VARNEX_API void hann_(const int *n, float *x, float *w);

/*
 * smooth_: the compound smoother. NITER times: med3r_ (MAXIT = 10), split_
 * twice (Y = W), hann_ three times; then a final med3r_ with MAXIT = 1.
 *   N      in      number of values
 *   X      in/out  REAL(N), the series
 *   NITER  in      iterations; 0 or less runs none
 *   W      work    REAL(N); on return the series before the final pass
 *   IFLAG  work    INTEGER(N-1); on return as the last split_ left it
 *   D      work    REAL(N-1); on return as the last split_ left it
 * IFLAG and D are untouched when NITER <= 0.
 * N = 1 or 2: X is unchanged and W(1..N) receives a copy of X; when
 * NITER >= 1, D(1) = X(2) - X(1) and IFLAG(1) = 0 for N = 2 (as split_
 * leaves them). N <= 0: nothing is read or written.
 */
VARNEX_API void smooth_(const int *n, float *x, const int *niter, float *w, int *iflag, float *d);

/* --------------------------------------------------------- band systems */

/*
 * Band storage of an N x N matrix A with ML sub- and MU super-diagonals:
 * ABD has LDA >= 2*ML + MU + 1 rows and N columns (column-major), and with
 * M = ML + MU + 1, a(I,J) is stored at ABD(I - J + M, J). Rows 1..ML are
 * reserved for fill-in created by the row interchanges; their contents on
 * entry do not matter. Example, N = 5, ML = 1, MU = 2 (M = 4):
 *
 *   ABD row  holds              col 1    col 2    col 3    col 4    col 5
 *   1        fill-in            -        -        -        f(1,4)   f(2,5)
 *   2        super-diagonal 2   -        -        a(1,3)   a(2,4)   a(3,5)
 *   3        super-diagonal 1   -        a(1,2)   a(2,3)   a(3,4)   a(4,5)
 *   4        diagonal (row M)   a(1,1)   a(2,2)   a(3,3)   a(4,4)   a(5,5)
 *   5        sub-diagonal 1     a(2,1)   a(3,2)   a(4,3)   a(5,4)   -
 *
 * Slots marked "-" stand for no element of A: they are never read, and never
 * written except in one case (dgbfa_ with N < M zeroes rows 1..ML of column N).
 * Rows below 2*ML + MU + 1 of a larger LDA are never touched.
 *
 * Use: store A, call dgbfa_ once and look at INFO, then call dgbsl_ once for
 * each right-hand side with the same ABD, LDA, N, ML, MU and IPVT.
 *
 *     dgbfa_(abd, &lda, &n, &ml, &mu, ipvt, &info);
 *     if (info == 0) dgbsl_(abd, &lda, &n, &ml, &mu, ipvt, b, &job);
 *
 * Preconditions, the caller's duty: ABD of LDA*N elements, IPVT and B of N.
 * ML or MU may be N or more. Storage that cannot hold the band is refused,
 * with nothing else read or written (N >= 1), the conditions checked in this
 * order: ML < 0, then MU < 0, then LDA < 2*ML + MU + 1 (formed without
 * overflow). dgbfa_ then sets INFO to minus the position of that argument
 * (ML -4, MU -5, LDA -2); dgbsl_ sets B(1..N) to the quiet NaN
 * 0x7FF8000000000000, so that the refusal cannot pass for a solution.
 */

/*
 * dgbfa_: LU factorization with partial pivoting of a band matrix, in place
 * (the LINPACK algorithm DGBFA).
 *   ABD   in/out  DOUBLE PRECISION(LDA,N): A on entry; on return U in rows
 *                 1..M and the multipliers, times -1/pivot, below row M
 *   LDA   in      leading dimension of ABD
 *   N     in      order of A
 *   ML    in      number of sub-diagonals
 *   MU    in      number of super-diagonals
 *   IPVT  out     INTEGER(N): pivot row of each step; IPVT(N) = N
 *   INFO  out     0, or the last K with U(K,K) exactly zero (+0 or -0; NaN is
 *                 not zero): the factors are complete, but dgbsl_ would divide
 *                 by zero; or -4, -5, -2: ML, MU or LDA refused (see above)
 * The multipliers are entry * T with T = -(1/pivot), the reciprocal rounded
 * first. Pivot ties go to the row nearest the diagonal. N <= 0: INFO = 0 and
 * nothing else is read or written, whatever LDA, ML and MU are.
 */
VARNEX_API void dgbfa_(double *abd, const int *lda, const int *n, const int *ml, const int *mu,
            int *ipvt, int *info);

/*
 * dgbsl_: solves A*x = b (JOB = 0) or A'*x = b (any other JOB) with the
 * factors from dgbfa_ (the LINPACK algorithm DGBSL).
 *   ABD, LDA, N, ML, MU, IPVT  in  exactly as dgbfa_ left them; never written
 *   B     in/out  DOUBLE PRECISION(N): b on entry, x on return
 *   JOB   in      0: A*x = b; otherwise A'*x = b
 * A zero diagonal of U is divided by (IEEE infinities and NaN follow).
 * IPVT(N) is never read; with ML = 0 IPVT is not read at all. ML, MU or LDA
 * refused (see above): B(1..N) = NaN, nothing else touched.
 * N <= 0: nothing is read or written.
 */
VARNEX_API void dgbsl_(const double *abd, const int *lda, const int *n, const int *ml, const int *mu,
            const int *ipvt, double *b, const int *job);

/* ------------------------------------------------------- Level-1 BLAS */

/*
 * The reference BLAS's own routines (Debian's libblas-dev), linked into the
 * library. The band routines get exactly their bits: on x86-64 from the
 * library's own vector loops (plain IEEE double arithmetic, as these are
 * there), elsewhere by calling them. Elements are taken with
 * strides INCX, INCY over N elements.
 */
VARNEX_API void daxpy_(const int *n, const double *da, const double *dx, const int *incx,
            double *dy, const int *incy);                 /* DY := DA*DX + DY */
VARNEX_API double ddot_(const int *n, const double *dx, const int *incx,
             const double *dy, const int *incy);          /* sum DX(I)*DY(I) */
VARNEX_API void dscal_(const int *n, const double *da, double *dx, const int *incx); /* DX := DA*DX */
VARNEX_API int idamax_(const int *n, const double *dx, const int *incx);
/* idamax_: 1-based position of the first element of largest |DX(I)|;
   0 when N < 1 or INCX <= 0. */

#ifdef __cplusplus
}
#endif

#endif /* VARNEX_H */
