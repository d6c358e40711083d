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
  \item{b}{a numeric vector of \code{n} values, or a matrix of \code{n} rows
    (one solve per column).}
  \item{transpose}{solve with the transposed matrix.}
  \item{\dots}{ignored.}
}
\value{The solution, a vector (or a matrix, for a matrix \code{b}).}
\details{A factorization with a zero pivot is refused with an error.}
\examples{
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A)
solve(lu, 1:4) * 13
solve(lu, 1:4, transpose = TRUE) * 39
}
