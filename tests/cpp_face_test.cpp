// The C++ face: the same bits as the C routines, and every error message.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bits.hpp"
#include "varnex.hpp"

using namespace varnex_test;

namespace {

// Fixed inputs with known results, compared bit for bit. The two zeros in the first check are
// equal under ==, so only the pattern shows that the median keeps the sign of -0.
TEST(CppFace, ResultsAreTheCRoutines) {
  EXPECT_EQ(bits(varnex::amed3(-0.0f, 0.0f, 5)), 0x80000000u);

  const std::vector<float> s = {4, 1, 3, 8, 2, 2, 9, 5};
  std::vector<float> x = s;
  varnex::smooth(x, 2);
  // The expected values are whole multiples of powers of two, so the decimal literals are exact
  // and a bitwise comparison is fair.
  EXPECT_TRUE(SameBits(x, std::vector<float>{3, 3.0380859375f, 3.14599609375f, 3.3876953125f, 3.77490234375f,
                                            4.23193359375f, 4.65087890625f, 5}));
  x = {5, 1, 2, 3, 10};
  varnex::med3r(x);
  EXPECT_TRUE(SameBits(x, std::vector<float>{2, 2, 2, 3, 5}));
  x = {1, 2, 3, 7, 7, 3, 2, 1};
  // Flags and differences belong to the gaps between neighbouring values, so a series of 8 needs 7
  // of each.
  std::array<int, 7> iflag{};
  std::array<float, 7> d{};
  varnex::Workspace ws;
  varnex::split(x, iflag, d, ws);
  EXPECT_TRUE(SameBits(x, std::vector<float>{1, 2, 3, 5, 5, 3, 2, 1}));
  // Gap 3 lies between the two sevens, the flat peak that split brings down to 5.
  EXPECT_EQ(iflag[3], 1);
  // The step from 3 to 7 in the input, not the step of 2 that is left after the peak has been
  // lowered.
  EXPECT_EQ(d[2], 4.0f);
  x = {0, 0, 4, 0, 0};
  varnex::hann(x);
  // The weights are 1/4, 1/2 and 1/4: the single 4 leaves 2 in its own place and 1 on each side.
  // The end values stay as they are.
  EXPECT_TRUE(SameBits(x, std::vector<float>{0, 1, 2, 1, 0}));
  std::vector<float> empty;
  // An empty series is accepted. There is nothing to compare, so the check is that neither call
  // throws.
  varnex::split(empty);
  varnex::hann(empty);

  // One workspace for series of several lengths.
  for (std::size_t n : {3u, 100u, 7u, 5000u}) {
    std::vector<float> a(n), b(n), w(n), dd(n);
    std::vector<int> f(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<float>((i * 7919) % 13);
    varnex::smooth(a, 1, ws);
    // The C routines take the count and the number of iterations by address, so both need named
    // variables.
    const int count = static_cast<int>(n), one = 1;
    smooth_(&count, b.data(), &one, w.data(), f.data(), dd.data());
    EXPECT_TRUE(SameBits(a, b));
  }
}

// Every smoother, in place and copying (from float and from double), against
// the C routine on the same values, at the lengths where the routines
// change behaviour; the copies leave their input alone.
TEST(CppFace, EveryFormIsTheCRoutineAtEveryLength) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uniform(-50, 50);
  // One smoother in four forms. The tests below treat c_call as the reference; each c_call brings
  // its own work arrays, so nothing from the C++ face takes part in it.
  struct Form {
    const char *name;
    std::function<void(std::vector<float> &)> c_call;
    std::function<void(std::span<float>)> in_place;
    std::function<std::vector<float>(std::span<const float>)> copy_float;
    std::function<std::vector<float>(std::span<const double>)> copy_double;
  };
  // Shared by some of the forms while others manage without one, so both kinds of overload run.
  // The lambdas hold it by reference, so it has to be declared before them and outlive them.
  varnex::Workspace ws;
  const std::vector<Form> forms = {
      {"med3r", [](std::vector<float> &x) {
         // The limit of 3 is repeated in the C++ forms below. The entries of one smoother must
         // agree on such arguments, or the comparison means nothing.
         const int n = static_cast<int>(x.size()), maxit = 3;
         std::vector<float> w(x.size());
         med3r_(&n, x.data(), &maxit, w.data());
       },
       [](std::span<float> x) { varnex::med3r(x, 3); },
       [](std::span<const float> x) { return varnex::med3r_copy(x, 3); },
       [&ws](std::span<const double> x) { return varnex::med3r_copy(x, 3, ws); }},
      {"split", [](std::vector<float> &x) {
         const int n = static_cast<int>(x.size());
         std::vector<float> y(x.size()), d(x.size());
         std::vector<int> f(x.size());
         split_(&n, x.data(), y.data(), f.data(), d.data());
       },
       [&ws](std::span<float> x) { varnex::split(x, ws); },
       [](std::span<const float> x) { return varnex::split_copy(x); },
       [](std::span<const double> x) { return varnex::split_copy(x); }},
      {"hann", [](std::vector<float> &x) {
         const int n = static_cast<int>(x.size());
         std::vector<float> w(x.size());
         hann_(&n, x.data(), w.data());
       },
       [](std::span<float> x) { varnex::hann(x); },
       [&ws](std::span<const float> x) { return varnex::hann_copy(x, ws); },
       [](std::span<const double> x) { return varnex::hann_copy(x); }},
      {"smooth", [](std::vector<float> &x) {
         // Two iterations, the same count as in the three C++ forms of this entry.
         const int n = static_cast<int>(x.size()), niter = 2;
         std::vector<float> w(x.size()), d(x.size());
         std::vector<int> f(x.size());
         smooth_(&n, x.data(), &niter, w.data(), f.data(), d.data());
       },
       [](std::span<float> x) { varnex::smooth(x, 2); },
       [](std::span<const float> x) { return varnex::smooth_copy(x, 2); },
       [&ws](std::span<const double> x) { return varnex::smooth_copy(x, 2, ws); }},
  };
  // 0, 1 and 2 are too short to be smoothed, 3 is the first length with an inner value, and the
  // larger ones cover the normal path.
  for (std::size_t n : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 64u, 1000u}) {
    std::vector<double> values(n);
    for (auto &v : values) v = uniform(rng);  // most not floats: the copy rounds them
    std::vector<float> series(n);
    // Rounding here by hand gives the series the C routine sees, so a copying form that takes
    // doubles must round each value in just this way to match.
    for (std::size_t i = 0; i < n; ++i) series[i] = static_cast<float>(values[i]);
    for (const Form &form : forms) {
      SCOPED_TRACE(std::string(form.name) + ", N = " + std::to_string(n));
      std::vector<float> want = series;
      // The reference comes first and each C++ form then starts from fresh values, so an earlier
      // form cannot hide the error of a later one.
      form.c_call(want);
      if (n < 3) {
        EXPECT_TRUE(SameBits(want, series));  // short series come back as they were
      }
      std::vector<float> in_place = series;
      form.in_place(in_place);
      EXPECT_TRUE(SameBits(in_place, want));
      const std::vector<float> input = series;
      EXPECT_TRUE(SameBits(form.copy_float(input), want));
      // The results could match even if the input had been overwritten, so the input is compared
      // with the series again.
      EXPECT_TRUE(SameBits(input, series));
      const std::vector<double> input_double = values;
      EXPECT_TRUE(SameBits(form.copy_double(input_double), want));
      EXPECT_TRUE(SameBits(input_double, values));
    }
  }
}

