// The smoothing kernels for processors with AVX2: this file is compiled with the matching -m flag, and its code runs only after a check of the processor.
#include "smoothing/kernels.hpp"

#include <cstddef>

#include "smoothing/primitives.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace varnex::smoothing {
namespace {
#include "smoothing/kernels_impl.hpp"
}  // namespace

extern const Kernels kAvx2Kernels = {Isa::kAvx2, median_pass, split_scan, hann_pass};

}  // namespace varnex::smoothing
#endif
