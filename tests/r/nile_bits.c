/* smooth_ with NITER = 2 on the flows of a year,flow CSV file (lines starting
   with # are comments), printed one float bit pattern a line: the C side of
   the R package's check against the library.

   usage: nile_bits data/nile.csv */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <varnex.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s data/nile.csv\n", argv[0]);
    return 2;
  }
  FILE *f = fopen(argv[1], "r");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  enum { kMax = 1000 };
  char line[256];
  float x[kMax], w[kMax], d[kMax];
  int iflag[kMax], n = 0;
  while (fgets(line, sizeof line, f)) {
    int year;
    float v;
    if (line[0] == '#' || sscanf(line, "%d,%f", &year, &v) != 2) continue;
    if (n == kMax) {
      fprintf(stderr, "%s: more than %d rows\n", argv[1], kMax);
      return 1;
    }
    x[n++] = v;
  }
  fclose(f);
  const int niter = 2;
  smooth_(&n, x, &niter, w, iflag, d);
  for (int i = 0; i < n; ++i) {
    uint32_t b;
    memcpy(&b, &x[i], sizeof b);
    printf("%08X\n", (unsigned)b);
  }
  return 0;
}