// The 4 below the leading 1 is the larger pivot candidate in the first column, so the
// factorization has to exchange rows and both solves must apply that exchange.
TEST(CppFace, BandMatrixFactorsOnceAndSolvesMany) {
  // The 4 x 4 example: rows (1, 2, 0, 0), (4, 1, 1, 0), (0, 2, 3, 1), (0, 0, 1, 2).
  varnex::BandMatrix a(4, 1, 1);
  const double dense[4][4] = {{1, 2, 0, 0}, {4, 1, 1, 0}, {0, 2, 3, 1}, {0, 0, 1, 2}};
  // Only the nonzero elements are assigned, because writing outside the band throws, even when the
  // value is zero. With ML = MU = 1 the band holds exactly the ten nonzeros of this matrix.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (dense[i][j] != 0) a(i, j) = dense[i][j];
  // 2*ML + MU + 1 = 4. The second ML rows are room for the elements that row exchanges push above
  // the band.
  EXPECT_EQ(a.leading_dimension(), 4);
  const varnex::BandLU lu = a.factor();
  // Zero means that no pivot was zero; otherwise the position is counted from 1, as in the C
  // routine.
  EXPECT_EQ(lu.zero_pivot(), 0);
  const auto x = lu.solve({1, 2, 3, 4});
  const auto xt = lu.solve({1, 2, 3, 4}, varnex::Transpose::yes);
  // Row 2 as a check: 4 * 5/13 + 4/13 + 2/13 = 26/13 = 2. For the transposed system the first
  // equation is 23/39 + 4 * 4/39 = 1.
  const double want[4] = {5.0 / 13, 4.0 / 13, 2.0 / 13, 25.0 / 13}, want_t[4] = {23.0 / 39, 4.0 / 39, 14.0 / 39, 71.0 / 39};
  for (std::size_t i = 0; i < 4; ++i) {
    // Thirteenths have no exact double, so these are compared within a tolerance and not by bits.
    EXPECT_NEAR(x[i], want[i], 1e-15);
    EXPECT_NEAR(xt[i], want_t[i], 1e-15);
  }
  EXPECT_EQ(a(1, 0), 4.0);  // the matrix itself is untouched by factor()
}

