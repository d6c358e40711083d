# Matrices and multivariate series, missing values left out, and values
# beyond single precision.
library(varnex)

# Each smoother as a function of x alone, with its marks for split.
smoothers <- list(
  smooth_0 = function(x, ...) vx_smooth(x, 0, ...),
  smooth_1 = function(x, ...) vx_smooth(x, 1, ...),
  smooth_2 = function(x, ...) vx_smooth(x, ...),
  med3r_1 = function(x, ...) vx_med3r(x, maxit = 1, ...),
  med3r_10 = function(x, ...) vx_med3r(x, ...),
  hann = function(x, ...) vx_hann(x, ...),
  split = function(x, ...) vx_split(x, ...)
)
values <- function(y) as.vector(unclass(`attr<-`(y, "marks", NULL)))

# Columns that exercise every path: noise, spikes, plateaus to split, values
# that settle late, infinities; the lengths of a matrix are equal, so the
# short-series rules are tried on their own matrices below.
set.seed(20261224)
n <- 40
M <- cbind(noise = runif(n) * 100,
           spikes = ifelse(seq_len(n) %% 7 == 0, 1000, round(runif(n) * 5)),
           peaks = rep(c(1, 2, 3, 7, 7, 3, 2, 1), 5),
           zigzag = rep(c(0, 1), n / 2),
           wide = c(-Inf, runif(n - 2) * 1e30, Inf),
           tiny = runif(n) * 1e-40)
rownames(M) <- paste0("t", seq_len(n))

# Each column of a matrix is the series of a call on that column alone, bit
# for bit; the matrix keeps its dimensions and dimnames, and split's marks
# come back as a matrix of rows - 1 by columns.
for (name in names(smoothers)) {
  f <- smoothers[[name]]
  Y <- f(M)
  expect_identical(dim(Y), dim(M), info = name)
  expect_identical(dimnames(Y), dimnames(M), info = name)
  for (j in seq_len(ncol(M))) {
    expect_identical(unname(Y[, j]), values(f(unname(M[, j]))), info = paste(name, colnames(M)[j]))
  }
  if (name == "split") {
    marks <- attr(Y, "marks")
    expect_identical(dim(marks), c(n - 1L, ncol(M)) |> as.integer())
    for (j in seq_len(ncol(M))) expect_identical(marks[, j], attr(vx_split(M[, j]), "marks"), info = j)
    expect_true(all(marks[4, "peaks"] == 1L))
  }
}

# A multivariate time series comes back as one, with its tsp; its columns as
# the univariate series would.
for (name in names(smoothers)) {
  f <- smoothers[[name]]
  Y <- f(EuStockMarkets)
  expect_true(inherits(Y, "mts"), info = name)
  expect_identical(tsp(Y), tsp(EuStockMarkets), info = name)
  expect_identical(colnames(Y), colnames(EuStockMarkets), info = name)
  y <- f(EuStockMarkets[, "FTSE"])
  expect_identical(tsp(y), tsp(EuStockMarkets), info = name)
  expect_identical(as.numeric(Y[, "FTSE"]), values(y), info = name)
}
# Names of a vector are kept; integer and logical matrices are smoothed as
# doubles.
expect_identical(names(vx_hann(c(a = 1, b = 4, c = 2))), c("a", "b", "c"))
expect_identical(vx_med3r(matrix(c(5L, 1L, 2L, 3L, 10L), 5)), matrix(c(2, 2, 2, 3, 5), 5))
expect_identical(vx_hann(matrix(c(TRUE, FALSE, TRUE), 3)), matrix(c(1, 0.5, 1), 3))

# Shapes at the edges: series of 0, 1 and 2 values (short series come back
# unchanged), no columns at all.
shapes <- list(c(0, 3), c(1, 4), c(2, 3), c(3, 0), c(5, 1))
for (name in names(smoothers)) {
  for (d in shapes) {
    X <- matrix(as.numeric(seq_len(prod(d)))^2, d[1], d[2])
    Y <- suppressWarnings(smoothers[[name]](X))  # 1 x 4: several series of one value
    expect_identical(dim(Y), dim(X), info = paste(name, d[1], d[2]))
    if (d[1] <= 2) expect_identical(values(Y), as.vector(X), info = paste(name, d[1], d[2]))
    for (j in seq_len(d[2])) expect_identical(Y[, j], values(smoothers[[name]](X[, j])), info = paste(name, j))
  }
}
expect_identical(dim(attr(vx_split(matrix(0, 0, 3)), "marks")), c(0L, 3L))
# A single row of several columns is several series, with a warning; one
# time point of a multivariate series is not warned about.
expect_warning(y <- vx_smooth(matrix(c(4, 1, 3, 8), 1)), "1 x 4 matrix, so 4 series of one value each")
expect_identical(y, matrix(c(4, 1, 3, 8), 1))
expect_silent(vx_hann(ts(matrix(1:3, 1), start = 2000)))
expect_identical(dim(attr(vx_split(matrix(0, 1, 3)), "marks")), c(0L, 3L))

