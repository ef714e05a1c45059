// Classes of bytes found many at a time: line ends in 64 bytes, the marks
// that a filelist line's first word needs in 16, the line feeds of 16 bytes
// and of a whole stretch of a block. Where the machine has SSE2 each is a
// few vector instructions (the line feeds of a stretch with AVX2 where the
// processor has it, chosen when the program starts); elsewhere a plain
// loop gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

// TRELLOX_NO_SIMD builds the plain loops that machines without SSE2 use,
// so that the tests can run them here too.
#if defined(__SSE2__) && !defined(TRELLOX_NO_SIMD)
#include <emmintrin.h>
#define TRELLOX_SSE2 1
#define TRELLOX_BYTES_WAY vectorloops
#else
#define TRELLOX_BYTES_WAY plainloops
#endif

// The loops below differ between the two builds of a file, and the tests
// link a file built the plain way with libraries built the vector way: the
// loops of each build are kept apart by name, so that the linker never
// takes the one for the other.
inline namespace TRELLOX_BYTES_WAY {

/// One bit for each line feed and carriage return in the 64 bytes at p,
/// bit i for p[i]. With SSE2 a block costs about 36 instructions, against
/// about 0.5 a byte for a search of each line for its line feed and of
/// each read for lone carriage returns.
inline std::uint64_t endmarks(const char* p) {
  std::uint64_t bits = 0;
#ifdef TRELLOX_SSE2
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (int k = 0; k < 4; k++) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr));
    std::uint64_t m = static_cast<unsigned>(_mm_movemask_epi8(hit));
    bits |= m << (16 * k);
  }
#else
  for (int k = 0; k < 64; k++) {
    std::uint64_t hit = p[k] == '\n' || p[k] == '\r';
    bits |= hit << k;
  }
#endif
  return bits;
}

/// One bit for each line feed among the 16 bytes at p, bit i for p[i]:
/// with SSE2 a load, a compare and a mask. The copy of line ends as CR LF
/// (putcrlf) and the SSE2 way of linefeeds both find line feeds with it;
/// the AVX2 way takes 32 bytes at a time, and endmarks finds carriage
/// returns in the same compare.
inline unsigned feedsamong(const char* p) {
#ifdef TRELLOX_SSE2
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; k++) bits |= unsigned{p[k] == '\n'} << k;
  return bits;
#endif
}

}  // namespace TRELLOX_BYTES_WAY

/// The line feeds of the 64 * n bytes at p: bit i of bits[w] for
/// p[64 * w + i]. With AVX2 11 instructions for 64 bytes, about 14 for a
/// line of a generated filelist (78 bytes); with SSE2 about twice that.
void linefeeds(const char* p, std::size_t n, std::uint64_t* bits);

/// The ways linefeeds and lettervalues can go, for the tests to hold each
/// to the plain loop; widest is the one the program takes, the widest the
/// processor has. SSE2 has no byte shuffle, so lettervalues goes the plain
/// way with it and the SSSE3 way with AVX2.
enum class vectors { plain, sse2, avx2, widest };

/// From now on linefeeds and lettervalues go the given way; false, changing nothing, when
/// the machine or the build has no such way.
bool usevectors(vectors way);

/// A value from 0 to 15 for each letter, A and a alike, made ready for
/// lettervalues: value[1] for A, value[26] for Z; the other entries are 0.
struct lettertable {
  unsigned char value[32] = {};
};

/// The letters of 16 bytes and the values a lettertable gives them, bit i
/// (or the 4 bits from bit 4i) for byte i. Returned in two registers.
struct lettermarks {
  std::uint64_t values;   // its letter's value, 0 for a byte that is no letter
  std::uint32_t letters;  // a letter, A to Z or a to z
  std::uint32_t fresh;    // a letter whose value is not 0 and that is not the very
                          // same byte as the one before it (for byte 0: a zero byte)
};

/// The letter marks of the 16 bytes at p under t. With SSSE3 (asked for
/// when the program starts, as AVX2 is for linefeeds) about 20 vector
/// instructions and no branch; elsewhere a plain loop gives the same marks.
lettermarks lettervalues(const char* p, const lettertable& t);

/// The marks of 16 bytes, bit i for byte i.
struct wordbits {
  unsigned plain;  // a letter, a digit, ".", "-" or "_"
  unsigned dot;    // "."
  unsigned sound;  // a letter or "."
};

