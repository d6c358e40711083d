\name{vx_hann}
\alias{vx_hann}
\title{Hanning}
\description{
  One pass of hanning: each interior value becomes
  \code{(2 x[i] + x[i-1] + x[i+1]) / 4}; the two end values do not change.
}
\usage{vx_hann(x, na.action = c("fail", "omit"))}
\arguments{
  \item{x}{a numeric (or logical) vector, time series, matrix or
    multivariate time series. Each column of a matrix is one series.}
  \item{na.action}{\code{"fail"} (the default) refuses missing values
    with an error; \code{"omit"} smooths each series over its present values
    laid end to end and puts the missing ones back at their places.}
}
\details{
  The sum \code{((x[i] + x[i]) + x[i-1]) + x[i+1]} is formed in this order
  in double precision from the values before the pass and rounded once, to
  single precision, after the multiplication by 1/4. In the interior this is
  the moving average \code{stats::filter(x, c(1, 2, 1) / 4)} rounded to
  single precision. Series of one or two values come back unchanged.
}
\value{
  The series after one pass, of the shape of \code{x}; every value is a
  single-precision number.
}
\references{
  Tukey, J. W. (1977). \emph{Exploratory Data Analysis}. Reading,
  Massachusetts: Addison-Wesley.
}
\seealso{
  \code{\link[stats]{filter}}, \code{\link[stats]{smooth}},
  \code{\link[stats]{runmed}}, \code{\link[stats]{lowess}};
  \code{\link{vx_smooth}}, which applies it three times per iteration.
}
\examples{
vx_hann(c(0, 0, 4, 0, 0))
x <- as.numeric(Nile)
identical(vx_hann(x)[2:99], as.numeric(stats::filter(x, c(1, 2, 1) / 4))[2:99])
}
\keyword{smooth}
