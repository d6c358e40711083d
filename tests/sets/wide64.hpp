// The test-only 64-byte set (kernels::Set::kWide64).
#ifndef VARNEX_TESTS_SETS_WIDE64_HPP
#define VARNEX_TESTS_SETS_WIDE64_HPP

#include "band/kernels.hpp"
#include "smoothing/kernels.hpp"

namespace varnex::smoothing::wide64 {
// Each accessor returns a reference to one static constexpr table, so it stays valid for the whole
// program.
const Kernels &table() noexcept;
}
#if defined(VARNEX_BAND_OWN_KERNELS)
namespace varnex::band::wide64 {
const Kernels &table() noexcept;
}
#endif

#endif
