// The tree of Soundex codes for test 3: the sound forms "*CODE*.*" whose
// CODE is a letter and up to six code digits, as the loader makes them.
// A name code of the shape the scanner makes (a letter, the digits 1 to 6,
// a "." at its end) holds its only letter first, so such a code hits
// exactly when it begins the name code. The tree's nodes are code
// prefixes: node 0 is a dead end, node 1 + L the letter L, and a walk
// takes one step a digit, keeping the smallest pattern index of a code that
// ends on its way. A listed name is walked while its code is made, only as
// far as the tree goes, since past the tree's depth no code can begin it.
// The tree takes 96 KiB at most, 16 bytes a node; with the sound forms of
// 1023 generated patterns a generated name costs about 145 instructions,
// the making of its code included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "scan/textview.h"

constexpr int codedigits = 6;
constexpr int codenodemax = 27 + codedigits * patmax;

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
/// A to Z and up to six digits 1 to 6.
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
/// Defined here and always inlined into the engine's decision, the walk
/// of soundexsteps with it: as a call that walk cost about 50
/// instructions a name more (level 3, 1023 patterns, generated filelists).
[[gnu::always_inline]] inline int codename(const codetree& t, const textview& v, int best,
                                           bool& lettered) {
  int node = 0;
  unsigned own = noown;
  auto first = [&](char c) {
    node = 1 + (c - 'A');
    own = t.node[node].own;
    return true;
  };
  auto step = [&](unsigned d) {
    node = t.node[node].child[d];
    unsigned o = t.node[node].own;
    // Whether a code ends here is no more foreseeable than the digits.
    own = own ^ ((own ^ o) & (0u - static_cast<unsigned>(o < own)));
    return node != 0;
  };
  std::size_t made = soundexsteps(reinterpret_cast<const char*>(v.b),
                                  static_cast<std::size_t>(v.len), first, step);
  lettered = made != 0;
  return own == noown ? best : std::min(best, static_cast<int>(own));
}
