/* Demo of both families.

   Smoothing: the annual flow of the Nile at Aswan, 1871-1970, with the
   compound smoother and with running medians, printed as columns and drawn
   as an SVG chart.

   Band systems: a convection-diffusion problem -u'' + c u' = f on [0, 1]
   with u(0) = u(1) = 0, by central differences: a tridiagonal system that
   is not diagonally dominant, so the factorization pivots. Factored once,
   solved for two right-hand sides, and once transposed.

   usage: varnex_demo [data/nile.csv] [nile.svg] */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "varnex.h"

/* A CSV series is read into fixed arrays, smoothed in two separate copies, printed and charted;
   the band solver then runs on its own generated problem, with nothing passed from one half to the
   other. The library routines overwrite their inputs, so each stage copies what it needs later:
   the raw flows before smoothing, the matrix before factorization. The factorization must come
   before the solves, which share its factors and pivots. The exit status is 1 for too short a
   series or a nonzero INFO; the solution errors are only printed. */
enum { kMaxYears = 512 };

/* Returns the number of rows stored, or -1 if the file cannot be opened. Both arrays must have
   room for kMaxYears entries. */
static int read_series(const char *path, int *years, float *flow) {
  FILE *in = fopen(path, "r");
  if (!in) {
    perror(path);
    return -1;
  }
  char line[256];
  int n = 0;
  /* The count is tested first, so a full array ends the loop before another line is read; later
     rows are ignored. */
  while (n < kMaxYears && fgets(line, sizeof line, in)) {
    int year;
    float value;
    if (line[0] == '#') continue; /* source lines */
    /* Both fields must convert, so a heading or a blank line is skipped and leaves no gap in the
       arrays. */
    if (sscanf(line, "%d,%f", &year, &value) == 2) {
      years[n] = year;
      flow[n] = value;
      ++n;
    }
  }
  fclose(in);
  return n;
}

/* Needs at least one value, and first and last years that differ, since the horizontal scale
   divides by their difference. */
