// varnex for C++: header-only wrappers over the C routines of varnex.h.
//
// Everything here runs in the caller's code: the wrappers own the work
// arrays (std::vector, allocated here, never in the library), check sizes and
// throw std::invalid_argument or std::length_error with a message naming the
// routine; a zero pivot met by a solve throws varnex::singular_matrix.
// Results are the library's own, bit for bit. Needs C++20 (std::span).
//
//   std::vector<float> x = {4, 1, 3, 8, 2, 2, 9, 5};
//   varnex::smooth(x, 2);                             // in place
//   std::vector<float> y = varnex::smooth_copy(x, 2);  // x left as it is
//
//   varnex::BandMatrix a(4, 1, 1);           // N = 4, ML = MU = 1
//   a(0, 0) = 1; a(0, 1) = 2; ...            // a(i, j), 0-based
//   auto lu = a.factor();
//   if (lu.zero_pivot() == 0) x = lu.solve(b);
//   lu.solve_in_place(b, varnex::Transpose::yes);   // A' x = b, in b
#ifndef VARNEX_HPP
#define VARNEX_HPP

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "varnex.hpp needs C++20 or later (std::span): compile with -std=c++20, or include varnex.h for the C routines"
#else

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "varnex.h"

namespace varnex {

namespace detail {

inline int checked_length(std::size_t n, const char *routine) {
  if (n > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error(std::string(routine) + ": " + std::to_string(n) +
                            " values is more than the library's INTEGER can count (2147483647)");
  }
  return static_cast<int>(n);
}

inline void check_size(std::size_t got, std::size_t want, const char *routine, const char *what) {
  if (got != want) {
    throw std::invalid_argument(std::string(routine) + ": " + what + " has " + std::to_string(got) +
                                " elements, the series needs " + std::to_string(want));
  }
}

// A series for the copying forms: float values as they are, double values
// rounded to float (in the caller's rounding mode), as the other faces do. A
// finite double whose nearest float is infinite (|x| >= 2^128 - 2^103, in
// every rounding mode) is refused with its position, as every face refuses
// it: the medians would otherwise hide an infinity that the input never held.
inline std::vector<float> series_of(std::span<const float> x, const char *) { return {x.begin(), x.end()}; }
inline std::vector<float> series_of(std::span<const double> x, const char *routine) {
  std::vector<float> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::isfinite(x[i]) && std::fabs(x[i]) >= 0x1.ffffffp127) {
      char value[32];  // the shortest form that reads back, the same in every rounding mode
      const auto shown = std::to_chars(value, value + sizeof value, x[i]);
      throw std::invalid_argument(std::string(routine) + ": x[" + std::to_string(i) + "] = " +
                                  std::string(value, shown.ptr) +
                                  " is beyond the range of single precision (its nearest float is infinite)");
    }
    out[i] = static_cast<float>(x[i]);
  }
  return out;
}

}  // namespace detail

// Median of three (amed3_).
inline float amed3(float a, float b, float c) noexcept { return ::amed3_(&a, &b, &c); }

// Scratch space for smoothing many series: grows to the longest one seen and
// is reused, so a loop over series allocates once.
class Workspace {
 public:
  Workspace() = default;
  explicit Workspace(std::size_t n) { reserve(n); }
  void reserve(std::size_t n) {
    if (w_.size() < n) w_.resize(n);
    if (d_.size() + 1 < n) {
      d_.resize(n - 1);
      iflag_.resize(n - 1);
    }
  }
  float *w() noexcept { return w_.data(); }
  float *d() noexcept { return d_.data(); }
  int *iflag() noexcept { return iflag_.data(); }

 private:
  std::vector<float> w_, d_;
  std::vector<int> iflag_;
};

// Each smoother comes in place (on a std::span<float>) and as a copy (from a
// std::span<const float> or std::span<const double>, returning the result as
// a new std::vector<float>). Any length; series of fewer than 3 values come
// back unchanged, as from the C routines.

