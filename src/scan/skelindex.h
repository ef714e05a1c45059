// The index of skeletons for test 2: a name is similar to a pattern when
// their skeletons (the bytes outside "*AEIOUYV?" before the first ".")
// agree in five places at least, place by place, so at most two of the
// first seven places differ (a place past the shorter skeleton counts as
// differing). Cut into the blocks {0,1}, {2,3}, {4,5}, {6}, two blocks at
// least then agree whole: each pattern is filed in buckets under every
// pair of its blocks, and the few patterns found under the name's block
// pairs are counted exactly. Only skeletons of five to seven places are
// filed; longer ones are left to the matcher. The index takes 296 KiB; a
// name of seven places looks at the filter six times, and with 1023
// generated patterns a generated name costs about 155 instructions, its
// skeleton included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lists/patterns.h"
#include "scan/buckets.h"
#include "scan/textview.h"

constexpr int skelmax = 7;  // the longest skeleton filed

// A skeleton's first seven places, one a byte, the first lowest, filed
// under one pair of its blocks.
struct skelent {
  std::uint64_t skel;
  int index;
  unsigned char len;
  unsigned char pair;
};

struct skelindex {
  buckets<16 * patmax> pairs;  // at most six pairs a pattern
  skelent ents[6 * patmax];    // by key, each key's in table order
  int n;
};

/// The skeleton of a wild form as the similarity test walks it; the first
/// seven places go into skel. Returns its whole length.
int wildskel(const char* wild, std::uint64_t& skel);

/// Empties ix for a new table.
void skelclear(skelindex& ix);

/// Adds the skeleton skel of len places (five to seven) of pattern i;
/// patterns come in table order.
void skeladd(skelindex& ix, std::uint64_t skel, int len, int i);

/// Files what was added; after it, ix can be searched.
void skelready(skelindex& ix);

// The search of a name is defined here and always inlined into the
// engine's decision: as calls the two cost about 20 instructions a name
// more (level 3, 1023 patterns, generated filelists), and letting the
// compiler inline the whole decision instead about 7.

namespace skeldetail {

struct skipset {
  bool keep[256] = {};
  constexpr skipset() {
    for (int c = 0; c < 256; ++c) keep[c] = true;
    for (const char* p = "*AEIOUYV?"; *p; ++p) keep[static_cast<unsigned char>(*p)] = false;
  }
};
inline constexpr skipset skip;

// For every byte: bit 0 set when the skeleton keeps it, bit 16 when it is
// a ".", so that one look-up a byte gives both masks of the first nine.
struct byteclass {
  std::uint32_t bits[256] = {};
  constexpr byteclass() {
    for (int c = 0; c < 256; ++c) bits[c] = skip.keep[c] ? 1 : 0;
    bits[static_cast<unsigned char>('.')] = 1 << 16;
  }
};
inline constexpr byteclass classes;

// For every mask of kept bytes among the first eight: where its first
// seven places come from (8 stands for a zero byte), and their number.
struct compacttable {
  unsigned char at[256][skelmax + 1] = {};
  constexpr compacttable() {
    for (unsigned m = 0; m < 256; ++m) {
      unsigned n = 0;
      for (unsigned k = 0; k < 8; ++k)
        if ((m >> k & 1) && n < skelmax) at[m][n++] = static_cast<unsigned char>(k);
      at[m][skelmax] = static_cast<unsigned char>(n);
      for (; n < skelmax; ++n) at[m][n] = 8;
    }
  }
};
inline constexpr compacttable compact;

// The six pairs of blocks ({0,1}, {2,3}, {4,5}, {6}, numbered 0 to 3), in
// the order of the skeleton length that holds both: a skeleton of 5 places
// holds the first pair, of 6 the first three, of 7 all six.
inline constexpr int blockfirst[6] = {0, 0, 1, 0, 1, 2};
inline constexpr int blocksecond[6] = {1, 2, 2, 3, 3, 3};
inline constexpr int blockpairsof[skelmax + 1] = {0, 0, 0, 0, 1, 1, 3, 6};

// The key of block pair b of a skeleton: its number above the bytes of
// its two blocks.
inline std::uint64_t blockkey(std::uint64_t skel, int b) {
  std::uint64_t lo = (skel >> (16 * blockfirst[b])) & 0xFFFF;
  std::uint64_t hi = (skel >> (16 * blocksecond[b])) & 0xFFFF;
  return static_cast<std::uint64_t>(b + 1) << 56 | hi << 16 | lo;
}

inline std::uint64_t keyof(const skelent& e) { return blockkey(e.skel, e.pair); }

// Places 0 to min(lengths) - 1 where the two skeletons hold the same byte.
inline int equalplaces(std::uint64_t a, int alen, std::uint64_t b, int blen) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t x = a ^ b;
  std::uint64_t equal = ~(((x & low7) + low7) | x) & ~low7;  // the high bit of each equal byte
  equal &= lowbytes(std::min(alen, blen));
  // Adds up the bits with one multiplication: the build has no popcount
  // instruction, and the library's cost 11% of the level-3 decision.
  return static_cast<int>(((equal >> 7) * 0x0101010101010101ull) >> 56);
}

}  // namespace skeldetail

