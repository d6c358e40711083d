# Factor objects edited by hand are refused before any call, and
# right-hand sides keep their shape.
library(varnex)
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A, ml = 1, mu = 1)
edit <- function(change) {
  x <- lu
  change(x)
}

# Each edit, with what the refusal names. The factors of A pivot at steps 1
# and 2 (ipvt 2, 3, 3, 4).
broken <- list(
  list(function(x) { x$ipvt[1] <- 100000000L; x }, "ipvt\\[1\\] is 100000000; the pivot row of step 1 lies in 1..2"),
  list(function(x) { x$ipvt[1] <- 3L; x }, "ipvt\\[1\\] is 3; the pivot row of step 1 lies in 1..2"),
  list(function(x) { x$ipvt[3] <- 2L; x }, "ipvt\\[3\\] is 2; the pivot row of step 3 lies in 3..4"),
  list(function(x) { x$ipvt[4] <- 5L; x }, "ipvt\\[4\\] is 5; the pivot row of step 4 lies in 4..4"),
  list(function(x) { x$ipvt[2] <- -1L; x }, "ipvt\\[2\\] is -1"),
  list(function(x) { x$ipvt[2] <- NA; x }, "ipvt must be an integer vector of n = 4"),
  list(function(x) { x$ipvt <- as.double(x$ipvt); x }, "ipvt must be an integer vector"),
  list(function(x) { x$ipvt <- x$ipvt[1:3]; x }, "ipvt must be an integer vector of n = 4"),
  list(function(x) { x$ml <- 5; x }, "ml must be one integer"),
  list(function(x) { x$ml <- 5L; x }, "lda is 4, but ml 5 and mu 1 make"),
  list(function(x) { x$ml <- 0L; x }, "lda is 4, but ml 0 and mu 1"),
  list(function(x) { x$ml <- 0L; x$lda <- 2L; x }, "abd must be a double matrix of lda x n = 2 x 4"),
  list(function(x) { x$mu <- 3L; x }, "lda is 4, but ml 1 and mu 3"),
  list(function(x) { x$mu <- -1L; x }, "mu must be one integer of at least 0"),
  list(function(x) { x$n <- 100000L; x }, "abd must be a double matrix of lda x n = 4 x 100000"),
  list(function(x) { x$n <- 0L; x }, "n must be one integer of at least 1"),
  list(function(x) { x$n <- NA_integer_; x }, "n must be one integer"),
  list(function(x) { x$lda <- 5L; x }, "lda is 5"),
  list(function(x) { x$abd <- x$abd[, 1:3]; x }, "abd must be a double matrix of lda x n = 4 x 4"),
  list(function(x) { x$abd <- as.vector(x$abd); x }, "abd must be a double matrix"),
  list(function(x) { storage.mode(x$abd) <- "integer"; x }, "abd must be a double matrix"),
  list(function(x) { x$zero_pivot <- 7L; x }, "zero_pivot is 7, beyond n = 4"),
  list(function(x) { x$zero_pivot <- 0.5; x }, "zero_pivot must be one integer"),
  list(function(x) { x$abd[3, 2] <- 0; x }, "zero_pivot is 0, but U\\[2, 2\\] is zero"),
  list(function(x) { x$ipvt <- NULL; x }, "the factors have no ipvt"),
  list(function(x) { class(x) <- "list"; x }, "a is not a vx_band_lu object"),
  list(function(x) unclass(x)$abd, "a is not a vx_band_lu object"),
  list(function(x) structure(1:3, class = "vx_band_lu"), "a is not a vx_band_lu object")
)
for (case in broken) {
  # Called as the method itself, so that objects without the class are
  # checked as well.
  expect_error(varnex:::solve.vx_band_lu(edit(case[[1]]), 1:4), paste0("broken factor object: ", case[[2]]), info = case[[2]])
}
# Edits that keep the object whole are not refused.
expect_equal(solve(edit(function(x) { x$abd <- x$abd * 1; x }), 1:4), c(5, 4, 2, 25) / 13, tolerance = 1e-15)
singular <- vx_band_lu(rbind(c(1, 1), c(0, 0)))
expect_error(solve(singular, c(1, 1)), "zero pivot 2")
singular$zero_pivot <- 0L
expect_error(solve(singular, c(1, 1)), "zero_pivot is 0, but U\\[2, 2\\] is zero")

# Right-hand sides: a vector gives a vector, a matrix a matrix of its shape
# with its column names (n = 1 and 0 columns included); every column is
# solved as on its own, bit for bit.
set.seed(7)
n <- 30
B <- matrix(0, n, n)
for (j in 1:n) for (i in max(1, j - 2):min(n, j + 3)) B[i, j] <- runif(1, -1, 1) + (i == j) * 3
big <- vx_band_lu(B, 3, 2)
R <- matrix(runif(n * 5), n, 5, dimnames = list(NULL, paste0("r", 1:5)))
for (transpose in c(FALSE, TRUE)) {
  X <- solve(big, R, transpose = transpose)
  expect_identical(dimnames(X), dimnames(R))
  for (j in 1:5) expect_identical(unname(X[, j]), solve(big, R[, j], transpose = transpose), info = j)
  expect_equal(unname(X), solve(if (transpose) t(B) else B, unname(R)), tolerance = 1e-12)
}
one <- vx_band_lu(matrix(4, 1, 1))
expect_identical(solve(one, matrix(c(1, 2), 1, 2)), matrix(c(0.25, 0.5), 1, 2))
expect_identical(solve(one, 2), 0.5)
expect_identical(solve(big, matrix(0, n, 0)), matrix(0, n, 0))
expect_identical(solve(lu, matrix(1:8, 4)), cbind(solve(lu, 1:4), solve(lu, 5:8)))
expect_error(solve(lu, matrix(1, 3, 2)), "b has 3 rows, the matrix is of order 4")
expect_error(solve(lu, array(1, c(4, 1, 1))), "b must be a vector or a matrix")
expect_error(solve(lu, 1:4, transpose = NA), "transpose must be TRUE or FALSE")

# Band storage with more rows than the band needs: the same factors, kept
# in the rows that matter.
abd <- rbind(c(99, 99, 99, 99), c(99, 2, 1, 1), c(1, 1, 3, 2), c(4, 2, 1, 99), c(-5, -5, -5, -5))
tall <- vx_band_lu_storage(abd, ml = 1, mu = 1)
expect_identical(tall$lda, 4L)
expect_identical(tall$ipvt, lu$ipvt)
expect_identical(solve(tall, 1:4), solve(vx_band_lu_storage(abd[1:4, ], ml = 1, mu = 1), 1:4))

# The C glue checks again what keeps the library inside the storage, for a
# caller that bypasses solve().
solve_c <- function(ipvt, lda = 4L, ml = 1L, mu = 1L) {
  .Call(varnex:::vx_band_solve_c, lu$abd, lda, 4L, ml, mu, ipvt, as.double(1:4), 0L)
}
expect_equal(solve_c(lu$ipvt), c(5, 4, 2, 25) / 13, tolerance = 1e-15)
expect_error(solve_c(c(3L, 3L, 3L, 4L)), "internal error, pivot row 1 out of range")
expect_error(solve_c(c(2L, 3L, 3L, 3L)), "internal error, pivot row 4 out of range")
expect_error(solve_c(lu$ipvt, ml = 2L), "internal error, factors or right-hand side of the wrong shape")
expect_error(solve_c(lu$ipvt[1:3]), "wrong shape")
