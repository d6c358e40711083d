\name{vx_hann}
\alias{vx_hann}
\title{Hanning}
\description{
  One pass of hanning: each interior value becomes
  \code{(2 x[i] + x[i-1] + x[i+1]) / 4}, summed in double precision and
  rounded once to single precision. The two end values do not change.
}
\usage{vx_hann(x)}
\arguments{
  \item{x}{a numeric vector or time series, without \code{NA} or \code{NaN}.}
}
\value{The series after one pass, of single-precision values.}
\examples{
vx_hann(c(0, 0, 4, 0, 0))
}
