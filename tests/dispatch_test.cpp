// The instruction set each call runs is the widest that the processor and
// the operating system allow: the library's answer against one read here
// straight from cpuid and XCR0. Comparing results cannot see this (every
// path gives the same bits); a narrower choice only costs speed, a wider
// one an illegal instruction.
#include <gtest/gtest.h>

#include <cstdlib>

#include "band/own.hpp"
#include "smoothing/kernels.hpp"
#include "tests/support/isa_name.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace sm = varnex::smoothing;
using varnex_test::isa_name;

namespace {

struct Features {
  bool sse41 = false, avx2 = false;
};

Features read_processor() {
  Features f;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return f;
  f.sse41 = (ecx & bit_SSE4_1) != 0;
  bool ymm_saved = false;
  if ((ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0) {
    unsigned int lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    ymm_saved = (lo & 0x6U) == 0x6U;
  }
  f.avx2 = ymm_saved && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0;
#endif
  return f;
}

TEST(Dispatch, SmoothingRunsTheWidestAllowedKernels) {
  const Features f = read_processor();
  const sm::Isa want = f.avx2 ? sm::Isa::kAvx2 : f.sse41 ? sm::Isa::kSse41 : sm::Isa::kBaseline;
  // A run on a known processor model (qemu-x86_64 -cpu) names the set it
  // must get, so that a cpuid read that agrees with a wrong choice shows too.
  if (const char *expected = std::getenv("VARNEX_EXPECT_ISA")) {
    EXPECT_STREQ(isa_name(want), expected);
  }
  EXPECT_EQ(static_cast<int>(sm::widest_isa()), static_cast<int>(want));
  EXPECT_EQ(&sm::widest_kernels(), &sm::kernels_for(want));
  EXPECT_EQ(static_cast<int>(sm::widest_kernels().isa), static_cast<int>(want));
  // Series up to kShortSeries values take the plain loops, longer ones the widest set.
  EXPECT_EQ(&sm::kernels_for_length(1), &sm::short_kernels());
  EXPECT_EQ(&sm::kernels_for_length(sm::kShortSeries), &sm::short_kernels());
  EXPECT_EQ(&sm::kernels_for_length(sm::kShortSeries + 1), &sm::kernels_for(want));
}

TEST(Dispatch, BandRunsAvx2ExactlyWhereAllowed) {
#if defined(__x86_64__)
  EXPECT_EQ(varnex::band::avx2_active(), read_processor().avx2);
#else
  EXPECT_FALSE(varnex::band::avx2_active());
#endif
}

}  // namespace
