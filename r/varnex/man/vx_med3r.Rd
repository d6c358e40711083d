\name{vx_med3r}
\alias{vx_med3r}
\title{Repeated Running Medians of Three}
\description{
  Replaces each interior value by the median of itself and its two
  neighbours, pass after pass, until the mean absolute change per value is at
  most \code{0.01} (the single-precision constant \code{0x3C23D70A}) or
  \code{maxit} passes have been made; then re-estimates both end values by
  Tukey's end-value rule.
}
\usage{vx_med3r(x, maxit = 10)}
\arguments{
  \item{x}{a numeric vector or time series, without \code{NA} or \code{NaN}.}
  \item{maxit}{the most passes to make; values below 1 act as 1.}
}
\value{
  The smoothed series, of single-precision values, a time series when
  \code{x} is one. On series of small integers it matches
  \code{stats::smooth(x, kind = "3R")} whenever that settles within
  \code{maxit} passes.
}
\examples{
vx_med3r(c(5, 1, 2, 3, 10))
x <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5)
all.equal(vx_med3r(x), as.numeric(stats::smooth(x, kind = "3R")))
}
