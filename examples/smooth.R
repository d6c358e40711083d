# varnex from R: dyn.load() the shared library and call the routines with
# .Fortran(), which appends the trailing underscore. REAL arrays go in as
# as.single() so that R passes single precision; results come back in the
# returned list (as.double() drops the "Csingle" mark).
#
# usage: Rscript examples/smooth.R [path/to/libvarnex.so.1] [data/nile.csv]
args <- commandArgs(trailingOnly = TRUE)
lib <- if (length(args) >= 1) args[1] else Sys.getenv("VARNEX_LIBRARY", "libvarnex.so.1")
csv <- if (length(args) >= 2) args[2] else "data/nile.csv"
dyn.load(lib)

smooth <- function(x, niter = 2L) {
  n <- length(x)
  if (n < 3) stop("smooth: needs at least 3 values")
  .Fortran("smooth", n = as.integer(n), x = as.single(x), niter = as.integer(niter),
           w = single(n), iflag = integer(n - 1), d = single(n - 1))$x |> as.double()
}

med3r <- function(x, maxit = 10L) {
  n <- length(x)
  if (n < 3) stop("med3r: needs at least 3 values")
  .Fortran("med3r", n = as.integer(n), x = as.single(x), maxit = as.integer(maxit), w = single(n))$x |> as.double()
}

# Band systems: A in band storage (LDA = 2*ML + MU + 1 rows), factor, solve.
band_solve <- function(a, ml, mu, b, transpose = FALSE) {
  n <- nrow(a)
  lda <- 2L * ml + mu + 1L
  m <- ml + mu + 1L
  abd <- matrix(0, lda, n)
  for (j in 1:n) for (i in max(1, j - mu):min(n, j + ml)) abd[i - j + m, j] <- a[i, j]
  f <- .Fortran("dgbfa", abd = abd, lda = as.integer(lda), n = as.integer(n), ml = as.integer(ml),
                mu = as.integer(mu), ipvt = integer(n), info = integer(1))
  if (f$info != 0) stop(sprintf("band_solve: U(%d, %d) is zero", f$info, f$info))
  .Fortran("dgbsl", abd = f$abd, lda = f$lda, n = f$n, ml = f$ml, mu = f$mu, ipvt = f$ipvt,
           b = as.double(b), job = as.integer(if (transpose) 1L else 0L))$b
}

# Known results.
stopifnot(identical(smooth(c(4, 1, 3, 8, 2, 2, 9, 5), 2L),
                    c(3, 3.0380859375, 3.14599609375, 3.3876953125, 3.77490234375,
                      4.23193359375, 4.65087890625, 5)))
stopifnot(identical(med3r(c(5, 1, 2, 3, 10)), c(2, 2, 2, 3, 5)))
a <- rbind(c(1, 2, 0, 0), c(4, 1, 1, 0), c(0, 2, 3, 1), c(0, 0, 1, 2))
stopifnot(all(abs(band_solve(a, 1L, 1L, 1:4) - c(5, 4, 2, 25) / 13) < 1e-15))
stopifnot(all(abs(band_solve(a, 1L, 1L, 1:4, transpose = TRUE) - c(23, 4, 14, 71) / 39) < 1e-15))

# The Nile series, as in the demo.
nile <- read.csv(csv, comment.char = "#")
nile$smooth <- smooth(nile$flow, 2L)
print(head(nile, 10), row.names = FALSE)
cat("R example: all checks passed\n")
