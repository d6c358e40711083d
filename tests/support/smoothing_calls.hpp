// Calls of the smoothing routines through the exported symbols, with every
// array at its exact size against a guard page, the scalars in read-only
// pages, and the work and out arrays pre-filled with one chosen pattern.
#ifndef VARNEX_TESTS_SMOOTHING_CALLS_HPP
#define VARNEX_TESTS_SMOOTHING_CALLS_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/bits.hpp"
#include "tests/support/guarded.hpp"
#include "varnex.h"

#if defined(VARNEX_TEST_PINNED_SETS)
#include "smoothing/routines.hpp"
#include "tests/sets/sets.hpp"
#endif

namespace varnex_test {

// The exported routines, or in a program run with VARNEX_TEST_SET the
// pinned set's routines at every N, short series included (the exported
// routines give those the plain loops), each argument read as they read it.
inline void run_med3r(const int *n, float *x, const int *maxit, float *w) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_smoothing()) {
    if (*n > 0) varnex::smoothing::med3r(*k, static_cast<std::size_t>(*n), x, *maxit, w);
    return;
  }
#endif
  med3r_(n, x, maxit, w);
}
inline void run_split(const int *n, float *x, float *y, int *iflag, float *d) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_smoothing()) {
    if (*n > 0) varnex::smoothing::split(*k, static_cast<std::size_t>(*n), x, y, iflag, d);
    return;
  }
#endif
  split_(n, x, y, iflag, d);
}
inline void run_hann(const int *n, float *x, float *w) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_smoothing()) {
    if (*n > 0) varnex::smoothing::hann(*k, static_cast<std::size_t>(*n), x, w);
    return;
  }
#endif
  hann_(n, x, w);
}
inline void run_smooth(const int *n, float *x, const int *niter, float *w, int *iflag, float *d) {
#if defined(VARNEX_TEST_PINNED_SETS)
  if (const auto *k = pinned_smoothing()) {
    if (*n > 0) varnex::smoothing::smooth(*k, static_cast<std::size_t>(*n), x, *niter, w, iflag, d);
    return;
  }
#endif
  smooth_(n, x, niter, w, iflag, d);
}

// What the work and out arrays hold on entry: the results must not depend on it.
struct Prefill {
  const char *name;
  std::uint32_t float_bits;
  int integer;
};
inline const Prefill kPrefills[] = {
    {"zero", 0x00000000, 0},
    {"nan", 0x7FA5A5A5, 7},        // a signalling NaN with a payload
    {"garbage", 0xDEADBEEF, -559038737},
};

// Runs body for every guard placement and prefill, naming them in failures.
inline void for_each_setting(const std::function<void(Guard, const Prefill &)> &body) {
  for (Guard guard : {Guard::After, Guard::Before}) {
    for (const Prefill &fill : kPrefills) {
      SCOPED_TRACE(std::string("guard ") + (guard == Guard::After ? "after" : "before") + ", prefill " +
                   fill.name);
      body(guard, fill);
    }
  }
}


struct Med3rOut {
  std::vector<float> x, w;
};
inline Med3rOut call_med3r(int n, const std::vector<float> &x, int maxit, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard);
  gw.fill(f32(fill.float_bits));
  const ReadOnly<int> rn(n), rmaxit(maxit);
  run_med3r(rn.get(), gx.data(), rmaxit.get(), gw.data());
  return {gx.values(), gw.values()};
}
inline Med3rOut call_med3r(const std::vector<float> &x, int maxit, Guard guard, const Prefill &fill) {
  return call_med3r(static_cast<int>(x.size()), x, maxit, guard, fill);
}

struct SplitOut {
  std::vector<float> x, y;
  std::vector<int> iflag;
  std::vector<float> d;
};
inline SplitOut call_split(int n, const std::vector<float> &x, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gy(n, guard), gd(n - 1, guard);
  GuardedArray<int> gflag(n - 1, guard);
  gy.fill(f32(fill.float_bits));
  gd.fill(f32(fill.float_bits));
  gflag.fill(fill.integer);
  const ReadOnly<int> rn(n);
  run_split(rn.get(), gx.data(), gy.data(), gflag.data(), gd.data());
  return {gx.values(), gy.values(), gflag.values(), gd.values()};
}
inline SplitOut call_split(const std::vector<float> &x, Guard guard, const Prefill &fill) {
  return call_split(static_cast<int>(x.size()), x, guard, fill);
}

struct HannOut {
  std::vector<float> x, w;
};
inline HannOut call_hann(int n, const std::vector<float> &x, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard);
  gw.fill(f32(fill.float_bits));
  const ReadOnly<int> rn(n);
  run_hann(rn.get(), gx.data(), gw.data());
  return {gx.values(), gw.values()};
}
inline HannOut call_hann(const std::vector<float> &x, Guard guard, const Prefill &fill) {
  return call_hann(static_cast<int>(x.size()), x, guard, fill);
}

struct SmoothOut {
  std::vector<float> x, w;
  std::vector<int> iflag;
  std::vector<float> d;
};
inline SmoothOut call_smooth(int n, const std::vector<float> &x, int niter, Guard guard, const Prefill &fill) {
  GuardedArray<float> gx(x, guard), gw(n, guard), gd(n - 1, guard);
  GuardedArray<int> gflag(n - 1, guard);
  gw.fill(f32(fill.float_bits));
  gd.fill(f32(fill.float_bits));
  gflag.fill(fill.integer);
  const ReadOnly<int> rn(n), rniter(niter);
  run_smooth(rn.get(), gx.data(), rniter.get(), gw.data(), gflag.data(), gd.data());
  return {gx.values(), gw.values(), gflag.values(), gd.values()};
}
inline SmoothOut call_smooth(const std::vector<float> &x, int niter, Guard guard, const Prefill &fill) {
  return call_smooth(static_cast<int>(x.size()), x, niter, guard, fill);
}

}  // namespace varnex_test

#endif
