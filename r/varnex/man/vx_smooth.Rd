\name{vx_smooth}
\alias{vx_smooth}
\title{Compound Resistant Smoother}
\description{
  Smooths each series of \code{x} by \code{niter} iterations of running
  medians of three, two splittings and three hannings, followed by one last
  pass of running medians: a resistant smoother in the style of Tukey's
  \code{"3RS3R"}, computed in single precision exactly as the C library
  does.
}
\usage{vx_smooth(x, niter = 2, na.action = c("fail", "omit"))}
\arguments{
  \item{x}{a numeric (or logical) vector, time series, matrix or
    multivariate time series. Each column of a matrix is one series.}
  \item{niter}{the number of iterations, a whole number; 0 or less runs none,
    and only the final pass of running medians is made (so \code{niter = 0}
    is not the identity).}
  \item{na.action}{\code{"fail"} (the default) refuses missing values
    (\code{NA} or \code{NaN}) with an error that names the first of them;
    \code{"omit"} smooths each series over its present values laid end to
    end and puts the missing ones back at their places.}
}
\details{
  Each iteration runs, on the series as the previous step left it:
  \code{\link{vx_med3r}} with at most 10 passes (running medians of three
  until the mean absolute change per value is at most 0.01, then Tukey's
  end-value rule at both ends), \code{\link{vx_split}} twice (two-point
  plateaus at peaks and valleys re-estimated from each side) and
  \code{\link{vx_hann}} three times (weights 1/4, 1/2, 1/4). After the
  iterations one pass of running medians with the end-value rule finishes
  the series.

  Every value is rounded to single precision on the way in; each expression
  is evaluated in double precision and rounded to single precision where it
  is stored, so the result is the same, to the bit, on every machine and
  with either build of the package (the bundled sources or an installed
  libvarnex), and the same as the C library's \code{smooth_} on the same
  single-precision series.

  This is not Tukey's twicing: \code{niter} runs the whole chain again on
  the smoothed series, where \code{smooth(x, "3RS3R", twiceit = TRUE)}
  smooths the residuals and adds them back. On \code{Nile} the two differ by
  26 on average, \code{vx_smooth} being much smoother.

  Finite values whose nearest single-precision number is infinite
  (\eqn{|x| \ge 2^{128} - 2^{103}}{|x| >= 2^128 - 2^103}, about
  \code{3.4028236e38}) are refused with an error; \code{Inf} and
  \code{-Inf} are values like any other. Series of one or two values come
  back unchanged.
}
\value{
  The smoothed series, of the shape of \code{x}: a vector with its names, a
  matrix with its dimensions and dimnames, and for a time series (or a
  multivariate one) the same \code{tsp} and class. Every value is a
  single-precision number, widened to double.
}
\references{
  Tukey, J. W. (1977). \emph{Exploratory Data Analysis}. Reading,
  Massachusetts: Addison-Wesley.

  Velleman, P. F. and Hoaglin, D. C. (1981). \emph{Applications, Basics, and
  Computing of Exploratory Data Analysis}. Boston: Duxbury Press.
}
\seealso{
  \code{\link[stats]{smooth}} (Tukey's smoothers, in double precision),
  \code{\link[stats]{runmed}} (running medians of any odd span),
  \code{\link[stats]{lowess}} (locally weighted regression);
  \code{\link{vx_med3r}}, \code{\link{vx_split}}, \code{\link{vx_hann}}.
}
\examples{
vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5), niter = 2)

# Not twicing: the iterations re-smooth the smoothed series.
mean(abs(vx_smooth(Nile) - smooth(Nile, "3RS3R", twiceit = TRUE)))
plot(Nile)
lines(smooth(Nile, "3RS3R", twiceit = TRUE), col = "grey40")
lines(vx_smooth(Nile), col = "red", lwd = 2)

# Every column of a multivariate series, as each alone.
s <- vx_smooth(EuStockMarkets)
identical(as.numeric(s[, "DAX"]), as.numeric(vx_smooth(EuStockMarkets[, "DAX"])))

# Missing values left out.
vx_smooth(c(4, 1, NA, 3, 8, 2, 2, 9, 5), na.action = "omit")
}
\keyword{smooth}
\keyword{robust}
\keyword{ts}
