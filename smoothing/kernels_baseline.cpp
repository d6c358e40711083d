// The smoothing kernels for the baseline instruction set of the target.
#include "smoothing/kernels.hpp"

#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "smoothing/primitives.hpp"


namespace varnex::smoothing {
namespace {
#define VARNEX_VECTOR_BYTES 16
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &baseline_kernels() noexcept {
  static constexpr Kernels kTable = {Isa::kBaseline, median_pass, kLanesBound, split_pass, hann_pass,
                                      hann3_pass};
  return kTable;
}

}  // namespace varnex::smoothing

