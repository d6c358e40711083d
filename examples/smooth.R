# varnex from R, with the package in r/varnex:
#   r/make_tarball.sh && R CMD INSTALL -l <library> varnex_<version>.tar.gz
# (R_LIBS=<library> Rscript examples/smooth.R, to find it there)
#
# usage: Rscript examples/smooth.R [data/nile.csv]
library(varnex)
args <- commandArgs(trailingOnly = TRUE)
csv <- if (length(args) >= 1) args[1] else "data/nile.csv"

# Known results: single-precision values, compared exactly.
stopifnot(identical(vx_smooth(c(4, 1, 3, 8, 2, 2, 9, 5), niter = 2),
                    c(3, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375,
                      4.23193359375, 4.65087890625, 5)))
stopifnot(identical(vx_med3r(c(5, 1, 2, 3, 10)), c(2, 2, 2, 3, 5)))

# A band system: factor once, solve for A x = b and A' x = b.
a <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
lu <- vx_band_lu(a, ml = 1, mu = 1)
stopifnot(lu$zero_pivot == 0)
stopifnot(all(abs(solve(lu, 1:4) - c(5, 4, 2, 25) / 13) < 1e-15))
stopifnot(all(abs(solve(lu, 1:4, transpose = TRUE) - c(23, 4, 14, 71) / 39) < 1e-15))

# The Nile series from the CSV file (the same as R's datasets::Nile).
nile <- read.csv(csv, comment.char = "#")
stopifnot(identical(as.numeric(nile$flow), as.numeric(Nile)))
nile$smooth <- as.numeric(vx_smooth(nile$flow))
print(head(nile, 10), row.names = FALSE)
cat("R example: all checks passed\n")
