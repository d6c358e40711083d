// Band family: input = N, ML, MU, extra rows of LDA, JOB, value mode, then
// the whole of ABD (every slot, fill-in rows and slots outside A included)
// and B. In value mode 0 every entry is an 8-byte bit pattern; otherwise one
// byte picks a small integer, a signed zero, an infinity or a NaN, which
// brings ties, zero pivots and skipped updates. dgbfa_ and dgbsl_ go through
// guard pages with read-only scalars (and read-only factors for the solve);
// IPVT and INFO must match the reference exactly, ABD and B bit for bit but
// for the sign and payload of a NaN made from two NaN operands (on x86-64 the
// library's own loops order an operation's operands as the compiler chooses,
// the embedded BLAS as its compiler chose).
#include <cstdint>
#include <limits>
#include <vector>

#include "band/kernels.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/reference/reference.hpp"
#include "tests/sets/sets.hpp"
#include "tests/support/guarded.hpp"
#include "varnex.h"

namespace {

using varnex_test::Guard;
using varnex_test::GuardedArray;
using varnex_test::ReadOnly;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

double value(varnex_fuzz::Input &in, bool raw) {
  if (raw) return in.bits<double>();
  const int pick = in.byte() % 16;
  switch (pick) {
    case 9: return -0.0;
    case 10: return std::numeric_limits<double>::infinity();
    case 11: return -std::numeric_limits<double>::infinity();
    case 12: return std::numeric_limits<double>::quiet_NaN();
    case 13: return 0.5;
    case 14: return 1e300;
    case 15: return 1e-300;
    default: return pick - 4;  // -4..4, zeros the most common
  }
}

bool same_bits(const double *a, const double *b, std::size_t n, bool any_nan) {
  for (std::size_t i = 0; i < n; ++i) {
    if (__builtin_memcmp(a + i, b + i, sizeof(double)) == 0) continue;
    if (any_nan && a[i] != a[i] && b[i] != b[i]) continue;
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  varnex_fuzz::Input in(data, size);
  const int n = static_cast<int>(in.byte() % 40) - 2;
  int ml = in.byte() % 10, mu = in.byte() % 10;
  const std::uint8_t shape = in.byte();
  int lda = 2 * ml + mu + 1 + shape % 3;
  // The top of the byte's range: storage that cannot hold the band, which
  // both routines must refuse without touching anything else.
  if (shape >= 240) {
    switch (shape % 4) {
      case 0: lda = 2 * ml + mu; break;
      case 1: ml = -1 - ml; break;
      case 2: mu = -1 - mu; break;
      default: lda = -lda; break;
    }
  }
  const int job = static_cast<int>(in.byte() % 3) - 1;
  const bool raw = (in.byte() & 1) == 0;
  const auto cols = static_cast<std::size_t>(n > 0 ? n : 0);
  std::vector<double> abd(static_cast<std::size_t>(lda > 0 ? lda : 1) * cols), b(cols);
  for (auto &v : abd) v = value(in, raw);
  for (auto &v : b) v = value(in, raw);

  std::vector<double> want_abd = abd, want_b = b;
  std::vector<int> want_ipvt(cols, -7);
  int want_info = -9;
  varnex_reference::dgbfa(want_abd.data(), &lda, &n, &ml, &mu, want_ipvt.data(), &want_info);
  varnex_reference::dgbsl(want_abd.data(), &lda, &n, &ml, &mu, want_ipvt.data(), want_b.data(), &job);

  // The exported pair, then every set's table this processor runs, the
  // guard page on alternate sides.
  const std::vector<varnex_test::BandSet> sets = varnex_test::band_sets();
  for (std::size_t path = 0; path <= sets.size(); ++path) {
    const varnex::band::Kernels *k = path > 0 ? sets[path - 1].table : nullptr;
    const Guard guard = path % 2 == 0 ? Guard::After : Guard::Before;
    GuardedArray<double> gabd(abd, guard), gb(b, guard);
    GuardedArray<int> gipvt(n, guard);
    gipvt.fill(-7);
    const ReadOnly<int> rlda(lda), rn(n), rml(ml), rmu(mu), rjob(job);
    int info = -9;
    if (k != nullptr) {
      varnex::band::factor_call(*k, gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), &info);
    } else {
      dgbfa_(gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), &info);
    }
    check(info == want_info);
    check(same_bits(gabd.data(), want_abd.data(), abd.size(), true));
    check(cols == 0 || __builtin_memcmp(gipvt.data(), want_ipvt.data(), cols * sizeof(int)) == 0);
    gabd.protect_read_only();
    gipvt.protect_read_only();
    if (k != nullptr) {
      varnex::band::solve_call(*k, gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), gb.data(),
                               rjob.get());
    } else {
      dgbsl_(gabd.data(), rlda.get(), rn.get(), rml.get(), rmu.get(), gipvt.data(), gb.data(), rjob.get());
    }
    check(same_bits(gb.data(), want_b.data(), cols, true));
  }
  return 0;
}