inline namespace TRELLOX_BYTES_WAY {

namespace bytescan {

#ifdef TRELLOX_SSE2
// The bytes from lo to hi, as unsigned bytes: moved to the bottom of the
// signed range, one compare finds them.
inline __m128i within(__m128i x, unsigned char lo, unsigned char hi) {
  __m128i moved = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + hi - lo + 1)));
}

inline unsigned bitsof(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
#endif

inline bool isletter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

}  // namespace bytescan

/// The marks of the 16 bytes at p: with SSE2 about 20 instructions.
inline wordbits wordmarks(const char* p) {
  wordbits w;
#ifdef TRELLOX_SSE2
  using namespace bytescan;
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i dot = _mm_cmpeq_epi8(x, _mm_set1_epi8('.'));
  __m128i letter = within(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 'z');
  __m128i sound = _mm_or_si128(letter, dot);
  // "-", "." and the digits, but "/" between them.
  __m128i dashdigit = _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('/')), within(x, '-', '9'));
  __m128i plain =
      _mm_or_si128(_mm_or_si128(letter, dashdigit), _mm_cmpeq_epi8(x, _mm_set1_epi8('_')));
  w = {bitsof(plain), bitsof(dot), bitsof(sound)};
#else
  w = {0, 0, 0};
  for (int k = 0; k < 16; ++k) {
    unsigned char c = static_cast<unsigned char>(p[k]);
    unsigned bit = 1u << k;
    bool letter = bytescan::isletter(c);
    bool digit = c >= '0' && c <= '9';
    if (letter || digit || c == '.' || c == '-' || c == '_') w.plain |= bit;
    if (c == '.') w.dot |= bit;
    if (letter || c == '.') w.sound |= bit;
  }
#endif
  return w;
}

/// One bit for each of the 16 bytes at p that equals one of the n bytes of
/// set (at most 16).
inline unsigned bytesamong(const char* p, const unsigned char* set, int n) {
#ifdef TRELLOX_SSE2
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_setzero_si128();
  for (int i = 0; i < n; ++i)
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(set[i]))));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < n; ++i)
      if (static_cast<unsigned char>(p[k]) == set[i]) bits |= 1u << k;
  return bits;
#endif
}

/// Up to 16 bytes to look for in 16 bytes at a time, made ready once for
/// many looks.
struct bytefinder {
#ifdef TRELLOX_SSE2
  __m128i each[16];
#endif
  unsigned char set[16];
  int n = 0;
};

/// A finder of the n bytes of set (at most 16).
inline bytefinder findbytes(const unsigned char* set, int n) {
  bytefinder b;
  b.n = n;
  for (int i = 0; i < n; ++i) {
    b.set[i] = set[i];
#ifdef TRELLOX_SSE2
    b.each[i] = _mm_set1_epi8(static_cast<char>(set[i]));
#endif
  }
  return b;
}

/// One bit for each of the 16 bytes at p that b looks for: with SSE2 about
/// 3 instructions a byte looked for.
inline unsigned bytesamong(const char* p, const bytefinder& b) {
#ifdef TRELLOX_SSE2
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_setzero_si128();
  for (int i = 0; i < b.n; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, b.each[i]));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
  return bytesamong(p, b.set, b.n);
#endif
}

/// Up to 8 pairs of bytes to look for in 16 bytes at a time: a byte and the
/// byte right after it, or a byte followed by anything. Their number is
/// made 1, 2, 4 or 8 by repeating the first, so that a look makes every
/// compare without a test between them.
struct pairfinder {
#ifdef TRELLOX_SSE2
  __m128i first[8], second[8], any[8];
#endif
  unsigned char a[8], b[8];
  bool anyb[8];
  int n = 0;
};

/// A finder of the n pairs a[i], b[i] (at most 8); with anyb[i] the byte
/// a[i] followed by any byte.
inline pairfinder findpairs(const unsigned char* a, const unsigned char* b, const bool* anyb,
                            int n) {
  pairfinder f;
  f.n = n <= 2 ? n : n <= 4 ? 4 : 8;
  for (int i = 0; i < f.n; ++i) {
    int j = i < n ? i : 0;
    f.a[i] = a[j];
    f.b[i] = b[j];
    f.anyb[i] = anyb[j];
#ifdef TRELLOX_SSE2
    f.first[i] = _mm_set1_epi8(static_cast<char>(a[j]));
    f.second[i] = _mm_set1_epi8(static_cast<char>(b[j]));
    // Every byte when any will do; else only the one after place 15.
    f.any[i] = anyb[j] ? _mm_set1_epi8(-1) : _mm_slli_si128(_mm_set1_epi8(-1), 15);
#endif
  }
  return f;
}

