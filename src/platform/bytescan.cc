// The line feeds of a stretch of a block and the values of letters, by the
// widest vectors the processor has: AVX2 and SSSE3 are asked for when the
// program starts, since a build for every x86-64 machine may assume SSE2
// alone.
#include "platform/bytescan.h"

#if defined(__x86_64__) && !defined(TRELLOX_NO_SIMD)
#include <immintrin.h>
#define TRELLOX_AVX2 1
#endif

namespace {

void plainfeeds(const char* p, std::size_t n, std::uint64_t* bits) {
  for (std::size_t w = 0; w < n; ++w, p += 64) {
    std::uint64_t m = 0;
    for (int k = 0; k < 64; k++) m |= std::uint64_t{p[k] == '\n'} << k;
    bits[w] = m;
  }
}

#ifdef TRELLOX_SSE2
void sse2feeds(const char* p, std::size_t n, std::uint64_t* bits) {
  for (std::size_t w = 0; w < n; ++w, p += 64) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; k++) m |= std::uint64_t{feedsamong(p + 16 * k)} << (16 * k);
    bits[w] = m;
  }
}
#endif

#ifdef TRELLOX_AVX2
[[gnu::target("avx2")]] void avx2feeds(const char* p, std::size_t n, std::uint64_t* bits) {
  const __m256i lf = _mm256_set1_epi8('\n');
  for (std::size_t w = 0; w < n; ++w, p += 64) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    std::uint64_t a = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, lf)));
    std::uint64_t b = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, lf)));
    bits[w] = a | b << 32;
  }
}
#endif

lettermarks plainletters(const char* p, const lettertable& t) {
  lettermarks m{0, 0, 0};
  unsigned char before = 0;
  for (int k = 0; k < 16; ++k) {
    unsigned char c = static_cast<unsigned char>(p[k]);
    unsigned char folded = c | 0x20;
    if (folded >= 'a' && folded <= 'z') {
      unsigned char v = t.value[folded & 0x1F];
      m.letters |= 1u << k;
      m.fresh |= static_cast<std::uint32_t>(v != 0 && c != before) << k;
      m.values |= std::uint64_t{v} << (4 * k);
    }
    before = c;
  }
  return m;
}

#ifdef TRELLOX_AVX2
// A byte's value is looked up by its low 5 bits, in two shuffles of 16
// entries each, the fifth bit choosing between them.
[[gnu::target("ssse3")]] lettermarks ssse3letters(const char* p, const lettertable& t) {
  using namespace bytescan;
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.value));
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.value + 16));
  __m128i folded = _mm_or_si128(x, _mm_set1_epi8(0x20));
  __m128i letter = within(folded, 'a', 'z');
  __m128i at = _mm_and_si128(folded, _mm_set1_epi8(0x1F));
  __m128i upper = _mm_cmpeq_epi8(_mm_and_si128(at, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x10));
  __m128i v = _mm_or_si128(_mm_and_si128(upper, _mm_shuffle_epi8(high, at)),
                           _mm_andnot_si128(upper, _mm_shuffle_epi8(low, at)));
  v = _mm_and_si128(v, letter);
  // Two bytes' values into one byte, the first in its low 4 bits.
  __m128i pairs = _mm_maddubs_epi16(v, _mm_set1_epi16(0x1001));
  std::uint64_t values =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, pairs)));
  __m128i same = _mm_cmpeq_epi8(x, _mm_slli_si128(x, 1));
  __m128i fresh = _mm_andnot_si128(same, _mm_cmpgt_epi8(v, _mm_setzero_si128()));
  return {values, bitsof(letter), bitsof(fresh)};
}
#endif

using feedsfn = void (*)(const char*, std::size_t, std::uint64_t*);
using lettersfn = lettermarks (*)(const char*, const lettertable&);

#ifdef TRELLOX_AVX2
bool hasavx2() {
  // Called before main: the processor's features are not asked yet.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool hasssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
#endif

feedsfn widest() {
#ifdef TRELLOX_AVX2
  if (hasavx2()) return avx2feeds;
#endif
#ifdef TRELLOX_SSE2
  return sse2feeds;
#else
  return plainfeeds;
#endif
}

feedsfn feeds = widest();

lettersfn widestletters() {
#ifdef TRELLOX_AVX2
  if (hasssse3()) return ssse3letters;
#endif
  return plainletters;
}

lettersfn letters = widestletters();

}  // namespace

void linefeeds(const char* p, std::size_t n, std::uint64_t* bits) { feeds(p, n, bits); }

lettermarks lettervalues(const char* p, const lettertable& t) { return letters(p, t); }

bool usevectors(vectors way) {
  switch (way) {
    case vectors::plain:
      feeds = plainfeeds;
      letters = plainletters;
      return true;
    case vectors::sse2:
#ifdef TRELLOX_SSE2
      feeds = sse2feeds;
      letters = plainletters;
      return true;
#else
      return false;
#endif
    case vectors::avx2:
#ifdef TRELLOX_AVX2
      if (!hasavx2()) return false;
      feeds = avx2feeds;
      letters = ssse3letters;
      return true;
#else
      return false;
#endif
    case vectors::widest:
      feeds = widest();
      letters = widestletters();
      return true;
  }
  return false;
}
