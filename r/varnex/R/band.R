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

# The factors of band storage abd; only its first 2*ml + mu + 1 rows are
# the matrix's (any further rows are never read), and only those are kept.
factor_storage <- function(abd, n, ml, mu) {
  lda <- 2L * ml + mu + 1L
  if (nrow(abd) > lda) abd <- abd[seq_len(lda), , drop = FALSE]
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
  m <- s$ml + s$mu + 1L
  # Each element of the band to its place in band storage, a(i, j) at
  # abd(i - j + m, j), in one indexed assignment.
  abd <- matrix(0, 2L * s$ml + s$mu + 1L, n)
  if (nrow(nz) > 0) abd[cbind(nz[, 1] - nz[, 2] + m, nz[, 2])] <- A[nz]
  factor_storage(abd, s$n, s$ml, s$mu)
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
  factor_storage(matrix(as.double(abd), nrow(abd)), s$n, s$ml, s$mu)
}

# Whether a is a factor object as vx_band_lu made it, one check at a time:
# NULL when it is, else what is wrong. Everything the library relies on to
# stay inside the storage is checked: the shape, and that each pivot row of
# step k lies in k..min(n, k + ml). A factor object edited by hand (ml, mu,
# n, lda, the storage's shape, a pivot row or the zero pivot) is refused
# rather than used for a wrong answer or a write outside the storage.
factor_problem <- function(a) {
  one_int <- function(v, minimum) is.integer(v) && length(v) == 1 && !is.na(v) && v >= minimum
  if (!inherits(a, "vx_band_lu") || !is.list(a)) return("a is not a vx_band_lu object")
  missing <- setdiff(c("abd", "ipvt", "zero_pivot", "n", "ml", "mu", "lda"), names(a))
  if (length(missing) > 0) return(sprintf("the factors have no %s", paste(missing, collapse = ", ")))
  for (field in c("n", "lda")) {
    if (!one_int(a[[field]], 1L)) return(sprintf("%s must be one integer of at least 1", field))
  }
  for (field in c("ml", "mu", "zero_pivot")) {
    if (!one_int(a[[field]], 0L)) return(sprintf("%s must be one integer of at least 0", field))
  }
  n <- a$n
  ml <- a$ml
  mu <- a$mu
  if (2 * ml + mu + 1 != a$lda) {
    return(sprintf("lda is %d, but ml %d and mu %d make the leading dimension 2*ml + mu + 1 = %.0f", a$lda, ml, mu,
                   2 * ml + mu + 1))
  }
  if (!is.matrix(a$abd) || !is.double(a$abd) || !identical(dim(a$abd), c(a$lda, n))) {
    return(sprintf("abd must be a double matrix of lda x n = %d x %d", a$lda, n))
  }
  if (!is.integer(a$ipvt) || length(a$ipvt) != n || anyNA(a$ipvt)) {
    return(sprintf("ipvt must be an integer vector of n = %d pivot rows", n))
  }
  k <- seq_len(n)
  bad <- which(a$ipvt < k | a$ipvt > pmin(n, k + ml))
  if (length(bad) > 0) {
    k <- bad[1]
    return(sprintf("ipvt[%d] is %d; the pivot row of step %d lies in %d..%d", k, a$ipvt[k], k, k, min(n, k + ml)))
  }
  if (a$zero_pivot > n) return(sprintf("zero_pivot is %d, beyond n = %d", a$zero_pivot, n))
  # Factors without a zero pivot have none on U's diagonal (a solve would
  # divide by it).
  zero <- match(0, a$abd[ml + mu + 1L, ])
  if (a$zero_pivot == 0 && !is.na(zero)) return(sprintf("zero_pivot is 0, but U[%d, %d] is zero", zero, zero))
  NULL
}

solve.vx_band_lu <- function(a, b, transpose = FALSE, ...) {
  fn <- "solve.vx_band_lu"
  problem <- factor_problem(a)
  if (!is.null(problem)) stop(sprintf("%s: broken factor object: %s", fn, problem), call. = FALSE)
  if (a$zero_pivot != 0) {
    stop(sprintf("%s: U[%d, %d] is zero (zero pivot %d): the system has no unique solution", fn, a$zero_pivot,
                 a$zero_pivot, a$zero_pivot), call. = FALSE)
  }
  if (!(is.numeric(b) || is.logical(b)) || anyNA(b)) {
    stop(sprintf("%s: b must be numeric, without NA or NaN", fn), call. = FALSE)
  }
  if (!isTRUE(transpose) && !isFALSE(transpose)) stop(sprintf("%s: transpose must be TRUE or FALSE", fn), call. = FALSE)
  job <- if (transpose) 1L else 0L
  if (length(dim(b)) > 2) stop(sprintf("%s: b must be a vector or a matrix", fn), call. = FALSE)
  if (is.matrix(b)) {
    if (nrow(b) != a$n) stop(sprintf("%s: b has %d rows, the matrix is of order %d", fn, nrow(b), a$n), call. = FALSE)
  } else if (length(b) != a$n) {
    stop(sprintf("%s: b has %d values, the matrix is of order %d", fn, length(b), a$n), call. = FALSE)
  }
  # Every right-hand side in one call below R; a matrix comes back a matrix
  # of b's shape (0 columns included) with b's column names.
  x <- .Call(vx_band_solve_c, a$abd, a$lda, a$n, a$ml, a$mu, a$ipvt, as.double(b), job)
  if (is.matrix(b)) {
    dim(x) <- dim(b)
    dimnames(x) <- if (is.null(colnames(b))) NULL else list(NULL, colnames(b))
  }
  x
}

print.vx_band_lu <- function(x, ...) {
  cat(sprintf("Band LU factors of a %d x %d matrix, ml %d, mu %d%s\n", x$n, x$n, x$ml, x$mu,
              if (x$zero_pivot != 0) sprintf(", zero pivot at %d (singular)", x$zero_pivot) else ""))
  invisible(x)
}
