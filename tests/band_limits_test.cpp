// The band pair at the limits of its integer arguments: ML, MU, LDA and N
// each at INT_MIN, -1, 0, 1, 2 (3) and within two of INT_MAX, in every
// combination. Storage is mapped lazily (MAP_NORESERVE, PROT_NONE), and only
// the pages holding slots that the algorithm defines for that shape are
// opened, filled with a sentinel; so a huge LDA * N costs nothing, any
// access outside those pages faults, and any write to a slot outside the
// defined set inside them shows as a changed sentinel. Where the shape is
// legal and its defined slots are few enough to write, every path is
// compared bit for bit with the plain reference (64-bit indices).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/reference/reference.hpp"
#include "tests/support/band_paths.hpp"
#include "tests/support/bits.hpp"

using namespace varnex_test;

namespace {

constexpr std::uint64_t kSentinel = 0x7FF4DEADBEEF0001;  // a signalling NaN no arithmetic makes
// At most this many slots (ABD's defined ones, IPVT and B) per call are
// written; shapes that need more are counted as beyond this machine.
constexpr long long kMostSlots = 1LL << 20;
// Storage of more bytes than this cannot be mapped (64-bit x86 and ARM give
// a process 2^47 bytes, 32-bit x86 at most 2^32): no caller can hand it, so
// the shape cannot occur.
constexpr long long kMostBytes = sizeof(void *) == 8 ? 1LL << 46 : 1LL << 30;
// Under an emulator (a cross build, or VARNEX_EMULATED set) a mapping costs
// time in proportion to its size (qemu-user tracks every page): mappings
// stay within 256 MB there.
long long most_bytes() {
#if defined(VARNEX_TEST_EMULATED)
  const bool emulated = true;
#else
  const bool emulated = std::getenv("VARNEX_EMULATED") != nullptr;
#endif
  return emulated ? 1LL << 28 : kMostBytes;
}

struct Shape {
  int ml, mu, lda, n;
  long long m() const { return static_cast<long long>(ml) + mu + 1; }
  std::string show() const {
    return "ML " + std::to_string(ml) + ", MU " + std::to_string(mu) + ", LDA " + std::to_string(lda) + ", N " +
           std::to_string(n);
  }
};

// A PROT_NONE mapping of `count` doubles (or ints), opened page by page.
template <typename T>
class Lazy {
 public:
  explicit Lazy(long long count) : bytes_(round_up(std::max(count, 1LL) * static_cast<long long>(sizeof(T)))) {
    void *p = mmap(nullptr, static_cast<std::size_t>(bytes_), PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<T *>(p);
  }
  ~Lazy() {
    if (base_ != nullptr) munmap(base_, static_cast<std::size_t>(bytes_));
  }
  Lazy(const Lazy &) = delete;
  Lazy &operator=(const Lazy &) = delete;
  T *data() const { return base_; }
  // Opens the pages holding elements [first, first + count) and fills the
  // newly opened ones with the sentinel.
  void open(long long first, long long count) {
    if (base_ == nullptr) return;
    const long long page = page_size();
    const long long begin = first * static_cast<long long>(sizeof(T)) / page * page;
    const long long end = round_up((first + count) * static_cast<long long>(sizeof(T)));
    for (long long at = begin; at < end; at += page) {
      if (std::find(opened_.begin(), opened_.end(), at) != opened_.end()) continue;
      char *p = reinterpret_cast<char *>(base_) + at;
      ASSERT_EQ(mprotect(p, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE), 0);
      for (long long b = 0; b < page; b += 8) std::memcpy(p + b, &kSentinel, 8);
      opened_.push_back(at);
    }
  }
  const std::vector<long long> &opened_pages() const { return opened_; }

  static long long page_size() { return sysconf(_SC_PAGESIZE); }

 private:
  static long long round_up(long long bytes) { return (bytes + page_size() - 1) / page_size() * page_size(); }
  long long bytes_;
  T *base_ = nullptr;
  std::vector<long long> opened_;
};

// Rows of column J (1-based) that the pair may read or write: those that
// stand for an element a(I, J) with 1 <= I <= N, I - J <= ML (U's fill-in
// included), and, when N < M, rows 1..ML of column N, which dgbfa_ zeroes.
struct RowRange {
  long long first, last;
};
std::vector<RowRange> defined_rows(const Shape &s, long long j) {
  const long long m = s.m();
  std::vector<RowRange> rows;
  const long long first = std::max(1LL, m + 1 - j), last = std::min(m + s.ml, m + s.n - j);
  if (first <= last) rows.push_back({first, last});
  if (j == s.n && s.n < m && s.ml > 0) rows.push_back({1, s.ml});
  return rows;
}
bool is_defined(const Shape &s, long long r, long long j) {
  for (const RowRange &range : defined_rows(s, j))
    if (r >= range.first && r <= range.last) return true;
  return false;
}

long long defined_slot_count(const Shape &s) {
  if (s.n > kMostSlots) return kMostSlots + 1;
  long long count = 0;
  for (long long j = 1; j <= s.n; ++j)
    for (const RowRange &range : defined_rows(s, j)) count += range.last - range.first + 1;
  return count;
}

// ABD for one shape, with A's slots (rows ML+1.. of each defined range)
// set from the seed and the fill-in rows left as sentinels.
struct Storage {
  Shape s;
  Lazy<double> abd;
  Lazy<int> ipvt;
  Lazy<double> b;
  Storage(const Shape &shape, unsigned seed)
      : s(shape), abd(static_cast<long long>(shape.lda) * shape.n), ipvt(shape.n), b(shape.n) {
    if (abd.data() == nullptr) return;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (long long j = 1; j <= s.n; ++j) {
      for (const RowRange &range : defined_rows(s, j)) {
        abd.open(offset(range.first, j), range.last - range.first + 1);
        for (long long r = std::max(range.first, s.ml + 1LL); r <= range.last; ++r) {
          // A diagonally heavy matrix, so that most shapes pivot and solve.
          abd.data()[offset(r, j)] = r == s.m() ? 4 + uniform(rng) : uniform(rng);
        }
      }
    }
    ipvt.open(0, s.n);
    b.open(0, s.n);
  }
  long long offset(long long r, long long j) const { return (r - 1) + (j - 1) * s.lda; }
  // Every slot of an opened page that the shape does not define still holds
  // the sentinel.
  ::testing::AssertionResult untouched_outside() const {
    const long long per_page = Lazy<double>::page_size() / 8;
    for (long long page : abd.opened_pages()) {
      const long long first = page / 8;
      for (long long e = first; e < first + per_page; ++e) {
        const long long j = e / s.lda + 1, r = e % s.lda + 1;
        if (j <= s.n && is_defined(s, r, j)) continue;
        if (bits(abd.data()[e]) != kSentinel) {
          return ::testing::AssertionFailure() << "ABD(" << r << ", " << j << ") written, outside the band";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

std::vector<double> defined_values(const Storage &st) {
  std::vector<double> out;
  for (long long j = 1; j <= st.s.n; ++j)
    for (const RowRange &range : defined_rows(st.s, j))
      for (long long r = range.first; r <= range.last; ++r) out.push_back(st.abd.data()[st.offset(r, j)]);
  return out;
}

int expected_refusal(const Shape &s) {
  if (s.n <= 0) return 0;
  if (s.ml < 0) return -4;
  if (s.mu < 0) return -5;
  if (static_cast<long long>(s.lda) < 2LL * s.ml + s.mu + 1) return -2;
  return 1;  // legal
}

TEST(BandLimits, EveryShapeAtTheLimitsIsRefusedOrSolvedInBounds) {
  const std::vector<int> ml_values = {INT_MIN, -1, 0, 1, 2, (INT_MAX - 1) / 2 - 1, (INT_MAX - 1) / 2};
  const std::vector<int> mu_values = {INT_MIN,     -1,          0,           1,           2,      INT_MAX - 5,
                                      INT_MAX - 4, INT_MAX - 3, INT_MAX - 2, INT_MAX - 1, INT_MAX};
  const std::vector<int> big_values = {INT_MIN, -1, 0, 1, 2, 3, INT_MAX - 2, INT_MAX - 1, INT_MAX};
  int refused = 0, solved = 0, cannot_exist = 0, too_many_slots = 0, cannot_map = 0;
  for (int ml : ml_values)
    for (int mu : mu_values)
      for (int lda : big_values)
        for (int n : big_values) {
          const Shape s{ml, mu, lda, n};
          SCOPED_TRACE(s.show());
          const int want = expected_refusal(s);
          if (want <= 0) {
            // Nothing may be touched: every array is a page that faults.
            Lazy<double> abd(1), b(1);
            Lazy<int> ipvt(1);
            int info = 12345;
            dgbfa_(abd.data(), &s.lda, &s.n, &s.ml, &s.mu, ipvt.data(), &info);
            EXPECT_EQ(info, want);
            const int job = 0;
            if (s.n <= 0) {
              dgbsl_(abd.data(), &s.lda, &s.n, &s.ml, &s.mu, ipvt.data(), b.data(), &job);
            } else if (s.n <= kMostSlots) {
              // B(1..N) becomes the quiet NaN, and nothing else is touched.
              Lazy<double> out(s.n);
              out.open(0, s.n);
              dgbsl_(abd.data(), &s.lda, &s.n, &s.ml, &s.mu, ipvt.data(), out.data(), &job);
              for (int i = 0; i < s.n; ++i) ASSERT_EQ(bits(out.data()[i]), 0x7FF8000000000000u) << "B(" << i + 1 << ")";
            }
            ++refused;
            continue;
          }
          if (static_cast<double>(s.lda) * s.n * 8 > static_cast<double>(kMostBytes)) {
            ++cannot_exist;
            continue;
          }
          if (defined_slot_count(s) + 2LL * s.n > kMostSlots) {
            ++too_many_slots;
            continue;
          }
          if (static_cast<double>(s.lda) * s.n * 8 > static_cast<double>(most_bytes())) {
            ++cannot_map;
            continue;
          }
          // The reference on its own copy, then every path on a fresh one.
          Storage ref(s, 1);
          if (ref.abd.data() == nullptr) {  // an emulator may not map this much
            ++cannot_map;
            continue;
          }
          int ref_info = -99;
          varnex_reference::dgbfa(ref.abd.data(), &s.lda, &s.n, &s.ml, &s.mu, ref.ipvt.data(), &ref_info);
          const std::vector<int> ref_ipvt(ref.ipvt.data(), ref.ipvt.data() + s.n);
          std::vector<double> b0(static_cast<std::size_t>(s.n));
          std::mt19937 rng(2);
          std::uniform_real_distribution<double> uniform(-1, 1);
          for (auto &v : b0) v = uniform(rng);
          std::vector<std::vector<double>> ref_x;
          for (int job : {0, 1}) {
            std::copy(b0.begin(), b0.end(), ref.b.data());
            varnex_reference::dgbsl(ref.abd.data(), &s.lda, &s.n, &s.ml, &s.mu, ref.ipvt.data(), ref.b.data(), &job);
            ref_x.emplace_back(ref.b.data(), ref.b.data() + s.n);
          }
          for (const Path &path : paths()) {
            SCOPED_TRACE(path.name);
            Storage st(s, 1);
            ASSERT_NE(st.abd.data(), nullptr);
            int info = -99;
            path.factor(st.abd.data(), s.lda, s.n, s.ml, s.mu, st.ipvt.data(), &info);
            EXPECT_EQ(info, ref_info);
            EXPECT_EQ(std::vector<int>(st.ipvt.data(), st.ipvt.data() + s.n), ref_ipvt);
            EXPECT_TRUE(SameBits(defined_values(st), defined_values(ref), NaNs::AnyPayload));
            EXPECT_TRUE(st.untouched_outside());
            for (int job : {0, 1}) {
              std::copy(b0.begin(), b0.end(), st.b.data());
              path.solve(st.abd.data(), s.lda, s.n, s.ml, s.mu, st.ipvt.data(), st.b.data(), job);
              EXPECT_TRUE(SameBits(std::vector<double>(st.b.data(), st.b.data() + s.n),
                                   ref_x[static_cast<std::size_t>(job)], NaNs::AnyPayload))
                  << "JOB " << job;
            }
            EXPECT_TRUE(st.untouched_outside());
          }
          ++solved;
        }
  std::printf("%d shapes refused with nothing touched, %d factored and solved on every path, %d legal but "
              "beyond any address space (LDA * N * 8 > %lld bytes), %d legal but writing more than %lld slots, "
              "%d not mapped here (emulated, or the mapping failed)\n",
              refused, solved, cannot_exist, kMostBytes, too_many_slots, kMostSlots, cannot_map);
  EXPECT_GT(solved, 0);
}

}  // namespace
