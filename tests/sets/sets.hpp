// Every kernel set of each family that this build has, with whether this
// processor runs it (and why not), and the set that the call helpers of
// tests/support are pinned to by VARNEX_TEST_SET.
#ifndef VARNEX_TESTS_SETS_SETS_HPP
#define VARNEX_TESTS_SETS_SETS_HPP

#include <string>
#include <vector>

#include "band/kernels.hpp"
#include "kernels/set.hpp"
#include "smoothing/kernels.hpp"

namespace varnex_test {

struct SmoothingSet {
  const char *name;
  const varnex::smoothing::Kernels *table;
};
struct BandSet {
  const char *name;
  const varnex::band::Kernels *table;
};

// Why this processor does not run the set, or "" where it does.
std::string missing_for(varnex::kernels::Set set);

// The tables this processor runs: for smoothing the short-series loops and
// every instruction set, the 64-byte test set included; for band every
// set, the blas one included.
std::vector<SmoothingSet> smoothing_sets();
std::vector<BandSet> band_sets();
// The sets this build has that this processor does not run, by name, with why.
std::vector<std::string> skipped_sets();

// The set named by VARNEX_TEST_SET, or null (the exported routines).
const varnex::smoothing::Kernels *pinned_smoothing();
const varnex::band::Kernels *pinned_band();

}  // namespace varnex_test

#endif
