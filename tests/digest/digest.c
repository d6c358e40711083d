/* Golden digest of the library's results: a fixed sweep of a few thousand
   cases through every routine, loaded with dlopen from the file named on
   the command line, hashed bit for bit (FNV-1a, 64 bits), once in each of
   the four rounding modes. Any change in a single output bit changes a
   digest, so builds made another way (other compiler, -O0, wider
   instruction sets, 32-bit x86, aarch64) must print the digests stored in
   golden.txt.

   Values are hashed as integers, least significant byte first, so that the
   digest does not depend on the machine's byte order. One allowance: the
   sign and payload of a NaN that arithmetic forms (from infinities, or from
   two NaNs) follow the processor's IEEE 754 rules and differ between x86
   and ARM, so the outputs that can hold one (the differences D of split_,
   hanning's sums, what smooth_ leaves in W and D, the factors and solutions
   of the band pair) are hashed with every NaN as one pattern. The median's
   NaN, 0x7FC00000, is a fixed value and is hashed as it is.

   The two families are hashed apart: the band results are those of the BLAS
   the library is built on (Debian's 32-bit reference BLAS computes in the
   x87 registers' extended precision, its arm64 one contracts into fused
   multiply-adds).

   usage: digest path/to/libvarnex.so.1 */
#include <dlfcn.h>
#include <fenv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../hosts/routine_types.h"

static uint64_t hash = 1469598103934665603ull;
static void mix_u64(uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) hash = (hash ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
}
static void mix_float(float f, int any_nan) {
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  if (any_nan && f != f) b = 0x7FC00000u;
  mix_u64(b, 4);
}
static void mix_floats(const float *v, int n, int any_nan) {
  for (int i = 0; i < n; ++i) mix_float(v[i], any_nan);
}
static void mix_doubles(const double *v, int n, int any_nan) {
  for (int i = 0; i < n; ++i) {
    uint64_t b;
    memcpy(&b, &v[i], sizeof b);
    if (any_nan && v[i] != v[i]) b = 0x7FF8000000000000ull;
    mix_u64(b, 8);
  }
}
static void mix_ints(const int *v, int n) {
  for (int i = 0; i < n; ++i) mix_u64((uint32_t)v[i], 4);
}

