// The smoothing kernels for processors with AVX2: compiled with -mavx2,
// run only where the processor has it.
#include "kernels/vector_prelude.hpp"
#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace varnex::smoothing::avx2 {
namespace {
#define VARNEX_VECTOR_BYTES 32
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kAvx2, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing::avx2
#endif
