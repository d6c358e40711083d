// The vector primitives of both families' kernels, over one width:
// loads, stores, lanes filled with one value, magnitudes, widening float
// lanes to double (of a vector, or of half a vector's floats as they are
// loaded: widen_at) and narrowing back, two lane tests (either_nan,
// zero_or_nan: quiet comparisons, no flag for a quiet NaN), lanes moved up
// by one (shift_in: lane 0 takes the last lane of the vector before) and
// the test for an empty mask. The
// including file defines VARNEX_VECTOR_BYTES (16, 32 or 64) and includes
// this inside its own anonymous namespace, once per instruction set (no
// include guard: each kernel set's file includes it once).
//
// The kernels are written with the compilers' generic vectors; these few
// operations are the ones where GCC 12 makes poor code of the generic
// forms (it widens float lanes piece by piece and folds a mask lane by
// lane), so on x86 they take the instructions themselves, by width. With
// VARNEX_GENERIC_VECTORS defined they take the generic forms at any width:
// the test-only 64-byte set compiled for the baseline target, whose logic
// is then the AVX-512 set's in every operation but these.
//
// Each widening is exact and each narrowing rounds as the scalar
// conversion does, in the caller's rounding mode; through_float is a
// double rounded to single and widened back, lane by lane (what storing a
// value as a float and reading it again gives).

#if !defined(VARNEX_KERNELS_VECTOR_PRELUDE_HPP)
#error "include kernels/vector_prelude.hpp first, outside any namespace"
#endif

inline constexpr std::size_t kBytes = VARNEX_VECTOR_BYTES;
inline constexpr std::size_t kFloats = kBytes / sizeof(float);
inline constexpr std::size_t kDoubles = kBytes / sizeof(double);

typedef float vf __attribute__((vector_size(kBytes)));
typedef int vi __attribute__((vector_size(kBytes)));
typedef double vd __attribute__((vector_size(kBytes)));
typedef long long vl __attribute__((vector_size(kBytes)));
typedef float vh __attribute__((vector_size(kBytes / 2)));  // kDoubles floats

