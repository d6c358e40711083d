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
  values. The band routines (\code{\link{vx_band_lu}},
  \code{\link{solve.vx_band_lu}}) compute in double precision.

  Missing values (anything \code{is.na()} finds, \code{NA} and \code{NaN})
  are refused with an error, as \code{stats::smooth} does; \code{Inf} and
  \code{-Inf} follow the library's rules. A time series keeps its
  \code{tsp}. The functions are prefixed \code{vx_} so that nothing in base R
  or \pkg{stats} (\code{smooth}, \code{split}) is masked.
}
\examples{
vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5))
}
