# The worked examples, bit for bit: every value is a single-precision number
# and compares identical() to the expected one.
library(varnex)
single <- function(bits) {  # a float from its bit pattern, as a double
  v <- vapply(bits, function(b) {
    r <- readBin(packBits(intToBits(strtoi(b, 16L)), "raw"), "numeric", size = 4, endian = "little")
    r
  }, numeric(1))
  unname(v)
}

expect_identical(vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5), 0), c(3, 3, 3, 3, 2, 2, 5, 5))
expect_identical(vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5), 1),
                 c(3, 3, 3.03125, 3.21875, 3.6875, 4.3125, 4.78125, 5))
expect_identical(vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5)),
                 c(3, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375, 4.23193359375,
                   4.65087890625, 5))
expect_identical(vx_smooth(c(1, 2, 5, 5, 2, 1), 1), c(1, 2.171875, 2.953125, 2.953125, 2.171875, 1))
expect_identical(vx_smooth(c(1, 2, 4), 2), c(1, 2.4921875, 4))
expect_identical(vx_smooth(c(3, -4)), c(3, -4))  # short series come back unchanged

expect_identical(vx_med3r(c(5, 1, 2, 3, 10)), c(2, 2, 2, 3, 5))
expect_identical(vx_med3r(c(0, 0, 9, 0, 0), maxit = 1), c(0, 0, 0, 0, 0))
expect_identical(vx_med3r(c(0, 1, 0, 1, 0, 1, 0, 1)), c(0, 0, 0, 0, 1, 1, 1, 1))
expect_identical(vx_med3r(c(Inf, 0, 5, 0, 5, 0, 5, 0)), c(15, 5, 0, 5, 0, 5, 0, 0))
# The threshold is the float 0x3C23D70A: a first mean change just above it
# makes a second pass.
expect_identical(vx_med3r(single(c("00000000", "3D23D70A", "00000000", "3009705F"))),
                 single(c("00000000", "00000000", "3009705F", "3009705F")))

expect_identical(vx_hann(c(0, 0, 4, 0, 0)), c(0, 1, 2, 1, 0))
expect_identical(vx_hann(c(1, 2, 4, 8, 16)), c(1, 2.25, 4.5, 9, 16))
expect_identical(vx_hann(single(c("34000000", "3F800000", "24000000"))),
                 single(c("34000000", "3F000000", "24000000")))

y <- vx_split(c(1, 2, 3, 7, 7, 3, 2, 1))
expect_identical(as.numeric(y), c(1, 2, 3, 5, 5, 3, 2, 1))
expect_identical(attr(y, "marks"), c(0L, 0L, 0L, 1L, 0L, 0L, 0L))
expect_identical(as.numeric(vx_split(c(0, 1, 2, 9, 9, 0, 9, 9, 2, 1, 0))), c(0, 1, 2, 4, 0, 0, 0, 4, 2, 1, 0))
expect_identical(attr(vx_split(5), "marks"), integer(0))
expect_identical(attr(vx_split(c(1, 2)), "marks"), 0L)  # one step, no plateau
overlap <- vx_split(single(c("00000000", "3F7FFFFF", "3F800000", "3F800002", "3F800001", "00000000",
                             "00000000", "00000000")))
expect_identical(as.numeric(overlap), single(c("00000000", "3F7FFFFF", "3F800000", "3F800001", "00000000",
                                               "00000000", "00000000", "00000000")))

# Median of three, recycled; signed zeros follow the ordering rule.
expect_identical(vx_amed3(c(1, 3, 2, 1), c(2, 1, 3, 3), c(3, 2, 1, 2)), c(2, 2, 2, 2))
expect_identical(vx_amed3(1:6, 3, c(2, 5)), c(2, 3, 3, 4, 3, 5))
expect_identical(1 / vx_amed3(0, -0, -0), -Inf)
expect_identical(vx_amed3(-Inf, 5, Inf), 5)
expect_identical(vx_amed3(numeric(0), 1, 2), numeric(0))

# Values are rounded to single precision on the way in.
expect_identical(vx_hann(c(0.1, 0.1, 0.1)), rep(single("3DCCCCCD"), 3))
expect_identical(vx_amed3(Inf, 1e38, 0), single("7E967699"))

# A time series keeps its tsp.
s <- vx_smooth(Nile)
expect_true(is.ts(s))
expect_identical(tsp(s), tsp(Nile))
expect_identical(tsp(vx_med3r(Nile)), tsp(Nile))
expect_identical(tsp(vx_split(Nile)), tsp(Nile))
h <- vx_hann(Nile)
expect_true(is.ts(h))
expect_identical(tsp(h), tsp(Nile))

# Missing values and wrong arguments are refused with clear errors.
expect_error(vx_smooth(c(1, NA, 3)), "missing values")
expect_error(vx_med3r(c(1, NaN, 3)), "missing values")
expect_error(vx_amed3(1, NA, 2), "missing values")
expect_error(vx_smooth("1"), "must be numeric")
expect_error(vx_smooth(1:5, 2.5), "one whole number")
expect_error(vx_smooth(1:5, 2^31), "outside the range")
# Counts below R's integer range (whose lowest value, -2^31, is NA) are
# refused; -2^31 + 1 is a count like any other (no iterations).
expect_error(vx_smooth(1:5, -2^31), "outside the range")
expect_error(vx_med3r(1:5, maxit = -3e9), "outside the range")
expect_identical(vx_smooth(c(1, 5, 2, 8, 3), -2^31 + 1), vx_smooth(c(1, 5, 2, 8, 3), 0))
expect_error(vx_hann(array(1, c(3, 3, 2))), "not a 3 x 3 x 2 array")