// Unaligned, whatever the compiler: every kernel is a straight vector body
// and a scalar tail, with no peeling.
inline vf load(const float *p) {
  vf v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline vd load(const double *p) {
  vd v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store(float *p, vf v) { __builtin_memcpy(p, &v, sizeof v); }
inline void store(int *p, vi v) { __builtin_memcpy(p, &v, sizeof v); }
inline void store(double *p, vd v) { __builtin_memcpy(p, &v, sizeof v); }

// Every lane t, bits and all (vf{} + t would turn -0 into +0).
inline vf splat(float t) {
  vf v = {};
  for (std::size_t k = 0; k < kFloats; ++k) v[k] = t;
  return v;
}
inline vd splat(double t) {
  vd v = {};
  for (std::size_t k = 0; k < kDoubles; ++k) v[k] = t;
  return v;
}

inline vf abs(vf v) { return __builtin_bit_cast(vf, __builtin_bit_cast(vi, v) & 0x7FFFFFFF); }
inline vd abs(vd v) { return __builtin_bit_cast(vd, __builtin_bit_cast(vl, v) & 0x7FFFFFFFFFFFFFFFLL); }

#if !defined(VARNEX_GENERIC_VECTORS) && VARNEX_VECTOR_BYTES == 64 && defined(__AVX512F__)
inline vd widen_low(vf v) { return __builtin_bit_cast(vd, _mm512_cvtps_pd(_mm512_castps512_ps256(__builtin_bit_cast(__m512, v)))); }
inline vd widen_high(vf v) {
  const __m256d high = _mm512_extractf64x4_pd(__builtin_bit_cast(__m512d, v), 1);
  return __builtin_bit_cast(vd, _mm512_cvtps_pd(_mm256_castpd_ps(high)));
}
inline vf narrow(vd lo, vd hi) {
  const __m256 a = _mm512_cvtpd_ps(__builtin_bit_cast(__m512d, lo)), b = _mm512_cvtpd_ps(__builtin_bit_cast(__m512d, hi));
  return __builtin_bit_cast(vf, _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(a)), _mm256_castps_pd(b), 1));
}
inline bool no_lane(vi mask) { return _mm512_test_epi32_mask(__builtin_bit_cast(__m512i, mask), __builtin_bit_cast(__m512i, mask)) == 0; }
inline vd through_float(vd v) { return __builtin_bit_cast(vd, _mm512_cvtps_pd(_mm512_cvtpd_ps(__builtin_bit_cast(__m512d, v)))); }
inline vd widen_at(const float *p) { return __builtin_bit_cast(vd, _mm512_cvtps_pd(_mm256_loadu_ps(p))); }
inline vi either_nan(vf a, vf b) {
  return __builtin_bit_cast(vi, _mm512_movm_epi32(_mm512_cmp_ps_mask(__builtin_bit_cast(__m512, a), __builtin_bit_cast(__m512, b), _CMP_UNORD_Q)));
}
inline vi zero_or_nan(vf v) {
  return __builtin_bit_cast(vi, _mm512_movm_epi32(_mm512_cmp_ps_mask(__builtin_bit_cast(__m512, v), _mm512_setzero_ps(), _CMP_EQ_UQ)));
}
inline vi shift_in(vi last, vi v) {
  return __builtin_bit_cast(vi, _mm512_alignr_epi32(__builtin_bit_cast(__m512i, v), __builtin_bit_cast(__m512i, last), 15));
}
#elif !defined(VARNEX_GENERIC_VECTORS) && VARNEX_VECTOR_BYTES == 32 && defined(__AVX__)
inline vd widen_low(vf v) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm256_castps256_ps128(__builtin_bit_cast(__m256, v)))); }
inline vd widen_high(vf v) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm256_extractf128_ps(__builtin_bit_cast(__m256, v), 1))); }
inline vf narrow(vd lo, vd hi) {
  const __m128 a = _mm256_cvtpd_ps(__builtin_bit_cast(__m256d, lo)), b = _mm256_cvtpd_ps(__builtin_bit_cast(__m256d, hi));
  return __builtin_bit_cast(vf, _mm256_insertf128_ps(_mm256_castps128_ps256(a), b, 1));
}
inline bool no_lane(vi mask) { return _mm256_testz_si256(__builtin_bit_cast(__m256i, mask), __builtin_bit_cast(__m256i, mask)) != 0; }
inline vd through_float(vd v) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm256_cvtpd_ps(__builtin_bit_cast(__m256d, v)))); }
inline vd widen_at(const float *p) { return __builtin_bit_cast(vd, _mm256_cvtps_pd(_mm_loadu_ps(p))); }
inline vi either_nan(vf a, vf b) {
  return __builtin_bit_cast(vi, _mm256_cmp_ps(__builtin_bit_cast(__m256, a), __builtin_bit_cast(__m256, b), _CMP_UNORD_Q));
}
inline vi zero_or_nan(vf v) {
  return __builtin_bit_cast(vi, _mm256_cmp_ps(__builtin_bit_cast(__m256, v), _mm256_setzero_ps(), _CMP_EQ_UQ));
}
inline vi shift_in(vi last, vi v) {
  const __m256i a = __builtin_bit_cast(__m256i, v), high_then_low = _mm256_permute2x128_si256(__builtin_bit_cast(__m256i, last), a, 0x21);
  return __builtin_bit_cast(vi, _mm256_alignr_epi8(a, high_then_low, 12));
}
#elif !defined(VARNEX_GENERIC_VECTORS) && VARNEX_VECTOR_BYTES == 16 && defined(__SSE2__)
inline vd widen_low(vf v) { return __builtin_bit_cast(vd, _mm_cvtps_pd(__builtin_bit_cast(__m128, v))); }
inline vd widen_high(vf v) {
  const __m128 x = __builtin_bit_cast(__m128, v);
  return __builtin_bit_cast(vd, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
}
inline vf narrow(vd lo, vd hi) {
  return __builtin_bit_cast(vf, _mm_movelh_ps(_mm_cvtpd_ps(__builtin_bit_cast(__m128d, lo)), _mm_cvtpd_ps(__builtin_bit_cast(__m128d, hi))));
}
inline bool no_lane(vi mask) { return _mm_movemask_epi8(__builtin_bit_cast(__m128i, mask)) == 0; }
inline vd through_float(vd v) { return __builtin_bit_cast(vd, _mm_cvtps_pd(_mm_cvtpd_ps(__builtin_bit_cast(__m128d, v)))); }
inline vd widen_at(const float *p) {
  return __builtin_bit_cast(vd, _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)))));
}
inline vi either_nan(vf a, vf b) { return __builtin_bit_cast(vi, _mm_cmpunord_ps(__builtin_bit_cast(__m128, a), __builtin_bit_cast(__m128, b))); }
inline vi zero_or_nan(vf v) {
  const __m128 x = __builtin_bit_cast(__m128, v);
  return __builtin_bit_cast(vi, _mm_or_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), _mm_cmpunord_ps(x, x)));
}
inline vi shift_in(vi last, vi v) {
  return __builtin_bit_cast(vi, _mm_or_si128(_mm_slli_si128(__builtin_bit_cast(__m128i, v), 4), _mm_srli_si128(__builtin_bit_cast(__m128i, last), 12)));
}
#else
template <std::size_t... I>
inline vd widen_low_of(vf v, std::index_sequence<I...>) { return __builtin_convertvector(__builtin_shufflevector(v, v, I...), vd); }
template <std::size_t... I>
inline vd widen_high_of(vf v, std::index_sequence<I...>) { return __builtin_convertvector(__builtin_shufflevector(v, v, (I + kDoubles)...), vd); }
template <std::size_t... I>
inline vf join(vh lo, vh hi, std::index_sequence<I...>) { return __builtin_shufflevector(lo, hi, I...); }
inline vd widen_low(vf v) { return widen_low_of(v, std::make_index_sequence<kDoubles>{}); }
inline vd widen_high(vf v) { return widen_high_of(v, std::make_index_sequence<kDoubles>{}); }
inline vf narrow(vd lo, vd hi) {
  return join(__builtin_convertvector(lo, vh), __builtin_convertvector(hi, vh), std::make_index_sequence<kFloats>{});
}
inline bool no_lane(vi mask) {
  int folded = 0;
  for (std::size_t k = 0; k < kFloats; ++k) folded |= mask[k];
  return folded == 0;
}
inline vd through_float(vd v) { return __builtin_convertvector(__builtin_convertvector(v, vh), vd); }
inline vd widen_at(const float *p) {
  vh h;
  __builtin_memcpy(&h, p, sizeof h);
  return __builtin_convertvector(h, vd);
}
inline vi either_nan(vf a, vf b) { return (a != a) | (b != b); }  // NOLINT(misc-redundant-expression)
inline vi zero_or_nan(vf v) { return (v == vf{}) | (v != v); }  // NOLINT(misc-redundant-expression)
template <std::size_t... I>
inline vi shift_in_of(vi last, vi v, std::index_sequence<I...>) { return __builtin_shufflevector(last, v, (I + kFloats - 1)...); }
inline vi shift_in(vi last, vi v) { return shift_in_of(last, v, std::make_index_sequence<kFloats>{}); }
#endif
