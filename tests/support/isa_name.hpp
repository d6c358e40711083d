// The smoothing kernels' instruction sets by the names the tests print and
// VARNEX_EXPECT_ISA takes.
#ifndef VARNEX_TESTS_ISA_NAME_HPP
#define VARNEX_TESTS_ISA_NAME_HPP

#include "smoothing/kernels.hpp"

namespace varnex_test {

inline const char *isa_name(varnex::smoothing::Isa isa) {
  switch (isa) {
    case varnex::smoothing::Isa::kBaseline: return "baseline";
    case varnex::smoothing::Isa::kSse41: return "sse4.1";
    case varnex::smoothing::Isa::kAvx2: return "avx2";
    case varnex::smoothing::Isa::kShort: return "short series";
  }
  return "?";
}

}  // namespace varnex_test

#endif
