# Band linear systems: LU factorization with partial pivoting (LINPACK's
# DGBFA) and solves with the factors (DGBSL), in double precision.

whole <- function(v, name, fn, minimum = 0) {
  if (!is.numeric(v) || length(v) != 1 || is.na(v) || v != trunc(v)) {
    stop(sprintf("%s: %s must be one whole number", fn, name), call. = FALSE)
  }
  if (v < minimum) stop(sprintf("%s: %s must be at least %d, got %.0f", fn, name, minimum, v), call. = FALSE)
  if (v > .Machine$integer.max) {
    stop(sprintf("%s: %s = %.0f is outside the range of an INTEGER", fn, name, v), call. = FALSE)
  }
  as.integer(v)
}

# The checks of the library's own, in its order (ML, MU, then the leading
# dimension), made before any call.
band_shape <- function(n, ml, mu, fn) {
  n <- whole(n, "n", fn, 1)
  ml <- whole(ml, "ml", fn, 0)
  mu <- whole(mu, "mu", fn, 0)
  if (2 * ml + mu + 1 > .Machine$integer.max) {
    stop(sprintf("%s: the leading dimension 2*ml + mu + 1 = %.0f is outside the range of an INTEGER", fn,
                 2 * ml + mu + 1), call. = FALSE)
  }
  list(n = n, ml = ml, mu = mu)
}

factor_storage <- function(abd, n, ml, mu, lda) {
  f <- .Call(vx_band_factor_c, abd, lda, n, ml, mu)
  structure(list(abd = matrix(f[[1]], lda, n), ipvt = f[[2]], zero_pivot = f[[3]], n = n, ml = ml, mu = mu,
                 lda = lda), class = "vx_band_lu")
}

vx_band_lu <- function(A, ml = NULL, mu = NULL) {
  fn <- "vx_band_lu"
  if (!is.matrix(A) || !(is.numeric(A) || is.logical(A)) || nrow(A) != ncol(A) || nrow(A) == 0) {
    stop(sprintf("%s: A must be a square numeric matrix", fn), call. = FALSE)
  }
  if (anyNA(A)) stop(sprintf("%s: A has missing values (NA or NaN)", fn), call. = FALSE)
  n <- nrow(A)
  nz <- which(A != 0, arr.ind = TRUE)
  if (is.null(ml)) ml <- max(c(0, nz[, 1] - nz[, 2]))
  if (is.null(mu)) mu <- max(c(0, nz[, 2] - nz[, 1]))
  s <- band_shape(n, ml, mu, fn)
  outside <- nz[nz[, 1] - nz[, 2] > s$ml | nz[, 2] - nz[, 1] > s$mu, , drop = FALSE]
  if (nrow(outside) > 0) {
    stop(sprintf("%s: A[%d, %d] is nonzero but outside the band (ml %d, mu %d)", fn, outside[1, 1],
                 outside[1, 2], s$ml, s$mu), call. = FALSE)
  }
  lda <- 2L * s$ml + s$mu + 1L
  m <- s$ml + s$mu + 1L
  abd <- matrix(0, lda, n)
  for (j in seq_len(n)) {
    i <- max(1L, j - s$mu):min(n, j + s$ml)
    abd[i - j + m, j] <- A[i, j]
  }
  factor_storage(abd, s$n, s$ml, s$mu, lda)
}

vx_band_lu_storage <- function(abd, n = ncol(abd), ml, mu) {
  fn <- "vx_band_lu_storage"
  if (!is.matrix(abd) || !is.numeric(abd)) stop(sprintf("%s: abd must be a numeric matrix", fn), call. = FALSE)
  s <- band_shape(n, ml, mu, fn)
  if (ncol(abd) != s$n) stop(sprintf("%s: abd has %d columns, n is %d", fn, ncol(abd), s$n), call. = FALSE)
  if (nrow(abd) < 2 * s$ml + s$mu + 1) {
    stop(sprintf("%s: abd has %d rows; band storage needs 2*ml + mu + 1 = %d (rows 1..ml for the fill-in)", fn,
                 nrow(abd), 2L * s$ml + s$mu + 1L), call. = FALSE)
  }
  if (anyNA(abd)) stop(sprintf("%s: abd has missing values (NA or NaN)", fn), call. = FALSE)
  factor_storage(matrix(as.double(abd), nrow(abd)), s$n, s$ml, s$mu, nrow(abd))
}

solve.vx_band_lu <- function(a, b, transpose = FALSE, ...) {
  fn <- "solve.vx_band_lu"
  if (a$zero_pivot != 0) {
    stop(sprintf("%s: U[%d, %d] is zero (zero pivot %d): the system has no unique solution", fn, a$zero_pivot,
                 a$zero_pivot, a$zero_pivot), call. = FALSE)
  }
  if (!is.numeric(b) || anyNA(b)) stop(sprintf("%s: b must be numeric, without NA or NaN", fn), call. = FALSE)
  job <- if (isTRUE(transpose)) 1L else 0L
  one <- function(v) .Call(vx_band_solve_c, a$abd, a$lda, a$n, a$ml, a$mu, a$ipvt, as.double(v), job)
  if (is.matrix(b)) {
    if (nrow(b) != a$n) stop(sprintf("%s: b has %d rows, the matrix is of order %d", fn, nrow(b), a$n), call. = FALSE)
    return(apply(b, 2, one))
  }
  if (length(b) != a$n) stop(sprintf("%s: b has %d values, the matrix is of order %d", fn, length(b), a$n), call. = FALSE)
  one(b)
}

print.vx_band_lu <- function(x, ...) {
  cat(sprintf("Band LU factors of a %d x %d matrix, ml %d, mu %d%s\n", x$n, x$n, x$ml, x$mu,
              if (x$zero_pivot != 0) sprintf(", zero pivot at %d (singular)", x$zero_pivot) else ""))
  invisible(x)
}
