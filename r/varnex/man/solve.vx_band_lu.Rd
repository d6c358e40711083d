\name{solve.vx_band_lu}
\alias{solve.vx_band_lu}
\title{Solve a Band System with its LU Factors}
\description{
  Solves \code{A \%*\% x = b}, or \code{t(A) \%*\% x = b} with
  \code{transpose = TRUE}, with the factors from \code{\link{vx_band_lu}}
  (LINPACK's DGBSL), in double precision.
}
\usage{\method{solve}{vx_band_lu}(a, b, transpose = FALSE, ...)}
\arguments{
  \item{a}{a factorization from \code{\link{vx_band_lu}}.}
  \item{b}{a numeric vector of \code{n} values, or a matrix of \code{n} rows,
    one right-hand side per column (none at all is allowed).}
  \item{transpose}{\code{TRUE} to solve with the transposed matrix.}
  \item{\dots}{ignored.}
}
\details{
  All right-hand sides are solved in one call below R, each exactly as it
  would be on its own. Before any of it the factorization is checked whole:
  its class; \code{n}, \code{ml}, \code{mu}, \code{lda} and
  \code{zero_pivot} single integers that fit together
  (\code{lda == 2*ml + mu + 1}); \code{abd} a double matrix of
  \code{lda} rows and \code{n} columns; every pivot row within
  \code{k <= ipvt[k] <= min(n, k + ml)}; and no zero on the diagonal of
  \eqn{U} unless \code{zero_pivot} says so. An object edited by hand so that
  these fail is refused with an error naming what is wrong, and a
  factorization with a zero pivot is refused as singular.
}
\value{
  The solution: a vector for a vector \code{b}, a matrix of the shape of
  \code{b} (with its column names) for a matrix.
}
\references{
  Dongarra, J. J., Bunch, J. R., Moler, C. B. and Stewart, G. W. (1979).
  \emph{LINPACK Users' Guide}. Philadelphia: SIAM.
}
\seealso{\code{\link{vx_band_lu}}, \code{\link[base]{solve}}}
\examples{
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A)
solve(lu, 1:4) * 13
solve(lu, 1:4, transpose = TRUE) * 39
solve(lu, cbind(first = 1:4, second = 4:1))
all.equal(solve(lu, 1:4), solve(A, 1:4))

# A tridiagonal system of 10^5 equations.
n <- 1e5
abd <- rbind(0, c(0, rep(-1, n - 1)), 2, c(rep(-1, n - 1), 0))
x <- solve(vx_band_lu_storage(abd, ml = 1, mu = 1), rep(1, n))
x[c(1, n / 2, n)]
}
\keyword{algebra}