// Every solve form gives dgbsl_'s bits on the same factors: in place, copying,
// both systems, a block of several right-hand sides column by column, and
// the bool form of earlier releases.
TEST(CppFace, SolveFormsAreDgbsl) {
  // ML and MU differ, so code that mixed up the two would use the wrong rows and fail here.
  constexpr int kN = 9, kMl = 2, kMu = 1;
  varnex::BandMatrix a(kN, kMl, kMu);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uniform(-1, 1);
  // Runs over the band column by column; the clamps keep i inside the matrix where the band is cut
  // off at the corners.
  for (int j = 0; j < kN; ++j)
    for (int i = std::max(0, j - kMu); i <= std::min(kN - 1, j + kMl); ++i) a(i, j) = uniform(rng);
  const varnex::BandLU lu = a.factor();
  ASSERT_EQ(lu.zero_pivot(), 0);
  // factor() leaves the matrix as it was, so this copy still holds the unfactored band and dgbfa_
  // can factor it independently. The same input to both sides is what makes equal bits a fair
  // demand.
  std::vector<double> abd = a.storage();
  std::vector<int> ipvt(kN);
  // info starts at -1, so the 0 checked below can only have come from dgbfa_.
  int lda = a.leading_dimension(), n = kN, ml = kMl, mu = kMu, info = -1;
  dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
  ASSERT_EQ(info, 0);
  // b is taken by value because dgbsl_ overwrites it with the solution; b0 and block stay intact
  // for the forms that follow.
  const auto c_solve = [&](std::vector<double> b, int job) {
    dgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), b.data(), &job);
    return b;
  };
  constexpr std::size_t kColumns = 3;
  // The right-hand sides lie one after another, each of kN values: column c covers c * 9 up to (c
  // + 1) * 9.
  std::vector<double> block(kN * kColumns);
  for (auto &v : block) v = uniform(rng);
  const std::vector<double> b0(block.begin(), block.begin() + kN);
  for (const auto t : {varnex::Transpose::no, varnex::Transpose::yes}) {
    // JOB 0 solves with the matrix itself and any other value with its transpose.
    const int job = t == varnex::Transpose::yes ? 1 : 0;
    SCOPED_TRACE("JOB " + std::to_string(job));
    const std::vector<double> want = c_solve(b0, job);
    EXPECT_TRUE(SameBits(lu.solve(b0, t), want));
    std::vector<double> x = b0;
    lu.solve_in_place(x, t);
    EXPECT_TRUE(SameBits(x, want));
    // Built from single solves, so a block solve must give exactly what its columns give one at a
    // time.
    std::vector<double> want_block;
    for (std::size_t c = 0; c < kColumns; ++c) {
      const auto column = c_solve(std::vector<double>(block.begin() + static_cast<std::ptrdiff_t>(c * kN),
                                                      block.begin() + static_cast<std::ptrdiff_t>((c + 1) * kN)),
                                  job);
      want_block.insert(want_block.end(), column.begin(), column.end());
    }
    EXPECT_TRUE(SameBits(lu.solve_block(block, kColumns, t), want_block));
    std::vector<double> in_place = block;
    lu.solve_block_in_place(in_place, kColumns, t);
    EXPECT_TRUE(SameBits(in_place, want_block));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_TRUE(SameBits(lu.solve(b0, job == 1), want));
#pragma GCC diagnostic pop
  }
  std::vector<double> none;
  // A count of zero with an empty block is accepted; a count of zero with a block that is not
  // empty is an error, tested further down.
  lu.solve_block_in_place(none, 0);  // no right-hand side: nothing to do
}

