\name{vx_band_lu}
\alias{vx_band_lu}
\alias{vx_band_lu_storage}
\alias{print.vx_band_lu}
\title{LU Factorization of a Band Matrix}
\description{
  Factors a band matrix with \code{ml} sub-diagonals and \code{mu}
  super-diagonals by Gaussian elimination with partial pivoting (LINPACK's
  DGBFA), in double precision, for \code{\link{solve.vx_band_lu}}.
}
\usage{
vx_band_lu(A, ml = NULL, mu = NULL)
vx_band_lu_storage(abd, n = ncol(abd), ml, mu)
\method{print}{vx_band_lu}(x, ...)
}
\arguments{
  \item{A}{a square numeric matrix without \code{NA} or \code{NaN}, zero
    outside the band.}
  \item{ml, mu}{the numbers of sub- and super-diagonals; for
    \code{vx_band_lu} by default the widest found in \code{A}.}
  \item{abd}{the matrix in LINPACK band storage: \code{2*ml + mu + 1} rows
    or more and \code{n} columns, \code{A[i, j]} in row
    \code{i - j + ml + mu + 1} of column \code{j}; rows \code{1..ml} are left
    for the fill-in and their contents do not matter, nor do those of any
    rows beyond \code{2*ml + mu + 1}.}
  \item{n}{the order of the matrix.}
  \item{x}{a factorization.}
  \item{\dots}{ignored.}
}
\details{
  At each step \eqn{k} the pivot is the element of largest magnitude among
  rows \eqn{k} to \eqn{k + ml} of column \eqn{k} (the first of equal ones);
  the rows are interchanged, the multipliers stored below the diagonal and
  the rows below updated, so that the upper triangle \eqn{U}, with
  \code{ml + mu} super-diagonals, takes the rows of band storage from the
  first and the multipliers the rows below the diagonal. A zero pivot does
  not stop the factorization: it is reported as \code{zero_pivot}.

  The arithmetic is IEEE double precision in the order of the LINPACK
  routine; the results are those of the reference BLAS, to the bit, on
  x86-64 (elsewhere, with the bundled sources, those of the BLAS R uses).
  Storage takes \code{(2*ml + mu + 1) * n} doubles, whatever \code{n}: a
  system of \eqn{10^6} equations with three diagonals needs 32 MB.
}
\value{
  An object of class \code{"vx_band_lu"}: a list of the factors \code{abd}
  (a matrix of \code{lda = 2*ml + mu + 1} rows and \code{n} columns), the
  pivot rows \code{ipvt} (\code{k <= ipvt[k] <= min(n, k + ml)}),
  \code{zero_pivot} (0, or the index \code{k} of the last zero diagonal
  element \code{U[k, k]} as LINPACK reports it: the matrix is then
  singular), and \code{n}, \code{ml}, \code{mu} and \code{lda}. Treat it as
  read-only: \code{\link{solve.vx_band_lu}} refuses an object whose parts
  do not fit together.
}
\references{
  Dongarra, J. J., Bunch, J. R., Moler, C. B. and Stewart, G. W. (1979).
  \emph{LINPACK Users' Guide}. Philadelphia: SIAM. Chapter 2 (band
  matrices).
}
\seealso{
  \code{\link{solve.vx_band_lu}}; \code{\link[base]{solve}} and
  \code{\link[base]{qr}} for dense systems; the \pkg{Matrix} package's
  band and sparse LU.
}
\examples{
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A, ml = 1, mu = 1)
lu
lu$ipvt

# The same factors from band storage (the 99s are never read).
abd <- rbind(c(99, 99, 99, 99), c(99, 2, 1, 1), c(1, 1, 3, 2), c(4, 2, 1, 99))
identical(vx_band_lu_storage(abd, ml = 1, mu = 1)$abd[2:4, ], lu$abd[2:4, ])
}
\keyword{algebra}
