/* A routine of the library on a series given as float bit patterns, one hex
   pattern a line on standard input; the results printed the same way (for
   split_, each followed by its mark, or by - for the last value). The tool's
   tests compare its output with this.

   usage: series_bits smooth NITER | med3r MAXIT | hann | split */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <varnex.h>

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: series_bits smooth NITER | med3r MAXIT | hann | split\n");
    return 2;
  }
  size_t n = 0, size = 1024;
  float *x = malloc(size * sizeof *x);
  unsigned b;
  while (x && scanf("%x", &b) == 1) {
    if (n == size) x = realloc(x, (size *= 2) * sizeof *x);
    if (!x) break;
    uint32_t u = b;
    memcpy(&x[n++], &u, sizeof u);
  }
  float *w = malloc((n + 1) * sizeof *w), *d = malloc((n + 1) * sizeof *d);
  int *iflag = malloc((n + 1) * sizeof *iflag);
  if (!x || !w || !d || !iflag) return 1;
  const int count = (int)n, arg = argc > 2 ? atoi(argv[2]) : 0;
  if (strcmp(argv[1], "smooth") == 0) smooth_(&count, x, &arg, w, iflag, d);
  else if (strcmp(argv[1], "med3r") == 0) med3r_(&count, x, &arg, w);
  else if (strcmp(argv[1], "hann") == 0) hann_(&count, x, w);
  else if (strcmp(argv[1], "split") == 0) split_(&count, x, w, iflag, d);
  else return 2;
  for (size_t i = 0; i < n; ++i) {
    uint32_t u;
    memcpy(&u, &x[i], sizeof u);
    if (strcmp(argv[1], "split") == 0) {
      if (i + 1 < n) printf("%08X %d\n", (unsigned)u, iflag[i]);
      else printf("%08X -\n", (unsigned)u);
    } else {
      printf("%08X\n", (unsigned)u);
    }
  }
  return 0;
}
