// The tree of Soundex codes for test 3: the sound forms "*CODE*.*" whose
// CODE is a letter and up to five code digits, as the loader makes them.
// A name code of the shape the scanner makes (a letter, the digits 1 to 6,
// a "." at its end) holds its only letter first, so such a code hits
// exactly when it begins the name code. The tree's nodes are code
// prefixes: node 0 is a dead end, node 1 + L the letter L, and a walk
// takes one step a digit, keeping the smallest pattern index of a code that
// ends on its way. A listed name is walked while its code is made, only as
// far as the tree goes, since past the tree's depth no code can begin it.
// The tree takes 81 KiB at most, 16 bytes a node; with the sound forms of
// 1023 generated patterns a generated name costs about 125 instructions,
// the making of its code included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "scan/textview.h"

constexpr int codedigits = 6;  // the digits 1 to 6
// The most digits a code in the tree has: as many as a name code has, so
// that a walk past a name code's last digit always ends at the dead end.
constexpr int codedepth = 5;
constexpr int codenodemax = 27 + codedepth * patmax;

/// A node that ends no code.
constexpr std::uint16_t noown = 0xFFFF;
static_assert(patmax < noown, "a pattern index fits a node");

// A node's children and its own index share 16 bytes: a step of the walk
// then misses the cache once, not twice. Child 0, the step of a byte that
// adds no digit, is the node itself, so that a walk takes every byte's step
// without asking whether it adds one.
struct codenode {
  std::uint16_t child[1 + codedigits];  // by digit 1 to 6, 0 for none; child 0 the node itself
  std::uint16_t own;                    // smallest index of the code ending here, or noown
};

struct codetree {
  codenode node[codenodemax];
  int nodes;
};

/// Whether the len bytes at text are a code the tree can hold: a letter
/// A to Z and up to five digits 1 to 6.
bool codeshape(const unsigned char* text, int len);

/// Whether namecode has the shape the scanner gives a name code: a letter
/// A to Z, digits 1 to 6, a "." and its end.
bool plaincode(const char* namecode);

/// Empties t for a new table.
void codeclear(codetree& t);

/// Adds the code at text (len bytes, of codeshape) of pattern i.
void codeadd(codetree& t, const unsigned char* text, int len, int i);

/// For namecode of plaincode's shape: the smallest index below best of a
/// code in t that begins it, or best.
int codefind(const codetree& t, const char* namecode, int best);

/// For the listed name v (letters and dots): the smallest index below best
/// of a code in t that begins the name's Soundex code, or best. lettered
/// is cleared when the name holds no letter (its code is then "").
/// Defined here and always inlined into the engine's decision.
[[gnu::always_inline]] inline int codename(const codetree& t, const textview& v, int best,
                                           bool& lettered) {
  using namespace soundexdetail;
  // The code is made as soundexsteps makes it (match/soundex.h), byte by
  // byte, the tree walked a step a byte. A byte that adds no digit takes
  // child 0, the node itself; the walk ends at the dead end, where the
  // digits have left the tree, and no code of the tree is longer than a
  // name code, so the five digits need no count of their own. Without the
  // count and the test for a NUL byte (a name holds none) a name cost about
  // 125 instructions instead of 180 (level 3, 1023 patterns, generated
  // filelists).
  const unsigned char* b = v.b;
  std::ptrdiff_t n = v.len;
  std::ptrdiff_t i = 0;
  while (i < n && table.letter[b[i]] == 0) ++i;
  lettered = i < n;
  if (!lettered) return best;
  // The 'PH' rule: the first letter becomes "F" and the "H" an "A", the
  // byte the next one is compared with.
  unsigned char letter = static_cast<unsigned char>(table.letter[b[i]]);
  unsigned before = b[i];
  if (i + 1 < n && letter == 'P' && table.letter[b[i + 1]] == 'H') {
    letter = 'F';
    before = 'A';
    ++i;
  }
  unsigned node = 1u + (letter - 'A');
  unsigned own = t.node[node].own;
  for (++i; i < n; ++i) {
    unsigned c = b[i];
    // A byte equal to the one before it adds nothing.
    unsigned d = table.number[c] & (0u - static_cast<unsigned>(c != before));
    before = c;
    node = t.node[node].child[d];
    unsigned o = t.node[node].own;
    // Whether a code ends here is no more foreseeable than the digits.
    own = own ^ ((own ^ o) & (0u - static_cast<unsigned>(o < own)));
    if (node == 0) break;
  }
  return own == noown ? best : std::min(best, static_cast<int>(own));
}
