# In a fresh session: library(varnex) masks nothing, and vx_smooth(Nile)
# is written out as float bit patterns, one a line, to the file named.
out <- commandArgs(trailingOnly = TRUE)[1]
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
cat("library(varnex) attached, masking nothing:", paste(ls("package:varnex"), collapse = ", "), "\n")
bits <- vapply(as.numeric(vx_smooth(Nile)), function(x) {
  paste(toupper(as.character(rev(writeBin(x, raw(), size = 4, endian = "little")))), collapse = "")
}, character(1))
writeLines(bits, out)