static void write_svg(const char *path, int n, const int *years, const float *raw, const float *s1,
                      const float *s2) {
  FILE *out = fopen(path, "w");
  if (!out) {
    perror(path);
    return;
  }
  const double width = 760, height = 420, left = 70, right = 20, top = 30, bottom = 50;
  float lo = raw[0], hi = raw[0];
  for (int i = 1; i < n; ++i) {
    if (raw[i] < lo) lo = raw[i];
    if (raw[i] > hi) hi = raw[i];
  }
  /* Widens the range to whole hundreds: for flows from 456 to 1370 the axis runs from 400 to 1400.
     Adding 1 before truncation keeps ymax above ymin even for a constant series: all 1000 gives
     1000 to 1100. */
  const double ymin = 100.0 * (int)(lo / 100.0f), ymax = 100.0 * (int)(hi / 100.0f + 1.0f);
  const double pw = width - left - right, ph = height - top - bottom;
/* Places points by year rather than by index, so a missing year leaves a gap. */
#define PX(i) (left + pw * (years[i] - years[0]) / (double)(years[n - 1] - years[0]))
/* SVG's y grows downward, hence ymax - v: ymax lands at 30 and ymin at 370. */
#define PY(v) (top + ph * (ymax - (v)) / (ymax - ymin))
  fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "font-family=\"sans-serif\" font-size=\"12\">\n", width, height);
  fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
  fprintf(out, "<text x=\"%.0f\" y=\"18\" text-anchor=\"middle\" font-size=\"14\">"
               "Annual flow of the Nile at Aswan, 1871-1970</text>\n", left + pw / 2);
  fprintf(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>\n", left, top + ph,
          left + pw, top + ph);
  fprintf(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>\n", left, top, left,
          top + ph);
  /* Starts at the first decade strictly after the first year: 1871 - 1 + 10 = 1880. */
  for (int y = years[0] - years[0] % 10 + 10; y <= years[n - 1]; y += 10) {
    const double x = left + pw * (y - years[0]) / (double)(years[n - 1] - years[0]);
    fprintf(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"black\"/>", x, top + ph, x,
            top + ph + 5);
    fprintf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n", x, top + ph + 18, y);
  }
  for (double v = ymin; v <= ymax; v += 200) {
    fprintf(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>", left, PY(v),
            left + pw, PY(v));
    fprintf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.0f</text>\n", left - 6, PY(v) + 4, v);
  }
  fprintf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">year</text>\n", left + pw / 2, height - 10);
  fprintf(out, "<text transform=\"translate(16 %.1f) rotate(-90)\" text-anchor=\"middle\">"
               "flow (10^8 m^3)</text>\n", top + ph / 2);
  /* Later SVG elements paint over earlier ones, so the dots go in before the smoothed lines. */
  for (int i = 0; i < n; ++i)
    fprintf(out, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.5\" fill=\"#888\"/>\n", PX(i), PY(raw[i]));
  const float *lines[2] = {s1, s2}; /* smooth_, then med3r_ */
  const char *colours[2] = {"#1f77b4", "#d62728"};
  for (int s = 0; s < 2; ++s) {
    fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"2\" points=\"", colours[s]);
    for (int i = 0; i < n; ++i) fprintf(out, "%.1f,%.1f ", PX(i), PY(lines[s][i]));
    fprintf(out, "\"/>\n");
  }
  fprintf(out, "<circle cx=\"%.0f\" cy=\"%.0f\" r=\"2.5\" fill=\"#888\"/><text x=\"%.0f\" y=\"%.0f\">raw</text>\n",
          left + pw - 150, top + 10, left + pw - 140, top + 14);
  /* The legend's NITER and MAXIT are literal text and must be kept in step with niter and maxit in
     main. */
  fprintf(out, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-width=\"2\"/>"
               "<text x=\"%.0f\" y=\"%.0f\">smooth_, NITER = 2</text>\n",
          left + pw - 156, top + 28, left + pw - 144, top + 28, colours[0], left + pw - 140, top + 32);
  fprintf(out, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" stroke-width=\"2\"/>"
               "<text x=\"%.0f\" y=\"%.0f\">med3r_, MAXIT = 10</text>\n",
          left + pw - 156, top + 46, left + pw - 144, top + 46, colours[1], left + pw - 140, top + 50);
  fprintf(out, "</svg>\n");
#undef PX
#undef PY
  fclose(out);
}

enum { kGrid = 99 }; /* interior points */

static double u_quadratic(double x) { return x * (1 - x); }
/* This is -u'' + c u' for the u above: u'' = -2 and u' = 1 - 2x. */
static double f_quadratic(double x, double c) { return 2 + c * (1 - 2 * x); }
static double u_sine(double x) { return sin(M_PI * x); }
static double f_sine(double x, double c) { return M_PI * M_PI * sin(M_PI * x) + c * M_PI * cos(M_PI * x); }