#ifdef TRELLOX_SSE2
namespace bytescan {
template <int n>
unsigned pairsof(__m128i x, const pairfinder& f) {
  __m128i next = _mm_srli_si128(x, 1);  // the byte after each place
  __m128i hit = _mm_setzero_si128();
  for (int i = 0; i < n; ++i) {
    __m128i then = _mm_or_si128(_mm_cmpeq_epi8(next, f.second[i]), f.any[i]);
    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(x, f.first[i]), then));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
}  // namespace bytescan
#endif

/// One bit for each place k of the 16 bytes at p where a pair of f begins:
/// p[k] and p[k + 1] are one of them. p[16] is not read: at place 15 the
/// first byte of a pair alone sets the bit. With SSE2 about 7 instructions
/// a pair.
inline unsigned pairsamong(const char* p, const pairfinder& f) {
#ifdef TRELLOX_SSE2
  using namespace bytescan;
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  switch (f.n) {
    case 1:
      return pairsof<1>(x, f);
    case 2:
      return pairsof<2>(x, f);
    case 4:
      return pairsof<4>(x, f);
    case 8:
      return pairsof<8>(x, f);
    default:
      return 0;
  }
#else
  unsigned bits = 0;
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < f.n; ++i)
      if (static_cast<unsigned char>(p[k]) == f.a[i] &&
          (f.anyb[i] || k == 15 || static_cast<unsigned char>(p[k + 1]) == f.b[i]))
        bits |= 1u << k;
  return bits;
#endif
}

/// The places where leads may begin, found 16 bytes at a time: by the pairs
/// of bytes that begin them while there are eight at most, else by their
/// first bytes alone.
struct leadfinder {
  // Set by findleads, as a finder's other fields; with no initializer of
  // its own, an index held in static storage is made ready at the start
  // without a store for it.
  bool bypairs;
  pairfinder pairs;   // with bypairs
  bytefinder firsts;  // without
};

/// A finder of the leads that begin with the n pairs a[i], b[i] (with
/// anyb[i] the byte a[i] followed by any byte), whose first bytes are the
/// m bytes of firsts (at most 16). With more than 8 pairs a, b and anyb
/// are not read: the finder looks for firsts instead.
inline leadfinder findleads(const unsigned char* a, const unsigned char* b, const bool* anyb, int n,
                            const unsigned char* firsts, int m) {
  leadfinder f{};
  f.bypairs = n <= 8;
  if (f.bypairs) {
    f.pairs = findpairs(a, b, anyb, n);
  } else {
    f.firsts = findbytes(firsts, m);
  }
  return f;
}

/// One bit for each place k of the 16 bytes at p where a lead of f may
/// begin: as pairsamong finds its pairs, or as bytesamong its first bytes.
inline unsigned leadsamong(const char* p, const leadfinder& f) {
  return f.bypairs ? pairsamong(p, f.pairs) : bytesamong(p, f.firsts);
}

/// Ends a word of n bytes (at most 15) at p with a zero byte, and with
/// upcase uppercases its bytes a to z; the other bytes of the 16 at p keep
/// their value. All 16 are written, with SSE2 in one store.
inline void cutword(char* p, int n, bool upcase) {
#ifdef TRELLOX_SSE2
  using namespace bytescan;
  const __m128i place = _mm_set_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  __m128i count = _mm_set1_epi8(static_cast<char>(n));
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i lower = _mm_and_si128(within(x, 'a', 'z'), _mm_cmplt_epi8(place, count));
  lower = _mm_and_si128(lower, _mm_set1_epi8(upcase ? 0x20 : 0));
  x = _mm_andnot_si128(_mm_cmpeq_epi8(place, count), _mm_sub_epi8(x, lower));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
#else
  for (int k = 0; upcase && k < n; ++k)
    if (p[k] >= 'a' && p[k] <= 'z') p[k] = static_cast<char>(p[k] - 0x20);
  p[n] = '\0';
#endif
}

}  // namespace TRELLOX_BYTES_WAY
