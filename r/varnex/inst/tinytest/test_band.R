library(varnex)
A <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(A, ml = 1, mu = 1)
expect_inherits(lu, "vx_band_lu")
expect_identical(lu$ipvt, c(2L, 3L, 3L, 4L))
expect_identical(lu$zero_pivot, 0L)
# U and the multipliers of the worked example (rows 1..4 of the band storage).
expect_identical(lu$abd[, 3], c(1, 3, -23 / 8, 8 / 23))
expect_identical(lu$abd[3, 4], 39 / 23)
expect_equal(solve(lu, 1:4), c(5, 4, 2, 25) / 13, tolerance = 1e-15)
expect_equal(solve(lu, 1:4, transpose = TRUE), c(23, 4, 14, 71) / 39, tolerance = 1e-15)
expect_equal(solve(lu, cbind(1:4, 4:1)), solve(A, cbind(1:4, 4:1)), tolerance = 1e-14)
# The bandwidths found from A by default; the same factors from band storage.
expect_identical(vx_band_lu(A)$abd, lu$abd)
abd <- rbind(c(99, 99, 99, 99), c(99, 2, 1, 1), c(1, 1, 3, 2), c(4, 2, 1, 99))
expect_identical(vx_band_lu_storage(abd, ml = 1, mu = 1)$ipvt, lu$ipvt)
expect_equal(solve(vx_band_lu_storage(abd, ml = 1, mu = 1), 1:4), c(5, 4, 2, 25) / 13, tolerance = 1e-15)

# A larger system against base R's dense solve.
set.seed(1)
n <- 60
B <- matrix(0, n, n)
for (j in 1:n) for (i in max(1, j - 3):min(n, j + 2)) B[i, j] <- runif(1, -1, 1) + (i == j) * 4
b <- runif(n)
expect_equal(solve(vx_band_lu(B, 2, 3), b), solve(B, b), tolerance = 1e-12)
expect_equal(solve(vx_band_lu(B, 2, 3), b, transpose = TRUE), solve(t(B), b), tolerance = 1e-12)

# A zero pivot as LINPACK reports it, and solves refused.
singular <- vx_band_lu(rbind(c(1, 1), c(0, 0)))
expect_identical(singular$zero_pivot, 2L)
expect_error(solve(singular, c(1, 1)), "zero pivot 2")
expect_error(vx_band_lu(A, ml = 0, mu = 1), "outside the band")
expect_error(vx_band_lu(A, ml = -1, mu = 1), "ml must be at least 0")
expect_error(vx_band_lu(A, ml = 2^30, mu = 0), "outside the range")
expect_error(vx_band_lu(matrix(2, 1, 1), ml = 0, mu = 2^31 - 1), "2\\*ml \\+ mu \\+ 1 = 2147483648 is outside the range")
expect_error(vx_band_lu_storage(abd[1:3, ], ml = 1, mu = 1), "needs 2\\*ml \\+ mu \\+ 1 = 4")
expect_error(solve(lu, 1:3), "3 values")
expect_error(vx_band_lu(matrix(1, 2, 3)), "square")
expect_error(vx_band_lu(rbind(c(2, 1, 0), c(1, 2, 1), c(0, 1, NA))), "missing values")
expect_error(vx_band_lu(rbind(c(2, NaN), c(1, 2))), "missing values")
