// The C++ face: the same bits as the C routines, and every error message.
#include <gtest/gtest.h>

#include <climits>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bits.hpp"
#include "varnex.hpp"

using namespace varnex_test;

namespace {

TEST(CppFace, ResultsAreTheCRoutines) {
  EXPECT_EQ(bits(varnex::amed3(-0.0f, 0.0f, 5)), 0x80000000u);

  const std::vector<float> s = {4, 1, 3, 8, 2, 2, 9, 5};
  std::vector<float> x = s;
  varnex::smooth(x, 2);
  EXPECT_TRUE(SameBits(x, std::vector<float>{3, 3.0380859375f, 3.14599609375f, 3.3876953125f, 3.77490234375f,
                                            4.23193359375f, 4.65087890625f, 5}));
  x = {5, 1, 2, 3, 10};
  varnex::med3r(x);
  EXPECT_TRUE(SameBits(x, std::vector<float>{2, 2, 2, 3, 5}));
  x = {1, 2, 3, 7, 7, 3, 2, 1};
  std::array<int, 7> iflag{};
  std::array<float, 7> d{};
  varnex::Workspace ws;
  varnex::split(x, iflag, d, ws);
  EXPECT_TRUE(SameBits(x, std::vector<float>{1, 2, 3, 5, 5, 3, 2, 1}));
  EXPECT_EQ(iflag[3], 1);
  EXPECT_EQ(d[2], 4.0f);
  x = {0, 0, 4, 0, 0};
  varnex::hann(x);
  EXPECT_TRUE(SameBits(x, std::vector<float>{0, 1, 2, 1, 0}));
  std::vector<float> empty;
  varnex::split(empty);
  varnex::hann(empty);

  // One workspace for series of several lengths.
  for (std::size_t n : {3u, 100u, 7u, 5000u}) {
    std::vector<float> a(n), b(n), w(n), dd(n);
    std::vector<int> f(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<float>((i * 7919) % 13);
    varnex::smooth(a, 1, ws);
    const int count = static_cast<int>(n), one = 1;
    smooth_(&count, b.data(), &one, w.data(), f.data(), dd.data());
    EXPECT_TRUE(SameBits(a, b));
  }
}

TEST(CppFace, BandMatrixFactorsOnceAndSolvesMany) {
  // The 4 x 4 example: rows (1, 2, 0, 0), (4, 1, 1, 0), (0, 2, 3, 1), (0, 0, 1, 2).
  varnex::BandMatrix a(4, 1, 1);
  const double dense[4][4] = {{1, 2, 0, 0}, {4, 1, 1, 0}, {0, 2, 3, 1}, {0, 0, 1, 2}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (dense[i][j] != 0) a(i, j) = dense[i][j];
  EXPECT_EQ(a.leading_dimension(), 4);
  const varnex::BandLU lu = a.factor();
  EXPECT_EQ(lu.zero_pivot(), 0);
  const auto x = lu.solve({1, 2, 3, 4});
  const auto xt = lu.solve({1, 2, 3, 4}, true);
  const double want[4] = {5.0 / 13, 4.0 / 13, 2.0 / 13, 25.0 / 13}, want_t[4] = {23.0 / 39, 4.0 / 39, 14.0 / 39, 71.0 / 39};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], want[i], 1e-15);
    EXPECT_NEAR(xt[i], want_t[i], 1e-15);
  }
  EXPECT_EQ(a(1, 0), 4.0);  // the matrix itself is untouched by factor()
}

void expect_message(const std::function<void()> &call, const std::string &message) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const std::exception &e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(CppFace, ErrorMessages) {
  std::vector<float> two = {1, 2};
  expect_message([&] { varnex::med3r(two); }, "varnex::med3r: needs at least 3 values, got 2");
  expect_message([&] { varnex::smooth(two, 1); }, "varnex::smooth: needs at least 3 values, got 2");
  std::vector<float> four = {1, 2, 3, 4};
  std::vector<int> flags(2);
  std::vector<float> d(3);
  varnex::Workspace ws;
  expect_message([&] { varnex::split(four, flags, d, ws); }, "varnex::split: IFLAG has 2 elements, the series needs 3");
  flags.resize(3);
  d.resize(4);
  expect_message([&] { varnex::split(four, flags, d, ws); }, "varnex::split: D has 4 elements, the series needs 3");

  expect_message([] { varnex::BandMatrix(0, 1, 1); }, "varnex::BandMatrix: order must be at least 1, got 0");
  // What dgbfa_ refuses, refused before any call and in its order: ML, MU, LDA.
  expect_message([] { varnex::BandMatrix(3, -1, 1); }, "varnex::BandMatrix: ML must not be negative, got -1");
  expect_message([] { varnex::BandMatrix(3, -1, -1); }, "varnex::BandMatrix: ML must not be negative, got -1");
  expect_message([] { varnex::BandMatrix(3, 1, -2); }, "varnex::BandMatrix: MU must not be negative, got -2");
  expect_message([] { varnex::BandMatrix(3, 1 << 30, 0); },
                 "varnex::BandMatrix: LDA = 2*ML + MU + 1 = 2147483649 does not fit an INTEGER");
  // The largest representable LDA, and an order that makes LDA * N too many doubles.
  expect_message([] { varnex::BandMatrix(INT_MAX, (INT_MAX - 1) / 2, 0); },
                 "varnex::BandMatrix: band storage of 2147483647 x 2147483647 doubles is larger than a std::vector "
                 "can hold");
  expect_message([] { varnex::BandMatrix(3, INT_MAX, INT_MAX); },
                 "varnex::BandMatrix: LDA = 2*ML + MU + 1 = 6442450942 does not fit an INTEGER");
  varnex::BandMatrix a(3, 1, 0);
  expect_message([&] { a(0, 1) = 1; }, "varnex::BandMatrix: element (0, 1) is outside the band (ML 1, MU 0)");
  expect_message([&] { a(3, 0) = 1; }, "varnex::BandMatrix: element (3, 0) is outside a matrix of order 3");
  a(0, 0) = 1;
  a(1, 0) = 1;
  a(2, 2) = 1;  // a(1, 1) stays zero: U(2, 2) = 0
  const auto lu = a.factor();
  EXPECT_EQ(lu.zero_pivot(), 2);
  expect_message([&] { (void)lu.solve({1, 2, 3}); },
                 "varnex::BandLU::solve: U(2, 2) is zero; the system has no unique solution");
  varnex::BandMatrix b(2, 0, 0);
  b(0, 0) = b(1, 1) = 2;
  expect_message([&] { (void)b.factor().solve({1, 2, 3}); },
                 "varnex::BandLU::solve: right-hand side has 3 elements, the matrix is of order 2");
}

}  // namespace
