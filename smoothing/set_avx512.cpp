// The smoothing kernels for processors with AVX-512 (F, VL, BW, DQ):
// compiled with those -m flags, run only where the processor has them and
// the operating system saves their registers.
#include "kernels/vector_prelude.hpp"
#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace varnex::smoothing::avx512 {
namespace {
#define VARNEX_VECTOR_BYTES 64
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kAvx512, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass};
  return kTable;
}

}  // namespace varnex::smoothing::avx512
#endif
