# Resistant smoothing. Each smoother takes a numeric vector, time series,
# matrix or multivariate time series; every series (each column of a matrix)
# is rounded to single precision, smoothed by the library in one call below R
# (one loop in C over the columns), and comes back widened to double with the
# shape, names, dimnames and tsp of x: the numbers are exactly those a
# single-precision caller of the C library gets.

# "fail" or "omit", or a clear error.
na_action_arg <- function(na.action, fn) {
  choices <- c("fail", "omit")
  if (identical(na.action, choices)) return("fail")
  if (!is.character(na.action) || length(na.action) != 1 || !(na.action %in% choices)) {
    stop(sprintf("%s: na.action must be \"fail\" or \"omit\"", fn), call. = FALSE)
  }
  na.action
}

# The length of each series of x (the rows of a matrix, else the length),
# or a clear error.
series_rows <- function(x, fn) {
  if (!is.numeric(x) && !is.logical(x)) {
    stop(sprintf("%s: x must be numeric, not %s", fn, class(x)[1]), call. = FALSE)
  }
  d <- dim(x)
  if (length(d) > 2) {
    stop(sprintf("%s: x must be a vector, a matrix or a time series, not a %s array", fn,
                 paste(d, collapse = " x ")), call. = FALSE)
  }
  rows <- if (length(d) == 2) d[1] else length(x)
  # A row of values was one series before matrices were taken column by
  # column; say so rather than hand it back unchanged in silence.
  if (length(d) == 2 && d[1] == 1 && d[2] > 1 && !stats::is.ts(x)) {
    warning(sprintf(paste("%s: x is a 1 x %d matrix, so %d series of one value each, which come back unchanged;",
                          "as.vector(x) smooths it as one series"), fn, d[2], d[2]), call. = FALSE)
  }
  if (rows > .Machine$integer.max) {
    stop(sprintf("%s: x has series of %.0f values, more than the library's INTEGER allows", fn, rows),
         call. = FALSE)
  }
  as.integer(rows)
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

# One smoother over every series of x (kinds as in the C glue), in one
# call: the result has x's shape and labels (dim and dimnames, or names; the
# tsp and class of a time series, "ts" or "mts", as stats::smooth keeps
# them); missing values are refused there unless omitted.
smooth_columns <- function(x, kind, count, na.action, fn) {
  action <- na_action_arg(na.action, fn)
  rows <- series_rows(x, fn)
  v <- if (is.double(x)) x else as.double(x)
  .Call(vx_series_c, v, x, rows, kind, count, action == "omit", fn)
}

vx_smooth <- function(x, niter = 2, na.action = c("fail", "omit")) {
  fn <- "vx_smooth"
  smooth_columns(x, 0L, count_arg(niter, "niter", fn), na.action, fn)
}

vx_med3r <- function(x, maxit = 10, na.action = c("fail", "omit")) {
  fn <- "vx_med3r"
  smooth_columns(x, 1L, count_arg(maxit, "maxit", fn), na.action, fn)
}

vx_hann <- function(x, na.action = c("fail", "omit")) {
  smooth_columns(x, 2L, 0L, na.action, "vx_hann")
}

vx_split <- function(x, na.action = c("fail", "omit")) {
  smooth_columns(x, 3L, 0L, na.action, "vx_split")
}

vx_amed3 <- function(a, b, c) {
  fn <- "vx_amed3"
  args <- list(a = a, b = b, c = c)
  for (name in names(args)) {
    v <- args[[name]]
    if (!is.numeric(v) && !is.logical(v)) {
      stop(sprintf("%s: %s must be numeric, not %s", fn, name, class(v)[1]), call. = FALSE)
    }
    if (anyNA(v)) {
      stop(sprintf("%s: %s has missing values (NA or NaN) at %s", fn, name,
                   paste(utils::head(which(is.na(v)), 5), collapse = ", ")), call. = FALSE)
    }
  }
  lengths <- c(length(a), length(b), length(c))
  if (any(lengths == 0)) return(numeric(0))
  n <- max(lengths)
  if (any(n %% lengths != 0)) {
    warning("vx_amed3: longer argument not a multiple of length of shorter", call. = FALSE)
  }
  .Call(vx_amed3_c, as.double(a), as.double(b), as.double(c), fn)  # recycled in C
}

# "bundled" or "installed": which libvarnex the package was built with.
build_kind <- function() .Call(vx_build_c)
