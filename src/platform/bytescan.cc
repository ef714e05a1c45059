// The line feeds of a stretch of a block, by the widest vectors the
// processor has: AVX2 is asked for when the program starts, since a build
// for every x86-64 machine may assume SSE2 alone.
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
  const __m128i lf = _mm_set1_epi8('\n');
  for (std::size_t w = 0; w < n; ++w, p += 64) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; k++) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      std::uint64_t hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)));
      m |= hit << (16 * k);
    }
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

using feedsfn = void (*)(const char*, std::size_t, std::uint64_t*);

bool hasavx2() {
#ifdef TRELLOX_AVX2
  // Called before main: the processor's features are not asked yet.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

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

}  // namespace

void linefeeds(const char* p, std::size_t n, std::uint64_t* bits) { feeds(p, n, bits); }

bool usevectors(vectors way) {
  switch (way) {
    case vectors::plain:
      feeds = plainfeeds;
      return true;
    case vectors::sse2:
#ifdef TRELLOX_SSE2
      feeds = sse2feeds;
      return true;
#else
      return false;
#endif
    case vectors::avx2:
#ifdef TRELLOX_AVX2
      if (!hasavx2()) return false;
      feeds = avx2feeds;
      return true;
#else
      return false;
#endif
    case vectors::widest:
      feeds = widest();
      return true;
  }
  return false;
}
