// The smoothing routines with the kernels they run on named explicitly. The
// exported routines pick the kernels for the length at hand; the tests run
// every set the processor has.
#ifndef VARNEX_SMOOTHING_ROUTINES_HPP
#define VARNEX_SMOOTHING_ROUTINES_HPP

#include <cstddef>

#include "smoothing/kernels.hpp"

namespace varnex::smoothing {

// Same contracts as med3r_, split_, hann_ and smooth_, with N > 0.
void med3r(const Kernels &k, std::size_t n, float *x, int maxit, float *w);
void split(const Kernels &k, std::size_t n, float *x, float *y, int *iflag, float *d);
void hann(const Kernels &k, std::size_t n, float *x, float *w);
// hann three times over.
void hann_three(const Kernels &k, std::size_t n, float *x, float *w);
void smooth(const Kernels &k, std::size_t n, float *x, int niter, float *w, int *iflag, float *d);

// Whether the mean change fl(S/N) exceeds the settling threshold, where S is
// the sum of |X(I) - W(I)|, I = 1..N, added in increasing I in double, and
// lanes is the same terms added in another order, in double or partly in
// single precision with a relative error of at most lanes_bound beyond the
// double sums' own.
bool mean_change_above(double lanes, double lanes_bound, std::size_t n, const float *x, const float *w);

}  // namespace varnex::smoothing

#endif
