// A 16-bit index for the band steps, which are written over their index
// type: every result outside -32768 .. 32767 ends the program, naming the
// operation. With it the borders that int meets only at N or ML + MU next
// to INT_MAX (calls of 8-16 GiB) are met at 32767, in any build.
#ifndef VARNEX_TESTS_INDEX16_HPP
#define VARNEX_TESTS_INDEX16_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace varnex_test {

class Index16 {
 public:
  constexpr Index16() = default;
  constexpr Index16(int v) : v_(static_cast<std::int16_t>(checked(v, "conversion"))) {}  // NOLINT: implicit
  constexpr operator long long() const { return v_; }      // NOLINT: subscripts and casts

  friend constexpr Index16 operator+(Index16 a, Index16 b) { return from(a.v_ + b.v_, "+"); }
  friend constexpr Index16 operator+(Index16 a, int b) { return from(a.v_ + b, "+"); }
  friend constexpr Index16 operator+(int a, Index16 b) { return from(a + b.v_, "+"); }
  friend constexpr Index16 operator-(Index16 a, Index16 b) { return from(a.v_ - b.v_, "-"); }
  friend constexpr Index16 operator-(Index16 a, int b) { return from(a.v_ - b, "-"); }
  friend constexpr Index16 operator-(int a, Index16 b) { return from(a - b.v_, "-"); }
  Index16 &operator+=(int b) { return *this = *this + b; }
  Index16 &operator-=(int b) { return *this = *this - b; }
  Index16 &operator++() { return *this = *this + 1; }
  Index16 &operator--() { return *this = *this - 1; }

#define VARNEX_INDEX16_COMPARE(op)                                                      \
  friend constexpr bool operator op(Index16 a, Index16 b) { return a.v_ op b.v_; }     \
  friend constexpr bool operator op(Index16 a, int b) { return a.v_ op b; }            \
  friend constexpr bool operator op(int a, Index16 b) { return a op b.v_; }
  VARNEX_INDEX16_COMPARE(==)
  VARNEX_INDEX16_COMPARE(!=)
  VARNEX_INDEX16_COMPARE(<)
  VARNEX_INDEX16_COMPARE(<=)
  VARNEX_INDEX16_COMPARE(>)
  VARNEX_INDEX16_COMPARE(>=)
#undef VARNEX_INDEX16_COMPARE

 private:
  static constexpr Index16 from(long long v, const char *op) { return Index16(checked(v, op)); }
  static constexpr int checked(long long v, const char *op) {
    if (v < INT16_MIN || v > INT16_MAX) {
      std::fprintf(stderr, "16-bit index overflow: %s gives %lld\n", op, v);
      std::abort();
    }
    return static_cast<int>(v);
  }
  std::int16_t v_ = 0;
};

}  // namespace varnex_test

#endif
