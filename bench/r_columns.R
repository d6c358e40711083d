# vx_smooth over the columns of a matrix (10^5 series of 100 values, and
# 10^6 of 5, 100 of 10^5) against a C loop of smooth_ over the same columns,
# in one process, interleaved; the fastest of the rounds counts for each.
# The package named is one build of the R package; the loop is
# bench/r_columns_loop.c built against the library.
#
# usage: Rscript r_columns.R LOOP_SO KIND
args <- commandArgs(trailingOnly = TRUE)
dyn.load(args[1])
kind <- args[2]
library(varnex)
stopifnot(identical(varnex:::build_kind(), kind))
set.seed(1)
shapes <- list(c(100, 1e5), c(5, 1e6), c(1e5, 100))
rounds <- 9
for (shape in shapes) {
  rows <- shape[1]
  cols <- shape[2]
  M <- matrix(runif(rows * cols) * 1000, rows, cols)
  floats <- .Call("vxbench_floats", M)
  # The two agree before they are timed.
  check <- vx_smooth(M[, 1:10, drop = FALSE])
  r <- vx_smooth(M)
  stopifnot(identical(r[, 1:10], check), identical(dim(r), dim(M)))
  rm(r)
  best_r <- best_c <- Inf
  for (k in seq_len(rounds)) {
    best_c <- min(best_c, system.time(.Call("vxbench_loop", floats, as.integer(rows), 2L))[["elapsed"]])
    best_r <- min(best_r, system.time(vx_smooth(M))[["elapsed"]])
  }
  cat(sprintf("%s %d %d %.6f %.6f\n", kind, as.integer(rows), as.integer(cols), best_r, best_c))
}
