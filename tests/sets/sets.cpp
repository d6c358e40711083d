#include "tests/sets/sets.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/sets/wide64.hpp"

namespace kn = varnex::kernels;
namespace sm = varnex::smoothing;
namespace bd = varnex::band;

namespace varnex_test {

std::string missing_for(kn::Set set) {
  if (kn::processor_runs(set)) return "";
  switch (set) {
    case kn::Set::kSse41: return "this processor lacks SSE4.1";
    case kn::Set::kAvx2: return "this processor lacks AVX2, or the operating system does not save the YMM registers";
    case kn::Set::kAvx512:
      return "this processor lacks one of AVX512F, VL, BW and DQ, or the operating system does not save the ZMM and "
             "mask registers";
    default: return "not run here";
  }
}

namespace {

// Each instruction set's own table, or null where this build has none.
const sm::Kernels *smoothing_table(kn::Set set) {
  switch (set) {
    case kn::Set::kBaseline: return &sm::baseline::table();
#if defined(__x86_64__) || defined(__i386__)
    case kn::Set::kSse41: return &sm::sse41::table();
    case kn::Set::kAvx2: return &sm::avx2::table();
    case kn::Set::kAvx512: return &sm::avx512::table();
#endif
    case kn::Set::kWide64: return &sm::wide64::table();
    default: return nullptr;
  }
}
const bd::Kernels *band_table(kn::Set set) {
  switch (set) {
#if defined(VARNEX_BAND_OWN_KERNELS)
    case kn::Set::kBaseline: return &bd::baseline::table();
    case kn::Set::kAvx2: return &bd::avx2::table();
    case kn::Set::kAvx512: return &bd::avx512::table();
    case kn::Set::kWide64: return &bd::wide64::table();
#endif
    case kn::Set::kBlas: return &bd::blas::table();
    default: return nullptr;
  }
}

constexpr kn::Set kAll[] = {kn::Set::kBaseline, kn::Set::kSse41, kn::Set::kAvx2,
                            kn::Set::kAvx512,   kn::Set::kWide64, kn::Set::kBlas};

// VARNEX_TEST_SET, checked once: an unknown name ends the program; a set
// that this processor does not run ends it with status 77, which ctest
// counts as skipped, saying why.
const kn::Set *pinned() {
  static const kn::Set *const chosen = [] () -> const kn::Set * {
    static kn::Set set;
    const char *name = std::getenv("VARNEX_TEST_SET");
    if (name == nullptr || *name == '\0') return nullptr;
    for (kn::Set s : kAll) {
      if (std::strcmp(kn::set_name(s), name) != 0) continue;
      if (const std::string why = missing_for(s); !why.empty()) {
        std::printf("kernel set %s skipped: %s\n", name, why.c_str());
        std::fflush(stdout);
        std::_Exit(77);
      }
      set = s;
      return &set;
    }
    std::fprintf(stderr, "VARNEX_TEST_SET=%s: not a kernel set of this build\n", name);
    std::_Exit(2);
  }();
  return chosen;
}

// Before the first test, so that a skipped set runs none.
[[maybe_unused]] const bool kCheckedAtStart = pinned() != nullptr;

}  // namespace

std::vector<SmoothingSet> smoothing_sets() {
  std::vector<SmoothingSet> all = {{"short series", &sm::short_kernels()}};
  for (kn::Set s : kAll) {
    const sm::Kernels *t = smoothing_table(s);
    if (t != nullptr && kn::processor_runs(s)) all.push_back({kn::set_name(s), t});
  }
#if defined(__x86_64__) || defined(__i386__)
  if (kn::processor_runs(kn::Set::kAvx512)) {
    all.push_back({"avx512 kernels at every length", &sm::avx512::own_kernels_at_every_length()});
  }
#endif
  return all;
}

std::vector<BandSet> band_sets() {
  std::vector<BandSet> all;
  for (kn::Set s : kAll) {
    const bd::Kernels *t = band_table(s);
    if (t != nullptr && kn::processor_runs(s)) all.push_back({kn::set_name(s), t});
  }
#if defined(VARNEX_BAND_OWN_KERNELS)
  if (kn::processor_runs(kn::Set::kAvx512)) {
    all.push_back({"avx512 kernels everywhere", &bd::avx512::own_kernels_everywhere()});
  }
#endif
  return all;
}

std::vector<std::string> skipped_sets() {
  std::vector<std::string> skipped;
  for (kn::Set s : kAll) {
    if ((smoothing_table(s) != nullptr || band_table(s) != nullptr) && !kn::processor_runs(s)) {
      skipped.push_back(std::string(kn::set_name(s)) + ": " + missing_for(s));
    }
  }
  return skipped;
}

// A family without the pinned set runs the one its exported routines
// would (band: SSE4.1 as the baseline; smoothing: blas as the widest).
// AVX-512 pins its own kernels in every entry and at every length, where
// the exported routines hand some to AVX2.
const sm::Kernels *pinned_smoothing() {
  const kn::Set *s = pinned();
  if (s == nullptr) return nullptr;
#if defined(__x86_64__) || defined(__i386__)
  if (*s == kn::Set::kAvx512) return &sm::avx512::own_kernels_at_every_length();
#endif
  const sm::Kernels *t = smoothing_table(*s);
  return t != nullptr ? t : &sm::kernels_for(*s);
}

const bd::Kernels *pinned_band() {
  const kn::Set *s = pinned();
  if (s == nullptr) return nullptr;
#if defined(VARNEX_BAND_OWN_KERNELS)
  if (*s == kn::Set::kAvx512) return &bd::avx512::own_kernels_everywhere();
#endif
  const bd::Kernels *t = band_table(*s);
  return t != nullptr ? t : &bd::kernels_for(*s);
}

}  // namespace varnex_test