// Running medians of three until the series settles (at most maxit passes),
// then the end values.
inline void med3r(std::span<float> x, int maxit, Workspace &ws) {
  const int n = detail::checked_length(x.size(), "varnex::med3r");
  ws.reserve(x.size());
  ::med3r_(&n, x.data(), &maxit, ws.w());
}
inline void med3r(std::span<float> x, int maxit = 10) {
  Workspace ws(x.size());
  med3r(x, maxit, ws);
}

// Splitting of two-point plateaus; optionally returns IFLAG and D, which
// must then have exactly x.size() - 1 elements (none for an empty series).
inline void split(std::span<float> x, std::span<int> iflag, std::span<float> d, Workspace &ws) {
  const int n = detail::checked_length(x.size(), "varnex::split");
  const std::size_t steps = x.empty() ? 0 : x.size() - 1;
  detail::check_size(iflag.size(), steps, "varnex::split", "IFLAG");
  detail::check_size(d.size(), steps, "varnex::split", "D");
  ws.reserve(x.size());
  ::split_(&n, x.data(), ws.w(), iflag.data(), d.data());
}
inline void split(std::span<float> x, Workspace &ws) {
  ws.reserve(x.size());
  const std::size_t steps = x.empty() ? 0 : x.size() - 1;
  split(x, std::span<int>(ws.iflag(), steps), std::span<float>(ws.d(), steps), ws);
}
inline void split(std::span<float> x) {
  Workspace ws(x.size());
  split(x, ws);
}

// One pass of hanning on the interior.
inline void hann(std::span<float> x, Workspace &ws) {
  const int n = detail::checked_length(x.size(), "varnex::hann");
  ws.reserve(x.size());
  ::hann_(&n, x.data(), ws.w());
}
inline void hann(std::span<float> x) {
  Workspace ws(x.size());
  hann(x, ws);
}

// The compound smoother, niter iterations (2 by default, as on every face).
inline void smooth(std::span<float> x, int niter, Workspace &ws) {
  const int n = detail::checked_length(x.size(), "varnex::smooth");
  ws.reserve(x.size());
  ::smooth_(&n, x.data(), &niter, ws.w(), ws.iflag(), ws.d());
}
inline void smooth(std::span<float> x, int niter = 2) {
  Workspace ws(x.size());
  smooth(x, niter, ws);
}

// The copying forms, each for float and for double values.
namespace detail {
template <typename T, typename Smoother>
std::vector<float> copy_and(std::span<const T> x, Workspace &ws, const char *routine, Smoother smoother) {
  std::vector<float> out = series_of(x, routine);
  smoother(std::span<float>(out), ws);
  return out;
}
}  // namespace detail

[[nodiscard]] inline std::vector<float> med3r_copy(std::span<const float> x, int maxit, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::med3r_copy",
                          [maxit](std::span<float> y, Workspace &w) { med3r(y, maxit, w); });
}
[[nodiscard]] inline std::vector<float> med3r_copy(std::span<const double> x, int maxit, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::med3r_copy",
                          [maxit](std::span<float> y, Workspace &w) { med3r(y, maxit, w); });
}
[[nodiscard]] inline std::vector<float> med3r_copy(std::span<const float> x, int maxit = 10) {
  Workspace ws(x.size());
  return med3r_copy(x, maxit, ws);
}
[[nodiscard]] inline std::vector<float> med3r_copy(std::span<const double> x, int maxit = 10) {
  Workspace ws(x.size());
  return med3r_copy(x, maxit, ws);
}

[[nodiscard]] inline std::vector<float> split_copy(std::span<const float> x, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::split_copy",
                          [](std::span<float> y, Workspace &w) { split(y, w); });
}
[[nodiscard]] inline std::vector<float> split_copy(std::span<const double> x, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::split_copy",
                          [](std::span<float> y, Workspace &w) { split(y, w); });
}
[[nodiscard]] inline std::vector<float> split_copy(std::span<const float> x) {
  Workspace ws(x.size());
  return split_copy(x, ws);
}
[[nodiscard]] inline std::vector<float> split_copy(std::span<const double> x) {
  Workspace ws(x.size());
  return split_copy(x, ws);
}

