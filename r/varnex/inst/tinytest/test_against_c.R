# R's Nile series against the C library's smooth_, and the running medians
# against stats::smooth(kind = "3R").
library(varnex)
bits <- function(v) {  # the float bit pattern of each single-precision value
  vapply(v, function(x) {
    raw <- rev(writeBin(x, raw(), size = 4, endian = "little"))
    paste(toupper(as.character(raw)), collapse = "")
  }, character(1))
}
golden <- readLines(system.file("tinytest", "nile_smooth_niter2.txt", package = "varnex"))
golden <- golden[!startsWith(golden, "#")]
expect_identical(unname(bits(as.numeric(vx_smooth(Nile)))), golden)

# Integer-valued series: the same as stats::smooth's "3R" (Tukey's end rule)
# whenever that settles within vx_med3r's 10 passes. On at most 100 values a
# pass that changes anything changes the mean by at least 0.01, so the two
# stopping rules agree.
set.seed(20261224)
compared <- 0
for (k in 1:300) {
  n <- sample(3:100, 1)
  x <- as.numeric(sample(-5:5, n, replace = TRUE))
  r <- stats::smooth(x, kind = "3R")
  if (attr(r, "iter") <= 10) {
    expect_identical(vx_med3r(x), as.numeric(r))
    compared <- compared + 1
  }
}
expect_true(compared > 250)
