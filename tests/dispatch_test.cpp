// The kernel set each call runs is the widest that the processor and the
// operating system allow: the library's answer against one read here
// straight from cpuid and XCR0, for both families' tables. Comparing
// results cannot see this (every set gives the same bits); a narrower
// choice only costs speed, a wider one an illegal instruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "band/kernels.hpp"
#include "kernels/set.hpp"
#include "smoothing/kernels.hpp"
#include "tests/sets/sets.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace kn = varnex::kernels;
namespace sm = varnex::smoothing;
namespace bd = varnex::band;

namespace {

kn::Set read_processor() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return kn::Set::kBaseline;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  unsigned int xcr0 = 0;
  if ((ecx & bit_OSXSAVE) != 0) {
    unsigned int hi = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(hi) : "c"(0));
  }
  const bool ymm_saved = (ecx & bit_AVX) != 0 && (xcr0 & 0x6U) == 0x6U;
  // XMM, YMM, the opmask registers and both halves of the ZMM file.
  const bool zmm_saved = (xcr0 & 0xE6U) == 0xE6U;
  unsigned int b7 = 0;
  if (__get_cpuid_count(7, 0, &eax, &b7, &ecx, &edx) == 0) b7 = 0;
  const bool avx2 = ymm_saved && (b7 & bit_AVX2) != 0;
  const unsigned int avx512 = bit_AVX512F | bit_AVX512VL | bit_AVX512BW | bit_AVX512DQ;
  if (avx2 && zmm_saved && (b7 & avx512) == avx512) return kn::Set::kAvx512;
  if (avx2) return kn::Set::kAvx2;
  if (sse41) return kn::Set::kSse41;
#endif
  return kn::Set::kBaseline;
}

// In a build pinned to a set (VARNEX_TEST_PINNED_SET, the name given to
// -DVARNEX_KERNEL_SET), that set where the processor runs it.
kn::Set expected_choice(kn::Set widest) {
#if defined(VARNEX_TEST_PINNED_SET)
  for (kn::Set s : {kn::Set::kBaseline, kn::Set::kSse41, kn::Set::kAvx2, kn::Set::kAvx512, kn::Set::kBlas}) {
    if (std::strcmp(kn::set_name(s), VARNEX_TEST_PINNED_SET) == 0 && kn::processor_runs(s)) return s;
  }
#endif
  return widest;
}

TEST(Dispatch, TheChosenSetServesBothFamilies) {
  const kn::Set widest = read_processor();
  const kn::Set want = expected_choice(widest);
  // A run on a known processor model (qemu-x86_64 -cpu) names the set it
  // must get, so that a cpuid read that agrees with a wrong choice shows too.
  if (const char *expected = std::getenv("VARNEX_EXPECT_SET")) {
    EXPECT_STREQ(kn::set_name(widest), expected);
  }
  EXPECT_STREQ(kn::set_name(kn::widest_instruction_set()), kn::set_name(widest));
  EXPECT_STREQ(kn::set_name(kn::chosen_set()), kn::set_name(want));

  // Smoothing has no blas set: the widest serves.
  const sm::Kernels &smoothing = sm::kernels_for_length(1000000);
  EXPECT_STREQ(kn::set_name(smoothing.set), kn::set_name(want == kn::Set::kBlas ? widest : want));
  EXPECT_FALSE(smoothing.sequential_sum);

  const bd::Kernels &band = bd::kernels_for(kn::chosen_set());
#if defined(VARNEX_BAND_OWN_KERNELS)
  // The band family has no SSE4.1 set: the baseline serves.
  const kn::Set band_want = want == kn::Set::kSse41 ? kn::Set::kBaseline : want;
  EXPECT_STREQ(kn::set_name(band.set), kn::set_name(band_want));
#else
  EXPECT_STREQ(kn::set_name(band.set), "blas");
#endif
}

TEST(Dispatch, ShortSeriesTakeThePlainLoopsWhateverTheSet) {
  EXPECT_EQ(&sm::kernels_for_length(1), &sm::short_kernels());
  EXPECT_EQ(&sm::kernels_for_length(sm::kShortSeries), &sm::short_kernels());
  EXPECT_TRUE(sm::short_kernels().sequential_sum);
  EXPECT_NE(&sm::kernels_for_length(sm::kShortSeries + 1), &sm::short_kernels());
  // Below its hand-over length a table gives way to the one it names.
  const sm::Kernels &chosen = sm::kernels_for(varnex::kernels::chosen_set());
  if (chosen.hand_over_below > sm::kShortSeries + 1) {
    EXPECT_EQ(&sm::kernels_for_length(chosen.hand_over_below - 1), &chosen.hand_over());
    EXPECT_EQ(&sm::kernels_for_length(chosen.hand_over_below), &chosen);
  }
}

TEST(Dispatch, EachSetsTableIsItsOwn) {
  for (kn::Set s : {kn::Set::kBaseline, kn::Set::kSse41, kn::Set::kAvx2, kn::Set::kAvx512}) {
    SCOPED_TRACE(kn::set_name(s));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_STREQ(kn::set_name(sm::kernels_for(s).set), kn::set_name(s));
#else
    EXPECT_STREQ(kn::set_name(sm::kernels_for(s).set), "baseline");
#endif
  }
  EXPECT_STREQ(kn::set_name(bd::kernels_for(kn::Set::kBlas).set), "blas");
#if defined(VARNEX_BAND_OWN_KERNELS)
  EXPECT_STREQ(kn::set_name(bd::kernels_for(kn::Set::kAvx512).set), "avx512");
  EXPECT_STREQ(kn::set_name(bd::kernels_for(kn::Set::kAvx2).set), "avx2");
  EXPECT_STREQ(kn::set_name(bd::kernels_for(kn::Set::kSse41).set), "baseline");
#endif
}

// The sets this build has that this processor does not run: exactly those
// beyond what cpuid and XCR0 allow here, and then skipped, by name and with
// why, in the test output.
TEST(Dispatch, SetsThisProcessorDoesNotRun) {
  const auto skipped = varnex_test::skipped_sets();
  std::string names;
  for (const auto &s : skipped) names += (names.empty() ? "" : "; ") + s;
#if defined(__x86_64__) || defined(__i386__)
  const kn::Set widest = read_processor();
  for (kn::Set s : {kn::Set::kSse41, kn::Set::kAvx2, kn::Set::kAvx512}) {
    const bool listed = names.find(std::string(kn::set_name(s)) + ": ") != std::string::npos;
    EXPECT_EQ(listed, static_cast<int>(s) > static_cast<int>(widest)) << kn::set_name(s) << " in \"" << names << '"';
  }
#endif
  if (!skipped.empty()) GTEST_SKIP() << "not run here: " << names;
}

}  // namespace
