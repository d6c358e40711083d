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

// Below these lengths the AVX2 kernels measure faster (AMD EPYC, Zen 5:
// the 64-byte blocks leave more of a short series to the scalar tails, and
// the median pass gains nothing from the width until the series is long),
// so the table hands them over: whole series below the shortest of these
// lengths when the call chooses its kernels (no second dispatch), each
// kernel below its own length here. The settling margin is the wider of
// the two sets' lanes bounds, which holds for either pass.
constexpr std::size_t kMedianFrom = 1024, kSplitFrom = 256, kHannFrom = 64, kHann3From = 192;
constexpr std::size_t kWholeSeriesFrom = kHannFrom;
static_assert(kWholeSeriesFrom <= kMedianFrom && kWholeSeriesFrom <= kSplitFrom && kWholeSeriesFrom <= kHann3From);

double median_entry(std::size_t n, float *x, float *w, bool want_change) {
  return n < kMedianFrom ? avx2::table().median_pass(n, x, w, want_change) : median_pass(n, x, w, want_change);
}
void split_entry(std::size_t n, float *x, float *y, int *iflag, float *d) {
  return n < kSplitFrom ? avx2::table().split_pass(n, x, y, iflag, d) : split_pass(n, x, y, iflag, d);
}
void hann_entry(std::size_t n, float *x, float *w) {
  return n < kHannFrom ? avx2::table().hann_pass(n, x, w) : hann_pass(n, x, w);
}
void hann3_entry(std::size_t n, float *x, float *w) {
  return n < kHann3From ? avx2::table().hann3_pass(n, x, w) : hann3_pass(n, x, w);
}

}  // namespace

const Kernels &table() noexcept {
  constexpr double kAvx2Bound = lanes_bound_for(kLanes / 2);
  static constexpr double kBound = kAvx2Bound > kLanesBound ? kAvx2Bound : kLanesBound;
  static constexpr Kernels kTable = {
      kernels::Set::kAvx512, false, median_entry, kBound, split_entry, hann_entry, hann3_entry,
      kWholeSeriesFrom, avx2::table};
  return kTable;
}

const Kernels &own_kernels_at_every_length() noexcept {
  static constexpr Kernels kTable = {
      kernels::Set::kAvx512, false, median_pass, kLanesBound, split_pass, hann_pass, hann3_pass, 0, nullptr};
  return kTable;
}

}  // namespace varnex::smoothing::avx512
#endif
