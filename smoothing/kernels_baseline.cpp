// The smoothing kernels for the baseline instruction set of the target.
#include "smoothing/kernels.hpp"

#include <cstddef>

#include "smoothing/primitives.hpp"


namespace varnex::smoothing {
namespace {
#include "smoothing/kernels_impl.hpp"
}  // namespace

extern const Kernels kBaselineKernels = {Isa::kBaseline, median_pass, split_scan, hann_pass};

}  // namespace varnex::smoothing