# na.action = "omit": the present values laid end to end and smoothed, the
# missing ones (NA and NaN as they were) put back at their places; a series
# of only missing values stays as it is. Against that construction by hand,
# column by column.
omit_by_hand <- function(f, x) {
  present <- !is.na(x)
  y <- x
  y[present] <- values(f(x[present]))
  y
}
gappy <- cbind(start = c(NA, NaN, M[3:n, "noise"]),
               middle = replace(M[, "peaks"], c(4, 20, 21), c(NA, NaN, NA)),
               end = c(M[1:(n - 1), "spikes"], NA),
               none = M[, "zigzag"],
               only = rep(NA_real_, n),
               one = replace(rep(NA_real_, n), 17, 5))
for (name in names(smoothers)) {
  f <- smoothers[[name]]
  Y <- f(gappy, na.action = "omit")
  for (j in seq_len(ncol(gappy))) {
    expect_identical(unname(Y[, j]), omit_by_hand(f, unname(gappy[, j])), info = paste(name, colnames(gappy)[j]))
  }
  expect_identical(values(f(gappy[, "middle"], na.action = "omit")), unname(Y[, "middle"]), info = name)
  expect_error(f(gappy), "missing values \\(NA or NaN\\) at \\[1, 1\\], \\[2, 1\\], \\[4, 2\\]", info = name)
}
expect_true(is.na(vx_smooth(c(1, NA, 3), na.action = "omit")[2]) &&
            !is.nan(vx_smooth(c(1, NA, 3), na.action = "omit")[2]))
expect_true(is.nan(vx_smooth(c(1, NaN, 3), na.action = "omit")[2]))
# split's marks: each step between present values at the place of the value
# it starts from, NA for a step from a missing value.
y <- vx_split(c(1, 2, NA, 3, 7, 7, 3, 2, NA, 1), na.action = "omit")
expect_identical(values(y), c(1, 2, NA, 3, 5, 5, 3, 2, NA, 1))
expect_identical(attr(y, "marks"), c(0L, 0L, NA, 0L, 1L, 0L, 0L, 0L, NA))
# The series' tsp survives, and the default is still "fail".
expect_identical(tsp(vx_smooth(replace(Nile, 5, NA), na.action = "omit")), tsp(Nile))
expect_error(vx_smooth(c(1, NA, 3)), "x has missing values \\(NA or NaN\\) at 2;.*na.action = \"omit\"")
expect_error(vx_smooth(1:5, na.action = "drop"), "na.action must be \"fail\" or \"omit\"")
expect_error(vx_hann(1:5, na.action = c("omit", "fail")), "na.action must be")

# Finite values whose nearest float is infinite are refused: from
# 2^128 - 2^103 up; the double below it rounds to the largest float.
limit <- 2^128 - 2^103
biggest <- readBin(as.raw(c(0xFF, 0xFF, 0x7F, 0x7F)), "numeric", size = 4, endian = "little")
expect_identical(vx_hann(rep(limit - 2^75, 3)), rep(biggest, 3))
for (v in c(limit, -limit, 1e39, .Machine$double.xmax)) {
  expect_error(vx_hann(c(0, v, 0)), "x\\[2\\] = .* is beyond the range of single precision", info = v)
  expect_error(vx_amed3(1, 2, c(3, v)), "c\\[2\\] = .* is beyond the range of single precision", info = v)
}
expect_error(vx_smooth(cbind(1:3, c(0, 0, 1e39))), "x\\[3, 2\\] = 1e\\+39 is beyond")
expect_error(vx_med3r(c(NA, 1e39), na.action = "omit"), "x\\[2\\] = 1e\\+39")
expect_identical(vx_hann(c(Inf, -Inf, Inf))[c(1, 3)], c(Inf, Inf))  # infinities are values like any other

# vx_amed3 refuses missing values (its NaN result would be the library's,
# not R's NA).
expect_error(vx_amed3(1, NaN, 2), "b has missing values")
expect_error(vx_amed3(1, 2, "3"), "c must be numeric")