[[nodiscard]] inline std::vector<float> hann_copy(std::span<const float> x, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::hann_copy",
                          [](std::span<float> y, Workspace &w) { hann(y, w); });
}
[[nodiscard]] inline std::vector<float> hann_copy(std::span<const double> x, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::hann_copy",
                          [](std::span<float> y, Workspace &w) { hann(y, w); });
}
[[nodiscard]] inline std::vector<float> hann_copy(std::span<const float> x) {
  Workspace ws(x.size());
  return hann_copy(x, ws);
}
[[nodiscard]] inline std::vector<float> hann_copy(std::span<const double> x) {
  Workspace ws(x.size());
  return hann_copy(x, ws);
}

[[nodiscard]] inline std::vector<float> smooth_copy(std::span<const float> x, int niter, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::smooth_copy",
                          [niter](std::span<float> y, Workspace &w) { smooth(y, niter, w); });
}
[[nodiscard]] inline std::vector<float> smooth_copy(std::span<const double> x, int niter, Workspace &ws) {
  return detail::copy_and(x, ws, "varnex::smooth_copy",
                          [niter](std::span<float> y, Workspace &w) { smooth(y, niter, w); });
}
[[nodiscard]] inline std::vector<float> smooth_copy(std::span<const float> x, int niter = 2) {
  Workspace ws(x.size());
  return smooth_copy(x, niter, ws);
}
[[nodiscard]] inline std::vector<float> smooth_copy(std::span<const double> x, int niter = 2) {
  Workspace ws(x.size());
  return smooth_copy(x, niter, ws);
}

namespace detail {
[[noreturn]] inline void moved_from(const char *type) {
  throw std::logic_error(std::string("varnex::") + type + ": the object was moved from and holds no matrix");
}
}  // namespace detail

// Which system a solve answers: A x = b (no) or A' x = b (yes).
enum class Transpose { no, yes };

// A solve met a zero diagonal element U(K, K) of the factors: the matrix is
// singular (or singular to working precision) and the system has no unique
// solution. pivot() is K, 1-based.
class singular_matrix : public std::runtime_error {
 public:
  explicit singular_matrix(int pivot)
      : std::runtime_error("varnex::BandLU::solve: U(" + std::to_string(pivot) + ", " + std::to_string(pivot) +
                           ") is zero; the system has no unique solution"),
        pivot_(pivot) {}
  [[nodiscard]] int pivot() const noexcept { return pivot_; }

 private:
  int pivot_;
};

class BandMatrix;

// The factors of a band matrix, ready for any number of solves. Every solve
// throws singular_matrix when a pivot is zero, std::invalid_argument when the
// right-hand side does not fit the order. A move leaves the source empty
// (empty() is then true) and every other member of an empty object throws
// std::logic_error; a move onto itself changes nothing.
class BandLU {
 public:
  BandLU(const BandLU &) = default;
  BandLU &operator=(const BandLU &) = default;
  BandLU(BandLU &&other) noexcept
      : abd_(std::move(other.abd_)), ipvt_(std::move(other.ipvt_)), n_(std::exchange(other.n_, 0)),
        ml_(other.ml_), mu_(other.mu_), lda_(other.lda_), info_(other.info_) {
    other.release();
  }
  BandLU &operator=(BandLU &&other) noexcept {
    if (this != &other) {
      abd_ = std::move(other.abd_);
      ipvt_ = std::move(other.ipvt_);
      n_ = std::exchange(other.n_, 0);
      ml_ = other.ml_, mu_ = other.mu_, lda_ = other.lda_, info_ = other.info_;
      other.release();
    }
    return *this;
  }
  ~BandLU() = default;

  [[nodiscard]] bool empty() const noexcept { return n_ == 0; }
  // 0 when every pivot is nonzero; otherwise the 1-based index K of the last
  // zero U(K, K), and every solve refuses.
  [[nodiscard]] int zero_pivot() const { return held().info_; }
  [[nodiscard]] int order() const { return held().n_; }

