\name{vx_smooth}
\alias{vx_smooth}
\title{Compound Resistant Smoother}
\description{
  Smooths a series by \code{niter} iterations of running medians of three
  (\code{\link{vx_med3r}} with at most 10 passes), two splittings
  (\code{\link{vx_split}}) and three hannings (\code{\link{vx_hann}}),
  followed by one last pass of running medians with the end-value rule.
}
\usage{vx_smooth(x, niter = 2)}
\arguments{
  \item{x}{a numeric vector or time series, without \code{NA} or \code{NaN}.}
  \item{niter}{the number of iterations; 0 or less runs none, and only the
    final pass of running medians is made (so \code{niter = 0} is not the
    identity).}
}
\value{
  The smoothed series, a numeric vector (a time series when \code{x} is one)
  of single-precision values. Series of one or two values come back
  unchanged.
}
\seealso{\code{\link[stats]{smooth}}}
\examples{
vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5), niter = 2)
plot(Nile)
lines(vx_smooth(Nile), col = "red")
}
