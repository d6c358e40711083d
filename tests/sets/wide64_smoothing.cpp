// The smoothing kernels at 64-byte vectors for the baseline target, with
// the generic forms of the few primitives that the AVX-512 set takes from
// its instructions: the AVX-512 set's logic, on every machine. Built into
// the tests only.
#define VARNEX_GENERIC_VECTORS 1
#include "kernels/vector_prelude.hpp"
#include "smoothing/kernels.hpp"
#include "smoothing/primitives.hpp"
#include "tests/sets/wide64.hpp"

namespace varnex::smoothing::wide64 {
namespace {
#define VARNEX_VECTOR_BYTES 64
#include "smoothing/kernels.inc"
}  // namespace

const Kernels &table() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kWide64, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing::wide64
