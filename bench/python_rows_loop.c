/* The C side of the Python benchmark: smooth_ over every row of a C-ordered
   float matrix, each row copied into its place in the result first (the call
   works in place), as a host's own loop would. */
#include <string.h>

#include <varnex.h>

void vxbench_rows(const float *in, float *out, long rows, int n, int niter, float *w, int *iflag, float *d);

void vxbench_rows(const float *in, float *out, long rows, int n, int niter, float *w, int *iflag, float *d) {
  for (long r = 0; r < rows; ++r) {
    float *v = out + r * n;
    memcpy(v, in + r * n, (size_t)n * sizeof(float));
    smooth_(&n, v, &niter, w, iflag, d);
  }
}