static int band_demo(void) {
  const int n = kGrid, ml = 1, mu = 1, lda = 2 * ml + mu + 1, m = ml + mu + 1;
  const double c = 500, h = 1.0 / (n + 1);
  static double abd[4 * kGrid], original[4 * kGrid], b[kGrid], y[kGrid];
  static int ipvt[kGrid];
  /* a(i,j) at ABD(i - j + m, j), 1-based. */
#define ABD(r, j) abd[((r)-1) + ((j)-1) * lda]
  for (int j = 1; j <= n; ++j) {
    /* With h = 0.01 and c = 500 the diagonal is 20000, the super-diagonal 15000 and the
       sub-diagonal -35000. The entry below the diagonal is the larger in column 1, so the first
       step already swaps rows. */
    ABD(m, j) = 2 / (h * h);
    if (j > 1) ABD(m - 1, j) = -1 / (h * h) + c / (2 * h); /* a(j-1, j) */
    if (j < n) ABD(m + 1, j) = -1 / (h * h) - c / (2 * h); /* a(j+1, j) */
  }
  /* dgbfa_ replaces abd with its factors, and the transposed check below still needs A itself. */
  memcpy(original, abd, sizeof abd);
  int info;
  dgbfa_(abd, &lda, &n, &ml, &mu, ipvt, &info);
  int swaps = 0;
  /* ipvt holds 1-based rows, so step k swapped nothing when its entry is k + 1. */
  for (int k = 0; k < n; ++k) swaps += ipvt[k] != k + 1;
  printf("\nBand system: -u'' + %g u' = f on [0, 1], N = %d, ML = MU = %d; INFO = %d, %d row interchanges\n",
         c, n, ml, info, swaps);
  if (info != 0) return 1;

  const char *names[2] = {"u = x(1 - x)   (exact for the scheme)", "u = sin(pi x)  (O(h^2) discretisation)"};
  double (*u[2])(double) = {u_quadratic, u_sine};
  double (*f[2])(double, double) = {f_quadratic, f_sine};
  const int job_a = 0, job_at = 1;
  for (int s = 0; s < 2; ++s) {
    /* b is refilled for each problem because the solve leaves x in it; b[i] belongs to the grid
       point (i + 1) * h. */
    for (int i = 0; i < n; ++i) b[i] = f[s]((i + 1) * h, c);
    dgbsl_(abd, &lda, &n, &ml, &mu, ipvt, b, &job_a);
    double err = 0;
    for (int i = 0; i < n; ++i) err = fmax(err, fabs(b[i] - u[s]((i + 1) * h)));
    printf("  A x = b, %s: max |x - u| = %.3e\n", names[s], err);
  }
  /* A' x = b with b = A' y for a known y. */
  for (int i = 0; i < n; ++i) y[i] = cos(3.0 * i / n);
  for (int i = 1; i <= n; ++i) { /* row i of A' is column i of A */
    double sum = 0;
    /* Covers the band rows 2 to 4 and leaves out the fill-in row 1. For i = 1 the matrix rows are
       0, 1 and 2, and the test below drops row 0, which does not exist. */
    for (int r = m - mu; r <= m + ml; ++r) {
      const int row = r + i - m;
      if (row >= 1 && row <= n) sum += original[(r - 1) + (i - 1) * lda] * y[row - 1];
    }
    b[i - 1] = sum;
  }
  dgbsl_(abd, &lda, &n, &ml, &mu, ipvt, b, &job_at);
  double err = 0, ynorm = 0;
  for (int i = 0; i < n; ++i) {
    err = fmax(err, fabs(b[i] - y[i]));
    ynorm = fmax(ynorm, fabs(y[i]));
  }
  /* y(1) = cos(0) = 1, so the divisor is never zero. */
  printf("  A' x = b, b = A' y for y(i) = cos(3i/N): max |x - y| / max |y| = %.3e\n", err / ynorm);
#undef ABD
  return 0;
}

int main(int argc, char **argv) {
  const char *data = argc > 1 ? argv[1] : "data/nile.csv";
  const char *svg = argc > 2 ? argv[2] : "nile.svg";
  static int years[kMaxYears], iflag[kMaxYears];
  static float raw[kMaxYears], smoothed[kMaxYears], medians[kMaxYears], w[kMaxYears], d[kMaxYears];

  const int n = read_series(data, years, raw);
  /* Also catches the -1 of a failed open, before n is used as a size. */
  if (n < 3) {
    fprintf(stderr, "%s: need at least three values\n", data);
    return 1;
  }
  /* Each smoother works in place, so each gets its own copy, and raw stays intact for the table
     and the chart. */
  memcpy(smoothed, raw, sizeof(float) * (size_t)n);
  memcpy(medians, raw, sizeof(float) * (size_t)n);
  const int niter = 2, maxit = 10;
  smooth_(&n, smoothed, &niter, w, iflag, d);
  /* w can be reused here because med3r_ writes it before reading it. */
  med3r_(&n, medians, &maxit, w);

  printf("Nile at Aswan, annual flow in 10^8 m^3\n");
  printf("%6s %8s %12s %12s\n", "year", "raw", "smooth_(2)", "med3r_(10)");
  for (int i = 0; i < n; ++i) printf("%6d %8.0f %12.2f %12.2f\n", years[i], raw[i], smoothed[i], medians[i]);
  write_svg(svg, n, years, raw, smoothed, medians);
  printf("chart written to %s\n", svg);
  return band_demo();
}