static uint64_t state = 0x9E3779B97F4A7C15ull;
static uint64_t next(void) { /* splitmix64 */
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
static float bits_float(uint32_t b) {
  float f;
  memcpy(&f, &b, sizeof f);
  return f;
}
/* Inputs are made in integers and converted exactly, so that every rounding
   mode sees the same ones: x - x is -0 when rounding downward, and compilers
   may or may not move a subtraction into the integers; they also convert
   unsigned 64-bit integers by a subtraction of their own. */
static float some_float(int style) {
  const uint64_t r = next();
  switch (style) {
    case 0: return (float)((int)(r % 7) - 3);                 /* ties and plateaus */
    case 1: return (float)((double)((int64_t)(r >> 40) - 100 * 131072) * 0x1p-17);
    case 2: return bits_float((uint32_t)r);                     /* any bit pattern */
    default: {
      static const uint32_t specials[] = {0x7FC00000, 0xFFC00001, 0x7F800001, 0x7F800000, 0xFF800000, 0x00000000,
                                          0x80000000, 0x00000001, 0x807FFFFF, 0x7F7FFFFF, 0x3F800000, 0xBF800000};
      return r % 3 ? (float)(int)(r % 5) : bits_float(specials[(r >> 8) % 12]);
    }
  }
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s libvarnex.so.1\n", argv[0]);
    return 2;
  }
  void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  amed3_fn *amed3 = (amed3_fn *)dlsym(lib, "amed3_");
  med3r_fn *med3r = (med3r_fn *)dlsym(lib, "med3r_");
  split_fn *split = (split_fn *)dlsym(lib, "split_");
  hann_fn *hann = (hann_fn *)dlsym(lib, "hann_");
  smooth_fn *smooth = (smooth_fn *)dlsym(lib, "smooth_");
  dgbfa_fn *dgbfa = (dgbfa_fn *)dlsym(lib, "dgbfa_");
  dgbsl_fn *dgbsl = (dgbsl_fn *)dlsym(lib, "dgbsl_");
  if (!amed3 || !med3r || !split || !hann || !smooth || !dgbfa || !dgbsl) return 1;

  enum { kMax = 20000 };
  static float input[kMax], x[kMax], w[kMax], d[kMax];
  static int iflag[kMax];
  static double abd[40 * 200], b[200];
  static int ipvt[200];
  static const struct {
    int mode;
    const char *name;
  } modes[] = {{FE_TONEAREST, "nearest"}, {FE_DOWNWARD, "downward"}, {FE_UPWARD, "upward"},
               {FE_TOWARDZERO, "towardzero"}};
  for (size_t mi = 0; mi < sizeof modes / sizeof modes[0]; ++mi) {
    const char *mode_name = modes[mi].name;
    /* The same inputs in every mode; only the routines' arithmetic differs. */
    state = 0x9E3779B97F4A7C15ull;
    hash = 1469598103934665603ull;
    if (fesetround(modes[mi].mode) != 0) return 1;
    long cases = 0;
    for (int i = 0; i < 20000; ++i, ++cases) {
      const float a = some_float(i % 4), b = some_float((i / 4) % 4), c = some_float((i / 16) % 4);
      mix_float(amed3(&a, &b, &c), 0);
    }
    for (int i = 0; i < 3000; ++i) {
      const int n = i < 2990 ? 1 + i % 300 : 9000 + 997 * (i - 2990);
      const int style = (i / 300) % 4;
      for (int k = 0; k < n; ++k) input[k] = some_float(style);
      const int maxit = i % 12 - 1, niter = i % 4;
      memcpy(x, input, sizeof(float) * (size_t)n);
      med3r(&n, x, &maxit, w);
      mix_floats(x, n, 0);
      mix_floats(w, n, 0);
      memcpy(x, input, sizeof(float) * (size_t)n);
      split(&n, x, w, iflag, d);
      mix_floats(x, n, 0);
      mix_floats(d, n - 1, 1);
      mix_ints(iflag, n - 1);
      memcpy(x, input, sizeof(float) * (size_t)n);
      for (int k = 0; k < n; ++k) w[k] = 0.0f;
      hann(&n, x, w);
      mix_floats(x, n, 1);
      mix_floats(w, n, 1);
      memcpy(x, input, sizeof(float) * (size_t)n);
      for (int k = 0; k < n; ++k) d[k] = 0.0f, iflag[k] = 0;
      smooth(&n, x, &niter, w, iflag, d);
      mix_floats(x, n, 0);
      mix_floats(w, n, 1);
      mix_floats(d, n - 1, 1);
      mix_ints(iflag, n - 1);
      cases += 4;
    }
    const uint64_t smoothing = hash;
    const long smoothing_cases = cases;
    hash = 1469598103934665603ull;
    for (int i = 0; i < 600; ++i) {
      const int n = 1 + (int)(next() % 120), ml = (int)(next() % 7), mu = (int)(next() % 7);
      const int lda = 2 * ml + mu + 1, style = i % 3;
      for (int k = 0; k < lda * n; ++k) {
        const uint64_t r = next();
        abd[k] = style == 0 ? (double)((int)(r % 5) - 2) : style == 1 ? (double)((int64_t)(r >> 11) - (INT64_C(1) << 52)) * 0x1p-53 : 0.0;
        if (style == 2) memcpy(&abd[k], &r, sizeof r);
      }
      int info = -1;
      dgbfa(abd, &lda, &n, &ml, &mu, ipvt, &info);
      mix_doubles(abd, lda * n, 1);
      mix_ints(ipvt, n);
      mix_ints(&info, 1);
      for (int job = 0; job <= 1; ++job) {
        for (int k = 0; k < n; ++k) b[k] = (double)(int)(next() % 1000) / 8.0;
        dgbsl(abd, &lda, &n, &ml, &mu, ipvt, b, &job);
        mix_doubles(b, n, 1);
      }
      cases += 3;
    }
    printf("smoothing %s %016llx %ld\nband %s %016llx %ld\n", mode_name, (unsigned long long)smoothing,
           smoothing_cases, mode_name, (unsigned long long)hash, cases - smoothing_cases);
  }
  fesetround(FE_TONEAREST);
  dlclose(lib);
  return 0;
}