  // A x = b or A' x = b, x written over b.
  void solve_in_place(std::span<double> b, Transpose t = Transpose::no) const {
    check_solvable();
    if (b.size() != static_cast<std::size_t>(n_)) {
      throw std::invalid_argument("varnex::BandLU::solve: right-hand side has " + std::to_string(b.size()) +
                                  " elements, the matrix is of order " + std::to_string(n_));
    }
    solve_column(b.data(), t);
  }
  // The same, x returned and b left as it is.
  [[nodiscard]] std::vector<double> solve(std::span<const double> b, Transpose t = Transpose::no) const {
    std::vector<double> x(b.begin(), b.end());
    solve_in_place(x, t);
    return x;
  }
  [[nodiscard]] std::vector<double> solve(std::initializer_list<double> b, Transpose t = Transpose::no) const {
    return solve(std::span<const double>(b.begin(), b.size()), t);
  }

  // Several right-hand sides at once: the columns of an order x columns
  // block held column-major (column c at block[c * order ...]), each solved
  // in turn, X written over B.
  void solve_block_in_place(std::span<double> block, std::size_t columns, Transpose t = Transpose::no) const {
    check_solvable();
    const auto order = static_cast<std::size_t>(n_);
    if (block.size() / order != columns || block.size() % order != 0) {
      throw std::invalid_argument("varnex::BandLU::solve_block: block has " + std::to_string(block.size()) +
                                  " elements, " + std::to_string(columns) + " right-hand sides of order " +
                                  std::to_string(n_) + " need " + std::to_string(columns) + " x " +
                                  std::to_string(n_));
    }
    for (std::size_t c = 0; c < columns; ++c) solve_column(block.data() + c * order, t);
  }
  [[nodiscard]] std::vector<double> solve_block(std::span<const double> block, std::size_t columns,
                                                Transpose t = Transpose::no) const {
    std::vector<double> x(block.begin(), block.end());
    solve_block_in_place(x, columns, t);
    return x;
  }

  // The bool forms of earlier releases: true meant A' x = b.
  [[deprecated("use varnex::Transpose::yes or ::no")]] void solve_in_place(std::span<double> b,
                                                                          bool transpose) const {
    solve_in_place(b, transpose ? Transpose::yes : Transpose::no);
  }
  [[deprecated("use varnex::Transpose::yes or ::no")]] [[nodiscard]] std::vector<double> solve(
      std::span<const double> b, bool transpose) const {
    return solve(b, transpose ? Transpose::yes : Transpose::no);
  }
  [[deprecated("use varnex::Transpose::yes or ::no")]] [[nodiscard]] std::vector<double> solve(
      std::initializer_list<double> b, bool transpose) const {
    return solve(b, transpose ? Transpose::yes : Transpose::no);
  }

 private:
  friend class BandMatrix;
  BandLU(std::vector<double> abd, int n, int ml, int mu, int lda)
      : abd_(std::move(abd)), ipvt_(static_cast<std::size_t>(n)), n_(n), ml_(ml), mu_(mu), lda_(lda) {
    ::dgbfa_(abd_.data(), &lda_, &n_, &ml_, &mu_, ipvt_.data(), &info_);
  }
  const BandLU &held() const {
    if (n_ == 0) detail::moved_from("BandLU");
    return *this;
  }
  void release() noexcept {
    abd_.clear();
    ipvt_.clear();
  }
  void check_solvable() const {
    if (held().info_ != 0) throw singular_matrix(info_);
  }
  void solve_column(double *b, Transpose t) const {
    const int job = t == Transpose::yes ? 1 : 0;
    ::dgbsl_(abd_.data(), &lda_, &n_, &ml_, &mu_, ipvt_.data(), b, &job);
  }
  std::vector<double> abd_;
  std::vector<int> ipvt_;
  int n_, ml_, mu_, lda_, info_ = 0;
};