// Compares the whole text, so a changed word or number fails. It accepts anything derived from
// std::exception; where the type matters, the test catches it itself.
void expect_message(const std::function<void()> &call, const std::string &message) {
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const std::exception &e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(CppFace, ErrorMessages) {
  std::vector<float> four = {1, 2, 3, 4};
  // Four values have three gaps. The flags start one short while d is right, then the flags are
  // right and d is one too long, so each message comes from a single mistake and a longer array is
  // refused as well.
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
  // With both widths negative, the message must name ML, which shows that it is checked first.
  expect_message([] { varnex::BandMatrix(3, -1, -1); }, "varnex::BandMatrix: ML must not be negative, got -1");
  expect_message([] { varnex::BandMatrix(3, 1, -2); }, "varnex::BandMatrix: MU must not be negative, got -2");
  // 2 * 2^30 + 0 + 1 = 2147483649, two more than the largest int. The message shows the true
  // value, so the sum must be formed in a wider type.
  expect_message([] { varnex::BandMatrix(3, 1 << 30, 0); },
                 "varnex::BandMatrix: LDA = 2*ML + MU + 1 = 2147483649 does not fit an INTEGER");
  // The largest representable LDA, and an order that makes LDA * N too many doubles.
  expect_message([] { varnex::BandMatrix(INT_MAX, (INT_MAX - 1) / 2, 0); },
                 "varnex::BandMatrix: band storage of 2147483647 x 2147483647 doubles is larger than a std::vector "
                 "can hold");
  // 3 * 2147483647 + 1 = 6442450942, the largest LDA that int arguments can ask for.
  expect_message([] { varnex::BandMatrix(3, INT_MAX, INT_MAX); },
                 "varnex::BandMatrix: LDA = 2*ML + MU + 1 = 6442450942 does not fit an INTEGER");
  varnex::BandMatrix a(3, 1, 0);
  expect_message([&] { a(0, 1) = 1; }, "varnex::BandMatrix: element (0, 1) is outside the band (ML 1, MU 0)");
  // (3, 0) is outside the band too, as ML is 1. The message about the order must win, so that
  // check comes first.
  expect_message([&] { a(3, 0) = 1; }, "varnex::BandMatrix: element (3, 0) is outside a matrix of order 3");
  a(0, 0) = 1;
  a(1, 0) = 1;
  a(2, 2) = 1;  // a(1, 1) stays zero: U(2, 2) = 0
  // A zero pivot does not stop the factorization or throw; it is recorded here and raised only
  // when something is solved.
  const auto lu = a.factor();
  EXPECT_EQ(lu.zero_pivot(), 2);
  // A zero pivot is not an argument error: singular_matrix, a runtime_error
  // that names the pivot, from every solve form.
  std::vector<double> b3 = {1, 2, 3};
  // The in-place forms work directly on b3, so the comparison after the loop shows that the pivot
  // is checked before anything is written.
  const std::vector<std::function<void()>> solves = {
      [&] { (void)lu.solve(b3); }, [&] { lu.solve_in_place(b3, varnex::Transpose::yes); },
      [&] { (void)lu.solve_block(b3, 1); }, [&] { lu.solve_block_in_place(b3, 1); }};
  for (const auto &solve : solves) {
    try {
      solve();
      ADD_FAILURE() << "no exception for a zero pivot";
    } catch (const std::invalid_argument &) {
      ADD_FAILURE() << "a zero pivot reported as an argument error";
    } catch (const varnex::singular_matrix &e) {
      EXPECT_EQ(e.pivot(), 2);
      EXPECT_EQ(std::string(e.what()), "varnex::BandLU::solve: U(2, 2) is zero; the system has no unique solution");
      // Binding to the base compiles only if singular_matrix derives publicly from
      // std::runtime_error, so a caller may catch either type.
      const std::runtime_error &base = e;
      EXPECT_NE(base.what(), nullptr);
    }
  }
  EXPECT_TRUE(SameBits(b3, std::vector<double>{1, 2, 3}));  // nothing written
  // A diagonal matrix with good pivots, so the errors below can only be about the size of the
  // right-hand side.
  varnex::BandMatrix b(2, 0, 0);
  b(0, 0) = b(1, 1) = 2;
  const auto lu2 = b.factor();
  expect_message([&] { (void)lu2.solve({1, 2, 3}); },
                 "varnex::BandLU::solve: right-hand side has 3 elements, the matrix is of order 2");
  std::vector<double> five(5);
  // The size must equal the count times the order exactly: five elements are refused for 2 x 2
  // even though four of them would be enough.
  expect_message([&] { lu2.solve_block_in_place(five, 2); },
                 "varnex::BandLU::solve_block: block has 5 elements, 2 right-hand sides of order 2 need 2 x 2");
  // Too few elements: three right-hand sides of order 2 need six.
  expect_message([&] { (void)lu2.solve_block(std::vector<double>(4), 3); },
                 "varnex::BandLU::solve_block: block has 4 elements, 3 right-hand sides of order 2 need 3 x 2");
  expect_message([&] { (void)lu2.solve_block(std::vector<double>(2), 0); },
                 "varnex::BandLU::solve_block: block has 2 elements, 0 right-hand sides of order 2 need 0 x 2");
}

// A moved-from object, and one moved onto itself, never reach the library
// with empty storage: the source of a move refuses every member, a
// self-move keeps the object as it was.
TEST(CppFace, MovedFromObjectsRefuseEveryMember) {
  varnex::BandMatrix a(3, 1, 1);
  for (int i = 0; i < 3; ++i) a(i, i) = 4;
  a(0, 1) = a(1, 0) = a(1, 2) = a(2, 1) = 1;
  // Solved before anything is moved, so the objects that receive the matrix or its factors can be
  // held to the same bits later.
  const std::vector<double> want = a.factor().solve({1, 2, 3});

  varnex::BandMatrix taken = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_FALSE(taken.empty());
  const std::string matrix_gone = "varnex::BandMatrix: the object was moved from and holds no matrix";
  // Even members that only report a number have to refuse. Element access is tried on the object
  // itself and through as_const, since these are two separate overloads.
  const std::vector<std::function<void()>> matrix_members = {
      [&] { (void)a.order(); }, [&] { (void)a.lower(); }, [&] { (void)a.upper(); },
      [&] { (void)a.leading_dimension(); }, [&] { (void)a.storage(); }, [&] { a(0, 0) = 1; },
      [&] { (void)std::as_const(a)(1, 1); }, [&] { (void)a.factor(); }};
  for (const auto &member : matrix_members) expect_message(member, matrix_gone);

  varnex::BandLU lu = taken.factor();
  varnex::BandLU other = std::move(lu);
  EXPECT_TRUE(lu.empty());  // NOLINT(bugprone-use-after-move)
  // The in-place solves in the list are given b directly; its values are compared afterwards to
  // show that a refused call wrote nothing.
  std::vector<double> b = {1, 2, 3};
  const std::string factors_gone = "varnex::BandLU: the object was moved from and holds no matrix";
  const std::vector<std::function<void()>> lu_members = {
      [&] { (void)lu.zero_pivot(); }, [&] { (void)lu.order(); }, [&] { (void)lu.solve(b); },
      [&] { lu.solve_in_place(b); }, [&] { (void)lu.solve_block(b, 1); }, [&] { lu.solve_block_in_place(b, 1); },
      [&] { (void)lu.solve({1, 2, 3}, varnex::Transpose::yes); }};
  for (const auto &member : lu_members) expect_message(member, factors_gone);
  EXPECT_TRUE(SameBits(b, std::vector<double>{1, 2, 3}));

  // Move-assignment empties its source too; onto itself it changes nothing.
  varnex::BandLU third = taken.factor();
  // third already owns factors here, so the assignment has to replace them as well as empty other.
  third = std::move(other);
  EXPECT_TRUE(other.empty());  // NOLINT(bugprone-use-after-move)
  // alias is another name for third, so the assignment that follows moves the object onto itself.
  // Emptying the source at the end of such a move would lose the factors, which the solve after it
  // would show.
  varnex::BandLU &alias = third;
  third = std::move(alias);
  EXPECT_TRUE(SameBits(third.solve({1, 2, 3}), want));
  varnex::BandMatrix &same = taken;
  taken = std::move(same);
  EXPECT_EQ(taken.order(), 3);
  EXPECT_TRUE(SameBits(taken.factor().solve({1, 2, 3}), want));
  // A copy of an empty object is empty; assigning a live one revives it.
  varnex::BandLU copy = lu;
  EXPECT_TRUE(copy.empty());
  copy = third;
  EXPECT_TRUE(SameBits(copy.solve({1, 2, 3}), want));
}

// A double whose float is infinite is refused with its position by every
// copying form, as on every face; the largest doubles that round to a finite
// float, and infinities themselves, are smoothed.
TEST(CppFace, DoublesBeyondSinglePrecisionAreRefused) {
  // The next double above the largest float. It is far nearer to that float than to 2^128, so it
  // rounds down to a finite value and must be accepted.
  const double edge = std::nextafter(static_cast<double>(std::numeric_limits<float>::max()), 1e300);
  // A plain test against the largest float would wrongly refuse edge, and a test for an infinite
  // result alone would refuse the infinity that was given as input.
  const std::vector<double> kept = {1, edge, -edge, 4, std::numeric_limits<double>::infinity(), 5};
  std::vector<float> want(kept.begin(), kept.end());
  varnex::med3r(want);
  EXPECT_TRUE(SameBits(varnex::med3r_copy(std::span<const double>(kept)), want));
  // Two values are out of range, at positions 2 and 4. The message has to name the first, counted
  // from 0.
  const std::vector<double> beyond = {1, 2, 1e39, 4, -1e300};
  // The spans are written out to pick the overloads that take doubles. Each message starts with
  // the name of the function called, so an error raised in shared code must still carry the right
  // name.
  const std::vector<std::pair<std::function<void()>, std::string>> forms = {
      {[&] { (void)varnex::smooth_copy(std::span<const double>(beyond)); }, "varnex::smooth_copy"},
      {[&] { (void)varnex::med3r_copy(std::span<const double>(beyond), 1); }, "varnex::med3r_copy"},
      {[&] { (void)varnex::hann_copy(std::span<const double>(beyond)); }, "varnex::hann_copy"},
      {[&] { (void)varnex::split_copy(std::span<const double>(beyond)); }, "varnex::split_copy"}};
  for (const auto &[form, name] : forms) {
    expect_message(form, name + ": x[2] = 1e+39 is beyond the range of single precision (its nearest float is "
                                "infinite)");
  }
  // Here the offending value is the last one and negative, so the check has to reach the end of
  // the series and look at the magnitude.
  const std::vector<double> last = {1, 2, 3, -1e300};
  expect_message([&] { (void)varnex::smooth_copy(std::span<const double>(last), 1); },
                 "varnex::smooth_copy: x[3] = -1e+300 is beyond the range of single precision (its nearest float "
                 "is infinite)");
}

// smooth defaults to two iterations, as every face does.
TEST(CppFace, SmoothDefaultsToTwoIterations) {
  std::vector<float> x = {4, 1, 3, 8, 2, 2, 9, 5, 7, 1, 0, 3};
  std::vector<float> twice = x;
  varnex::smooth(twice, 2);
  std::vector<float> by_default = x;
  varnex::smooth(by_default);
  EXPECT_TRUE(SameBits(by_default, twice));
  EXPECT_TRUE(SameBits(varnex::smooth_copy(std::span<const float>(x)), twice));
  // Small whole numbers are exact in both types, so the double form sees the same series and must
  // give the same bits.
  const std::vector<double> wide(x.begin(), x.end());
  EXPECT_TRUE(SameBits(varnex::smooth_copy(std::span<const double>(wide)), twice));
}

}  // namespace
