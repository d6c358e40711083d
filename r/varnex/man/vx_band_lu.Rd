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
    for the fill-in and their contents do not matter.}
  \item{n}{the order of the matrix.}
  \item{x}{a factorization.}
  \item{\dots}{ignored.}
}
\value{
  An object of class \code{"vx_band_lu"}: a list with the factors
  \code{abd}, the pivot rows \code{ipvt}, and \code{zero_pivot}, 0 or the
  index \code{k} of the last zero diagonal element \code{U[k, k]} as LINPACK
  reports it (the matrix is then singular).
}
\examples{
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A, ml = 1, mu = 1)
lu$zero_pivot
solve(lu, c(1, 2, 3, 4))
}
