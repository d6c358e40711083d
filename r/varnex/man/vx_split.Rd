\name{vx_split}
\alias{vx_split}
\title{Splitting of Two-Point Plateaus}
\description{
  Finds two-point plateaus at peaks and valleys (two neighbouring values
  less than \code{1e-6} apart, with the series rising on one side and falling
  on the other) and re-estimates each of their two values from its own side
  by the end-value rule.
}
\usage{vx_split(x)}
\arguments{
  \item{x}{a numeric vector or time series, without \code{NA} or \code{NaN}.}
}
\value{
  The split series, of single-precision values, with the attribute
  \code{"marks"}: an integer vector of \code{length(x) - 1} values, 1 where
  a plateau was found at positions \code{i} and \code{i + 1}, else 0.
}
\examples{
y <- vx_split(c(1, 2, 3, 7, 7, 3, 2, 1))
y
attr(y, "marks")
}
