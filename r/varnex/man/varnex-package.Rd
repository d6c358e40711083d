\name{varnex-package}
\alias{varnex-package}
\alias{varnex}
\docType{package}
\title{Exact Resistant Smoothing and Band Linear Systems}
\description{
  R interface to the \samp{varnex} C library. The smoothers
  (\code{\link{vx_smooth}}, \code{\link{vx_med3r}}, \code{\link{vx_split}},
  \code{\link{vx_hann}}, \code{\link{vx_amed3}}) compute in single precision,
  exactly as the library does: each series is rounded to single precision on
  the way in and the results come back as R numerics holding single-precision
  values, the same to the bit on every machine. The band routines
  (\code{\link{vx_band_lu}}, \code{\link{solve.vx_band_lu}}) compute in
  double precision.
}
\details{
  Each smoother takes a vector, a time series, a matrix or a multivariate
  time series; every column of a matrix is one series, and all of them are
  smoothed in one call below R. Results keep the shape of the input: names,
  dimensions and dimnames, and the \code{tsp} and class of a time series.

  Missing values (anything \code{is.na()} finds, \code{NA} and \code{NaN})
  are refused with an error by default, as \code{stats::smooth} does;
  \code{na.action = "omit"} smooths each series over its present values
  instead and puts the missing ones back. \code{Inf} and \code{-Inf} follow
  the library's rules; finite values too large for single precision are
  refused. The functions are prefixed \code{vx_} so that nothing in base R
  or \pkg{stats} (\code{smooth}, \code{split}) is masked.

  The package is built either with an installed libvarnex, where
  \command{pkg-config} finds one, or from the library's sources, which the
  source package carries; both give the same results. The vignette
  (\code{vignette("varnex")}) sets the smoothers beside \code{smooth} and
  \code{runmed}.
}
\references{
  Tukey, J. W. (1977). \emph{Exploratory Data Analysis}. Reading,
  Massachusetts: Addison-Wesley.

  Dongarra, J. J., Bunch, J. R., Moler, C. B. and Stewart, G. W. (1979).
  \emph{LINPACK Users' Guide}. Philadelphia: SIAM.
}
\seealso{
  \code{\link[stats]{smooth}}, \code{\link[stats]{runmed}},
  \code{\link[stats]{lowess}}
}
\examples{
vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5))
}
\keyword{package}
