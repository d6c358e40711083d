# In a fresh session: the package is the build named (bundled or
# installed), library(varnex) masks nothing, and vx_smooth(Nile) is written
# out as float bit patterns, one a line, to the file named.
#
# usage: Rscript fresh_session.R bundled|installed OUT
args <- commandArgs(trailingOnly = TRUE)
kind <- args[1]
out <- args[2]
before <- search()
masked <- character(0)
withCallingHandlers(library(varnex), packageStartupMessage = function(m) {
  masked <<- c(masked, conditionMessage(m))
  invokeRestart("muffleMessage")
})
clashes <- Filter(function(names) length(names) > 0,
                  lapply(conflicts(detail = TRUE), function(names) intersect(names, ls("package:varnex"))))
if (length(masked) > 0 || length(clashes) > 0) {
  stop("library(varnex) masks: ", paste(c(masked, unlist(clashes)), collapse = ", "))
}
if (!identical(varnex:::build_kind(), kind)) stop("the package is the ", varnex:::build_kind(), " build, not ", kind)
cat("library(varnex) attached, masking nothing:", paste(ls("package:varnex"), collapse = ", "), "\n")
bits <- vapply(as.numeric(vx_smooth(Nile)), function(x) {
  paste(toupper(as.character(rev(writeBin(x, raw(), size = 4, endian = "little")))), collapse = "")
}, character(1))
writeLines(bits, out)

# Wider: every smoother over a matrix of varied series (gaps left out in one
# run), and band solves, as bit patterns, to OUT.wide: the two builds must
# write the same file.
set.seed(20261224)
M <- cbind(matrix(runif(300 * 40) * 10^sample(-30:30, 40, replace = TRUE), 300),
           matrix(sample(-5:5, 300 * 10, replace = TRUE), 300))
gaps <- replace(M, sample(length(M), 500), NA)
hex <- function(v, size) {
  raw <- writeBin(as.vector(v), raw(), size = size, endian = "big")
  apply(matrix(as.character(raw), size), 2, paste, collapse = "")
}
results <- list(vx_smooth(M), vx_smooth(M, 0), vx_med3r(M), vx_med3r(M, 1), vx_hann(M), vx_split(M),
                attr(vx_split(M), "marks"), vx_smooth(gaps, na.action = "omit"),
                vx_split(gaps, na.action = "omit"), vx_amed3(M[, 1], M[, 2], M[, 3]))
lines <- unlist(lapply(results, function(r) if (is.integer(r)) as.character(r) else hex(r, 4)))
n <- 2000
A <- matrix(0, n, n)
for (j in 1:n) for (i in max(1, j - 4):min(n, j + 3)) A[i, j] <- runif(1, -1, 1)
lu <- vx_band_lu(A, ml = 3, mu = 4)
B <- matrix(runif(n * 3), n)
band <- c(hex(lu$abd, 8), lu$ipvt, hex(solve(lu, B), 8), hex(solve(lu, B, transpose = TRUE), 8))
writeLines(c(lines, band), paste0(out, ".wide"))
