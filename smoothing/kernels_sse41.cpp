// The smoothing kernels for processors with SSE41: this file is compiled with the matching -m flag, and its code runs only after a check of the processor.
#include "smoothing/kernels.hpp"

#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "smoothing/primitives.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace varnex::smoothing {
namespace {
#define VARNEX_VECTOR_BYTES 16
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &sse41_kernels() noexcept {
  static constexpr Kernels kTable = {Isa::kSse41, median_pass, kLanesBound, split_pass, hann_pass,
                                      hann3_pass};
  return kTable;
}

}  // namespace varnex::smoothing
#endif
