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

# Where the first missing values of x are, as R would index them.
missing_at <- function(x) {
  if (is.matrix(x)) {
    at <- utils::head(which(is.na(x), arr.ind = TRUE), 5)
    return(paste(sprintf("[%d, %d]", at[, 1], at[, 2]), collapse = ", "))
  }
  paste(utils::head(which(is.na(x)), 5), collapse = ", ")
}

# The shape of x as the library sees it: the length of each series (rows of
# a matrix, else the length), or a clear error.
series_rows <- function(x, fn, na.action) {
  if (!is.numeric(x) && !is.logical(x)) {
    stop(sprintf("%s: x must be numeric, not %s", fn, class(x)[1]), call. = FALSE)
  }
  d <- dim(x)
  if (length(d) > 2) {
    stop(sprintf("%s: x must be a vector, a matrix or a time series, not a %s array", fn,
                 paste(d, collapse = " x ")), call. = FALSE)
  }
  rows <- if (length(d) == 2) d[1] else length(x)
  if (rows > .Machine$integer.max) {
    stop(sprintf("%s: x has series of %.0f values, more than the library's INTEGER allows", fn, rows),
         call. = FALSE)
  }
  if (na.action == "fail" && anyNA(x)) {
    stop(sprintf("%s: x has missing values (NA or NaN) at %s; remove or fill them first, or use na.action = \"omit\"",
                 fn, missing_at(x)), call. = FALSE)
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

# The result with x's shape and labels: dim and dimnames, or names; and the
# tsp and class of a time series ("ts", or "mts" for several series), as
# stats::smooth keeps them.
like <- function(y, x) {
  if (length(dim(x)) == 2) {
    dim(y) <- dim(x)
    dimnames(y) <- dimnames(x)
  } else {
    names(y) <- names(x)
  }
  tsp <- attr(x, "tsp")
  if (!is.null(tsp)) {
    attr(y, "tsp") <- tsp
    class(y) <- class(x)
  }
  y
}

# One smoother over every series of x (kinds as in the C glue).
smooth_columns <- function(x, kind, count, na.action, fn) {
  action <- na_action_arg(na.action, fn)
  rows <- series_rows(x, fn, action)
  v <- if (is.double(x)) x else as.double(x)
  .Call(vx_series_c, v, rows, kind, count, action == "omit", fn)
}

vx_smooth <- function(x, niter = 2, na.action = c("fail", "omit")) {
  fn <- "vx_smooth"
  like(smooth_columns(x, 0L, count_arg(niter, "niter", fn), na.action, fn), x)
}

vx_med3r <- function(x, maxit = 10, na.action = c("fail", "omit")) {
  fn <- "vx_med3r"
  like(smooth_columns(x, 1L, count_arg(maxit, "maxit", fn), na.action, fn), x)
}

vx_hann <- function(x, na.action = c("fail", "omit")) {
  like(smooth_columns(x, 2L, 0L, na.action, "vx_hann"), x)
}

vx_split <- function(x, na.action = c("fail", "omit")) {
  out <- smooth_columns(x, 3L, 0L, na.action, "vx_split")
  y <- like(out[[1]], x)
  marks <- out[[2]]
  if (length(dim(x)) == 2) {
    dim(marks) <- c(max(nrow(x) - 1L, 0L), ncol(x))
    if (!is.null(colnames(x))) colnames(marks) <- colnames(x)
  }
  attr(y, "marks") <- marks
  y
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
  .Call(vx_amed3_c, rep_len(as.double(a), n), rep_len(as.double(b), n), rep_len(as.double(c), n), fn)
}

# "bundled" or "installed": which libvarnex the package was built with.
build_kind <- function() .Call(vx_build_c)
