// The smoothing kernels for the baseline instruction set of the target.
#include "kernels/vector_prelude.hpp"
#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"

namespace varnex::smoothing::baseline {
namespace {
#define VARNEX_VECTOR_BYTES 16
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kBaseline, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing::baseline
