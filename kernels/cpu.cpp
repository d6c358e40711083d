/*
 * Turns a kernel set into its name and a run-time feature test, and picks the set to run by trying
 * those tests from the widest down, keeping no state of its own between calls.
 */
#include "kernels/set.hpp"

namespace varnex::kernels {

const char *set_name(Set set) noexcept {
  switch (set) {
    case Set::kBaseline: return "baseline";
    case Set::kSse41: return "sse4.1";
    case Set::kAvx2: return "avx2";
    case Set::kAvx512: return "avx512";
    case Set::kWide64: return "wide64";
    case Set::kBlas: return "blas";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new one is unhandled.
  return "?";
}

bool processor_runs(Set set) noexcept {
  switch (set) {
#if defined(__x86_64__) || defined(__i386__)
    case Set::kSse41: return __builtin_cpu_supports("sse4.1") != 0;
    case Set::kAvx2: return __builtin_cpu_supports("avx2") != 0;
    // libgcc counts an AVX-512 feature only where XCR0 shows the ZMM and
    // opmask state saved.
    case Set::kAvx512:
      // All four must hold: with avx512f but no avx512vl, the choice drops to AVX2 or below.
      return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
             __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
    case Set::kSse41:
    case Set::kAvx2:
    case Set::kAvx512: return false;
#endif
    case Set::kBaseline:
    case Set::kWide64:
    case Set::kBlas: return true;
  }
  return false;
}

Set widest_instruction_set() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  // Widest first, because a processor with AVX-512 passes the narrower tests too.
  if (processor_runs(Set::kAvx512)) return Set::kAvx512;
  if (processor_runs(Set::kAvx2)) return Set::kAvx2;
  if (processor_runs(Set::kSse41)) return Set::kSse41;
#endif
  return Set::kBaseline;
}

Set chosen_set() noexcept {
#if defined(VARNEX_PINNED_SET)
  // The macro must expand to a bare enumerator such as kAvx2; anything else fails to compile.
  constexpr Set pinned = Set::VARNEX_PINNED_SET;
  if (processor_runs(pinned)) return pinned;
#endif
  return widest_instruction_set();
}

}  // namespace varnex::kernels
