\name{vx_med3r}
\alias{vx_med3r}
\title{Repeated Running Medians of Three}
\description{
  Replaces each interior value by the median of itself and its two
  neighbours, pass after pass, until the series settles or \code{maxit}
  passes have been made; then re-estimates both end values by Tukey's
  end-value rule. Tukey's \code{"3R"} smoother, in single precision.
}
\usage{vx_med3r(x, maxit = 10, na.action = c("fail", "omit"))}
\arguments{
  \item{x}{a numeric (or logical) vector, time series, matrix or
    multivariate time series. Each column of a matrix is one series.}
  \item{maxit}{the most passes to make, a whole number; values below 1 act
    as 1.}
  \item{na.action}{\code{"fail"} (the default) refuses missing values
    with an error; \code{"omit"} smooths each series over its present values
    laid end to end and puts the missing ones back at their places.}
}
\details{
  Each pass takes every median from the values as they stood before it. The
  passes stop when the mean absolute change per value is at most the
  single-precision constant 0.01 (\code{0x3C23D70A}, a little below decimal
  0.01) or is \code{NaN}, or after \code{maxit} passes, and always after at
  least one. Then the first value becomes the median of itself, its
  neighbour \eqn{P} and the extrapolation \eqn{3P - 2Q} from the next two
  values (\eqn{Q} the one beyond \eqn{P}), and likewise the last.

  With \code{maxit = 1} this is \code{smooth(x, "3", endrule = "Tukey")}
  and \code{runmed(x, 3, endrule = "median")} exactly, for any series of
  single-precision values. With the default \code{maxit = 10} it is
  \code{smooth(x, "3R")} whenever that settles within 10 passes and every
  pass that changes anything changes the mean by more than 0.01 (true of
  small integers such as \code{Nile}'s); \code{stats::smooth} passes until
  nothing changes.

  Values are rounded to single precision on the way in (finite values whose
  nearest float is infinite are refused) and every result is a
  single-precision number.
}
\value{
  The smoothed series, of the shape of \code{x} (names, dimensions,
  dimnames, and the \code{tsp} and class of a time series kept).
}
\references{
  Tukey, J. W. (1977). \emph{Exploratory Data Analysis}. Reading,
  Massachusetts: Addison-Wesley.
}
\seealso{
  \code{\link[stats]{smooth}}, \code{\link[stats]{runmed}},
  \code{\link[stats]{lowess}}; \code{\link{vx_smooth}}, which starts each
  iteration with it.
}
\examples{
vx_med3r(c(5, 1, 2, 3, 10))

# The equalities with stats, bit for bit:
x <- as.numeric(Nile)
identical(vx_med3r(x, maxit = 1), as.numeric(smooth(x, "3", endrule = "Tukey")))
identical(vx_med3r(x, maxit = 1), as.vector(runmed(x, 3, endrule = "median")))
identical(vx_med3r(x), as.numeric(smooth(x, "3R")))
}
\keyword{smooth}
\keyword{robust}
