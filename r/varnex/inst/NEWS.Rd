\name{NEWS}
\title{News for Package \pkg{varnex}}
\section{Changes in varnex version 1.2.0 (not yet released)}{
  \itemize{
    \item The source package carries the library's sources and compiles them
      where pkg-config finds no installed libvarnex; both builds give the
      same bits.
    \item Every smoother takes a matrix or a multivariate time series and
      smooths each column as one series, in one call below R; results keep
      the input's dimensions, dimnames, \code{tsp} and class. A 1 x n matrix
      is n series of one value (with a warning).
    \item \code{na.action = "omit"} smooths each series over its present
      values and puts the missing ones back.
    \item \code{solve()} refuses a factor object edited by hand (it could
      crash R), solves every column of a matrix right-hand side in one call
      and keeps its shape.
    \item Finite values beyond single precision (\code{1e39}) are refused
      with an error.
    \item Help pages with details and references; a vignette,
      \code{vignette("varnex")}.
  }
}
\section{Changes in varnex version 1.1.0}{
  \itemize{
    \item First release: \code{vx_smooth()}, \code{vx_med3r()},
      \code{vx_hann()}, \code{vx_split()}, \code{vx_amed3()},
      \code{vx_band_lu()}, \code{vx_band_lu_storage()} and \code{solve()}.
  }
}
