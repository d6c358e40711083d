/* A C host that loads the library the way plugin hosts do: dlopen() of
   libvarnex.so.1 by file name with RTLD_LOCAL, every routine found with
   dlsym(), every scalar argument in a read-only page.

   The host itself defines and exports (-rdynamic) all eleven names as traps:
   had the library's internal calls (med3r_ to the median, dgbfa_ to the BLAS)
   been left to the dynamic linker, the executable's definitions would win and
   abort the run.

   usage: c_host path/to/libvarnex.so.1 path/to/reference/libblas.so.3 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "routine_types.h"

/* Loads two shared libraries named on the command line and calls the first one's routines through
   pointers from dlsym(). It first settles which names resolve, then runs small worked examples,
   and last compares four BLAS routines bit for bit with those of the second library. A failed
   CHECK is counted here and the run goes on; a missing symbol or a failed load or mapping ends it
   at once. The exit status is 0 only if the count stays at zero. */
static int failures = 0;
#define CHECK(cond, ...)                          \
  do {                                            \
    if (!(cond)) {                                \
      ++failures;                                 \
      fprintf(stderr, "FAIL %s:%d: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);               \
      fputc('\n', stderr);                        \
    }                                             \
  } while (0)

/* Traps under the library's names, exported from the executable. */
static void trap(const char *name) {
  fprintf(stderr, "FAIL: the host's own %s was called: the library's internal call was interposed\n", name);
  abort();
}
/* The dynamic linker matches names and not signatures, so the traps below can take no arguments.
   The returns after trap() are not reached, since it aborts. */
float amed3_(const float *a, const float *b, const float *c) { (void)a, (void)b, (void)c; trap("amed3_"); return 0; }
void med3r_(void) { trap("med3r_"); }
void split_(void) { trap("split_"); }
void hann_(void) { trap("hann_"); }
void smooth_(void) { trap("smooth_"); }
void dgbfa_(void) { trap("dgbfa_"); }
void dgbsl_(void) { trap("dgbsl_"); }
void daxpy_(void) { trap("daxpy_"); }
double ddot_(void) { trap("ddot_"); return 0; }
void dscal_(void) { trap("dscal_"); }
int idamax_(void) { trap("idamax_"); return 0; }

/* Looking up through the library's handle passes over the executable's traps of the same names.
   Exiting on a missing symbol keeps callers from calling through a null pointer. */
static void *need(void *lib, const char *name) {
  void *sym = dlsym(lib, name);
  if (!sym) {
    fprintf(stderr, "FAIL: %s does not resolve: %s\n", name, dlerror());
    exit(1);
  }
  return sym;
}

static uint32_t fbits(float v) {
  uint32_t b;
  memcpy(&b, &v, sizeof b);
  return b;
}

static int same_floats(const float *a, const float *b, int n) {
  for (int i = 0; i < n; ++i)
    if (fbits(a[i]) != fbits(b[i])) return 0;
  return 1;
}

/* Scalars live here; the page is made read-only before any call. */
struct scalars {
  /* The initialiser in main is positional, so this order has to match it; two swapped ints would
     still compile and give a call the wrong N. */
  int n5, n8, n7, n4, n1, n0, ten, one, zero, two;
  float a, b, c, pz, nz;
  double dtwo;
};

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s libvarnex.so.1 libblas.so.3\n", argv[0]);
    return 2;
  }
  /* RTLD_NOW makes an unresolved function fail here, rather than at the first call that needs it. */
  void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "FAIL: dlopen %s: %s\n", argv[1], dlerror());
    return 1;
  }
  static const char *const names[] = {"amed3_", "med3r_", "split_", "hann_",  "smooth_", "dgbfa_",
                                      "dgbsl_", "daxpy_", "ddot_",  "dscal_", "idamax_"};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) need(lib, names[i]);
  /* Other spellings by case or underscore, and the mangled name of an internal C++ function, must
     not be exported. */
  static const char *const near_misses[] = {"smooth", "SMOOTH_", "smooth__", "Smooth_", "amed3", "AMED3_",
                                            "med3r__", "dgbfa", "DGBFA_", "ddot", "idamax__", "median3",
                                            "_ZN6varnex9smoothing7median3Efff"};
  for (size_t i = 0; i < sizeof near_misses / sizeof near_misses[0]; ++i)
    CHECK(dlsym(lib, near_misses[i]) == NULL, "%s resolves", near_misses[i]);

  amed3_fn *amed3 = (amed3_fn *)need(lib, "amed3_");
  med3r_fn *med3r = (med3r_fn *)need(lib, "med3r_");
  split_fn *split = (split_fn *)need(lib, "split_");
  hann_fn *hann = (hann_fn *)need(lib, "hann_");
  smooth_fn *smooth = (smooth_fn *)need(lib, "smooth_");
  dgbfa_fn *dgbfa = (dgbfa_fn *)need(lib, "dgbfa_");
  dgbsl_fn *dgbsl = (dgbsl_fn *)need(lib, "dgbsl_");

  const long page = sysconf(_SC_PAGESIZE);
  struct scalars *s = mmap(NULL, (size_t)page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (s == MAP_FAILED) return 1;
  *s = (struct scalars){5, 8, 7, 4, 1, 0, 10, 1, 0, 2, 1.0f, 2.0f, 3.0f, 0.0f, -0.0f, 2.0};
  /* From here on a routine that writes to one of these scalars crashes the host, even if it would
     store the same value. */
  if (mprotect(s, (size_t)page, PROT_READ) != 0) return 1;

  /* Median of three, signed zeros included. */
  CHECK(amed3(&s->c, &s->a, &s->b) == 2.0f, "amed3_(3, 1, 2)");
  CHECK(fbits(amed3(&s->nz, &s->pz, &s->c)) == 0x80000000u, "amed3_(-0, +0, 3) is not -0");

  /* Running medians: 5, 1, 2, 3, 10 -> 2, 2, 2, 3, 5 with W = 5, 2, 2, 3, 10. */
  {
    float x[5] = {5, 1, 2, 3, 10}, w[5];
    const float want[5] = {2, 2, 2, 3, 5}, want_w[5] = {5, 2, 2, 3, 10};
    /* The first pass turns the interior 1, 2, 3 into 2, 2, 3, a mean change of 1/5, so a second
       pass runs and W keeps its input. The far end extrapolates to 3*3 - 2*2 = 5, and the median
       of 10, 3 and 5 is 5. */
    med3r(&s->n5, x, &s->ten, w);
    CHECK(same_floats(x, want, 5) && same_floats(w, want_w, 5), "med3r_ example");
  }
  /* Splitting: the peak 1, 2, 3, 7, 7, 3, 2, 1. */
  {
    float x[8] = {1, 2, 3, 7, 7, 3, 2, 1}, y[8], d[7];
    int iflag[7];
    const float want[8] = {1, 2, 3, 5, 5, 3, 2, 1};
    split(&s->n8, x, y, iflag, d);
    /* iflag[3] belongs to the flat step between the two 7s, iflag[2] to the rise from 3 to 7. */
    CHECK(same_floats(x, want, 8) && same_floats(y, want, 8) && iflag[3] == 1 && iflag[2] == 0, "split_ example");
  }
  /* Hanning and N <= 2. */
  {
    float x[5] = {0, 0, 4, 0, 0}, w[5];
    const float want[5] = {0, 1, 2, 1, 0};
    hann(&s->n5, x, w);
    /* Only x is compared: hanning does not write the ends of w, which are uninitialised here. */
    CHECK(same_floats(x, want, 5), "hann_ example");
    float one[1] = {7}, w1[1] = {-1};
    hann(&s->n1, one, w1);
    /* With N = 0 the null IFLAG and D must not be touched. */
    smooth(&s->n0, one, &s->two, w1, NULL, NULL);
    CHECK(one[0] == 7 && w1[0] == -1, "N = 1 or 0 changed something");
  }
  /* The compound smoother: 1, 2, 3, 20, 5, 6, 7 with NITER = 1. */
  {
    float x[7] = {1, 2, 3, 20, 5, 6, 7}, w[7], d[6];
    int iflag[6];
    /* The numbers agree with medians settling at 1, 2, 3, 5, 6, 6, 6, followed by three hanning
       passes, in which the second value goes 2, 2.0625, 2.109375. These fractions are exact in
       single, so bits can be compared. */
    const float want[7] = {1, 2.109375f, 3.328125f, 4.53125f, 5.421875f, 5.859375f, 6};
    smooth(&s->n7, x, &s->one, w, iflag, d);
    CHECK(same_floats(x, want, 7), "smooth_ example");
  }
  /* The band pair: the 4 x 4 example, ML = MU = 1, b = 1, 2, 3, 4. */
  {
    const int lda = 4, n = 4, ml = 1, mu = 1, job0 = 0;
    /* Stored by columns: the first row is room for fill-in, then come the superdiagonal, the
       diagonal 1, 1, 3, 2 and the subdiagonal, with 99 in slots outside the matrix. In column one
       4 outweighs 1, so the first pivot is row 2, counted from 1. */
    double abd[16] = {99, 99, 1, 4, 99, 2, 1, 2, 99, 1, 3, 1, 99, 1, 2, 99};
    double b[4] = {1, 2, 3, 4};
    int ipvt[4], info = -1;
    dgbfa(abd, &lda, &n, &ml, &mu, ipvt, &info);
    dgbsl(abd, &lda, &n, &ml, &mu, ipvt, b, &job0);
    const double want[4] = {5.0 / 13, 4.0 / 13, 2.0 / 13, 25.0 / 13};
    int close = 1;
    for (int i = 0; i < 4; ++i) close &= fabs(b[i] - want[i]) <= 8 * 2.2e-16;
    CHECK(info == 0 && ipvt[0] == 2 && close, "band example");
  }

  /* The BLAS names are the reference BLAS's own routines. */
  void *blas = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!blas) {
    fprintf(stderr, "FAIL: dlopen %s: %s\n", argv[2], dlerror());
    return 1;
  }
  /* If both handles gave the same function, the comparisons below would compare it with itself. */
  CHECK(dlsym(lib, "ddot_") != dlsym(blas, "ddot_"), "the library's ddot_ is not its own");
  {
    ddot_fn *ddot_lib = (ddot_fn *)need(lib, "ddot_"), *ddot_ref = (ddot_fn *)need(blas, "ddot_");
    idamax_fn *idamax_lib = (idamax_fn *)need(lib, "idamax_"), *idamax_ref = (idamax_fn *)need(blas, "idamax_");
    daxpy_fn *daxpy_lib = (daxpy_fn *)need(lib, "daxpy_"), *daxpy_ref = (daxpy_fn *)need(blas, "daxpy_");
    dscal_fn *dscal_lib = (dscal_fn *)need(lib, "dscal_"), *dscal_ref = (dscal_fn *)need(blas, "dscal_");
    double x[1000], y[1000], y1[1000], y2[1000];
    unsigned long state = 12345;
    for (int i = 0; i < 1000; ++i) {
      state = state * 6364136223846793005ul + 1442695040888963407ul;
      /* The shift leaves 53 bits and the divisor is 2^53, so the quotient lies in [0, 1) and x in
         [-500, 500). */
      x[i] = ((double)(state >> 11) / 9007199254740992.0 - 0.5) * 1e3;
      state = state * 6364136223846793005ul + 1442695040888963407ul;
      y[i] = ((double)(state >> 11) / 9007199254740992.0 - 0.5) * 1e-3;
    }
    const int lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 100, 999, 1000};
    const int strides[] = {1, 2, 3};
    for (size_t li = 0; li < sizeof lengths / sizeof lengths[0]; ++li) {
      for (size_t si = 0; si < 3; ++si) {
        /* Dividing by the stride keeps the walk inside the arrays: 1000 with stride 3 gives 333
           elements, the last at index 996. */
        const int inc = strides[si], len = lengths[li] / inc;
        double a = ddot_lib(&len, x, &inc, y, &inc), b = ddot_ref(&len, x, &inc, y, &inc);
        CHECK(memcmp(&a, &b, sizeof a) == 0, "ddot_ differs for N = %d, INC = %d", len, inc);
        CHECK(idamax_lib(&len, x, &inc) == idamax_ref(&len, x, &inc), "idamax_ differs for N = %d", len);
        memcpy(y1, y, sizeof y);
        memcpy(y2, y, sizeof y);
        daxpy_lib(&len, &s->dtwo, x, &inc, y1, &inc);
        daxpy_ref(&len, &s->dtwo, x, &inc, y2, &inc);
        dscal_lib(&len, &s->dtwo, y1, &inc);
        dscal_ref(&len, &s->dtwo, y2, &inc);
        /* All 1000 elements are compared, so a stray write between strides or past the last
           element shows as well. */
        CHECK(memcmp(y1, y2, sizeof y1) == 0, "daxpy_/dscal_ differ for N = %d", len);
      }
    }
    CHECK(idamax_lib(&s->n0, x, &s->one) == 0, "idamax_ with N = 0 is not 0");
  }
  dlclose(blas);
  dlclose(lib);
  if (failures) {
    fprintf(stderr, "%d failure(s)\n", failures);
    return 1;
  }
  printf("c_host: all checks passed\n");
  return 0;
}
