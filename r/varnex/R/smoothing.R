# Resistant smoothing. Each function takes a numeric vector (or time series),
# rounds it to single precision, calls the library and returns the result
# widened back to double: the numbers are exactly those a single-precision
# caller of the C library gets.

# x as a double vector ready for the library, or a clear error.
series_arg <- function(x, fn) {
  if (!is.numeric(x) && !is.logical(x)) {
    stop(sprintf("%s: x must be numeric, not %s", fn, class(x)[1]), call. = FALSE)
  }
  if (!is.null(dim(x)) && length(dim(x)) > 1 && !(length(dim(x)) == 2 && min(dim(x)) <= 1)) {
    stop(sprintf("%s: x must be a vector or a time series, not a %s array", fn,
                 paste(dim(x), collapse = " x ")), call. = FALSE)
  }
  if (anyNA(x)) {
    stop(sprintf("%s: x has missing values (NA or NaN) at %s; remove or fill them first", fn,
                 paste(utils::head(which(is.na(x)), 5), collapse = ", ")), call. = FALSE)
  }
  if (length(x) > .Machine$integer.max) {
    stop(sprintf("%s: x has %.0f values, more than the library's INTEGER allows", fn, length(x)), call. = FALSE)
  }
  as.double(x)
}

count_arg <- function(v, name, fn) {
  if (!is.numeric(v) || length(v) != 1 || is.na(v) || v != trunc(v)) {
    stop(sprintf("%s: %s must be one whole number", fn, name), call. = FALSE)
  }
  if (abs(v) > .Machine$integer.max) {
    stop(sprintf("%s: %s = %.0f is outside the range of an INTEGER", fn, name, v), call. = FALSE)
  }
  as.integer(v)
}

# The result with x's time-series attributes, as stats::smooth keeps them.
like <- function(y, x) {
  tsp <- attr(x, "tsp")
  if (!is.null(tsp)) y <- stats::ts(y, start = tsp[1], frequency = tsp[3])
  y
}

vx_smooth <- function(x, niter = 2) {
  v <- series_arg(x, "vx_smooth")
  like(.Call(vx_smooth_c, v, count_arg(niter, "niter", "vx_smooth")), x)
}

vx_med3r <- function(x, maxit = 10) {
  v <- series_arg(x, "vx_med3r")
  like(.Call(vx_med3r_c, v, count_arg(maxit, "maxit", "vx_med3r")), x)
}

vx_hann <- function(x) {
  like(.Call(vx_hann_c, series_arg(x, "vx_hann")), x)
}

vx_split <- function(x) {
  out <- .Call(vx_split_c, series_arg(x, "vx_split"))
  y <- like(out[[1]], x)
  attr(y, "marks") <- out[[2]]
  y
}

vx_amed3 <- function(a, b, c) {
  a <- series_arg(a, "vx_amed3")
  b <- series_arg(b, "vx_amed3")
  c <- series_arg(c, "vx_amed3")
  lengths <- c(length(a), length(b), length(c))
  if (any(lengths == 0)) return(numeric(0))
  n <- max(lengths)
  if (any(n %% lengths != 0)) {
    warning("vx_amed3: longer argument not a multiple of length of shorter", call. = FALSE)
  }
  .Call(vx_amed3_c, rep_len(a, n), rep_len(b, n), rep_len(c, n))
}