// An n x n band matrix with ml sub- and mu super-diagonals, held in the
// library's band storage with the leading dimension it needs. Moves behave as
// BandLU's: the source is left empty, and an empty object's members throw
// std::logic_error.
class BandMatrix {
 public:
  // The conditions that dgbfa_ refuses, in its order (ML, MU, then LDA),
  // are refused here before any call.
  BandMatrix(int n, int ml, int mu) : n_(n), ml_(ml), mu_(mu), lda_(leading_dimension_for(ml, mu)) {
    if (n < 1) throw std::invalid_argument("varnex::BandMatrix: order must be at least 1, got " + std::to_string(n));
    // LDA * N elements, counted in std::size_t: refused where a vector of
    // doubles cannot hold that many.
    const auto lda = static_cast<std::size_t>(lda_), order = static_cast<std::size_t>(n_);
    const std::size_t most = std::vector<double>().max_size();
    if (lda > most / order) {
      throw std::length_error("varnex::BandMatrix: band storage of " + std::to_string(lda) + " x " +
                              std::to_string(order) + " doubles is larger than a std::vector can hold");
    }
    abd_.assign(lda * order, 0.0);
  }
  BandMatrix(const BandMatrix &) = default;
  BandMatrix &operator=(const BandMatrix &) = default;
  BandMatrix(BandMatrix &&other) noexcept
      : abd_(std::move(other.abd_)), n_(std::exchange(other.n_, 0)), ml_(other.ml_), mu_(other.mu_),
        lda_(other.lda_) {
    other.abd_.clear();
  }
  BandMatrix &operator=(BandMatrix &&other) noexcept {
    if (this != &other) {
      abd_ = std::move(other.abd_);
      n_ = std::exchange(other.n_, 0);
      ml_ = other.ml_, mu_ = other.mu_, lda_ = other.lda_;
      other.abd_.clear();
    }
    return *this;
  }
  ~BandMatrix() = default;

  [[nodiscard]] bool empty() const noexcept { return n_ == 0; }
  [[nodiscard]] int order() const { return held().n_; }
  [[nodiscard]] int lower() const { return held().ml_; }
  [[nodiscard]] int upper() const { return held().mu_; }
  [[nodiscard]] int leading_dimension() const { return held().lda_; }
  [[nodiscard]] const std::vector<double> &storage() const { return held().abd_; }

  // Element a(i, j), 0-based; only elements inside the band exist.
  double &operator()(int i, int j) { return abd_[slot(i, j)]; }
  double operator()(int i, int j) const { return abd_[slot(i, j)]; }

  // Factors a copy; the matrix itself is left as it is.
  [[nodiscard]] BandLU factor() const { return BandLU(held().abd_, n_, ml_, mu_, lda_); }

 private:
  const BandMatrix &held() const {
    if (n_ == 0) detail::moved_from("BandMatrix");
    return *this;
  }
  static int leading_dimension_for(int ml, int mu) {
    if (ml < 0) throw std::invalid_argument("varnex::BandMatrix: ML must not be negative, got " + std::to_string(ml));
    if (mu < 0) throw std::invalid_argument("varnex::BandMatrix: MU must not be negative, got " + std::to_string(mu));
    const long long lda = 2LL * ml + mu + 1;
    if (lda > std::numeric_limits<int>::max()) {
      throw std::invalid_argument("varnex::BandMatrix: LDA = 2*ML + MU + 1 = " + std::to_string(lda) +
                                  " does not fit an INTEGER");
    }
    return static_cast<int>(lda);
  }
  std::size_t slot(int i, int j) const {
    held();
    if (i < 0 || j < 0 || i >= n_ || j >= n_) {
      throw std::out_of_range("varnex::BandMatrix: element (" + std::to_string(i) + ", " + std::to_string(j) +
                              ") is outside a matrix of order " + std::to_string(n_));
    }
    if (static_cast<std::ptrdiff_t>(i) - j > ml_ || static_cast<std::ptrdiff_t>(j) - i > mu_) {
      throw std::out_of_range("varnex::BandMatrix: element (" + std::to_string(i) + ", " + std::to_string(j) +
                              ") is outside the band (ML " + std::to_string(ml_) + ", MU " + std::to_string(mu_) +
                              ")");
    }
    // a(i, j) at ABD(i - j + M, j), 1-based, with M = ML + MU + 1; the row
    // offset in std::ptrdiff_t, since ML + MU may exceed an int.
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(i) - j + ml_ + mu_;
    return static_cast<std::size_t>(row) + static_cast<std::size_t>(j) * static_cast<std::size_t>(lda_);
  }
  std::vector<double> abd_;
  int n_, ml_, mu_, lda_;
};

}  // namespace varnex

#endif  // C++20

#endif
