// The smoothing kernels for processors with SSE4.1: compiled with
// -msse4.1, run only where the processor has it.
#include "kernels/vector_prelude.hpp"
#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace varnex::smoothing::sse41 {
namespace {
#define VARNEX_VECTOR_BYTES 16
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kSse41, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing::sse41
#endif