/// The first seven places of the listed name's skeleton into skel.
/// Returns the number of places, at most seven.
[[gnu::always_inline]] inline int nameskel(const textview& v, std::uint64_t& skel) {
  using namespace skeldetail;
  std::ptrdiff_t k = 0;
  int shift = 0;
  skel = 0;
  if (v.wide) {
    // The first eight bytes without a branch: the kept bytes and the dots
    // of the first nine as masks, the kept ones before the first dot and
    // the name's end gathered from a table; the ninth byte only tells
    // whether the name goes on. Where the walk below stops is as random as
    // the names and was mispredicted about once a name: at level 3 over 32
    // MiB of generated filelists (1023 patterns) callgrind's branch
    // simulation counts 2.65 M mispredicted branches with the walk alone
    // and 2.33 M with this, at the same number of instructions.
    unsigned char first[16] = {};
    std::memcpy(first, v.b, 8);
    std::uint32_t bits = 0;
    for (int j = 0; j < 9; ++j) bits |= classes.bits[v.b[j]] << j;
    std::uint32_t dots = bits >> 16 | 1u << 9;
    std::uint32_t before = (dots & (0u - dots)) - 1;
    std::uint32_t taken = before & ((1u << std::min<std::ptrdiff_t>(v.len, 9)) - 1);
    const unsigned char* from = compact.at[bits & taken & 0xFF];
    for (int j = 0; j < skelmax; ++j) skel |= static_cast<std::uint64_t>(first[from[j]]) << (8 * j);
    int n = from[skelmax];
    // A name whose ninth byte comes before its first dot goes on byte by
    // byte; such names are rare.
    if ((taken >> 8) == 0 || n == skelmax) return n;
    k = 8;
    shift = 8 * n;
  }
  // The places are gathered without a branch per byte, since vowels and
  // consonants alternate at random: each byte waits only on the shift that
  // the bytes before it moved, and the walk stops at the seventh place.
  for (; k < v.len && shift < 8 * skelmax; ++k) {
    if (v.b[k] == '.') break;
    unsigned take = skip.keep[v.b[k]];
    skel |= static_cast<std::uint64_t>(v.b[k] * take) << shift;
    shift += 8 * static_cast<int>(take);
  }
  return shift / 8;
}

/// The smallest index below best of a pattern whose skeleton agrees with
/// the name's (skel of len places, five or more) in five places, or best.
[[gnu::always_inline]] inline int skelfind(const skelindex& ix, std::uint64_t skel, int len,
                                           int best) {
  using namespace skeldetail;
  for (int b = 0; b < blockpairsof[len]; ++b) {
    std::uint64_t key = blockkey(skel, b);
    if (!ix.pairs.mayhold(key)) continue;
    bucket at = ix.pairs.find(key);
    const skelent* e = ix.ents + at.first;
    for (const skelent* last = e + at.count; e < last && e->index < best; ++e) {
      if (equalplaces(e->skel, e->len, skel, len) >= 5) {
        best = e->index;
        break;
      }
    }
  }
  return best;
}
