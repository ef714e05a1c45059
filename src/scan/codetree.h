// The tree of Soundex codes for test 3: the sound forms "*CODE*.*" whose
// CODE is a letter and up to five code digits, as the loader makes them.
// A name code of the shape the scanner makes (a letter, the digits 1 to 6,
// a "." at its end) holds its only letter first, so such a code hits
// exactly when it begins the name code. The tree's nodes are code
// prefixes: node 0 is a dead end, node 1 + L the letter L, and a walk
// takes one step a digit, keeping the smallest pattern index of a code that
// ends on its way, only as far as the tree goes, since past the tree's
// depth no code can begin a name code. The tree takes 81 KiB at most, 16
// bytes a node. A name of fewer than 16 bytes read in place has its code
// made from the marks of its 16 bytes at once and takes five digits
// whatever its length: about 115 instructions with the sound forms of 1023
// generated patterns, as many as the walk byte by byte, but without its
// end, which was mispredicted about once a name (level 3, 32 MiB of
// generated filelists: 2.17 million mispredicted branches in callgrind's
// simulation before, 1.90 after; the run 3 to 4% shorter). The letter and
// the first three digits are one look-up in a table of 36 KiB made once,
// then two steps are walked: three loads one after the other instead of
// six, 2% off the run.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/bytescan.h"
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

// Where a walk stands after a letter and three steps (the digits 0 to 6,
// 0 for a step that adds none): the smallest index of a code on its way,
// and the node it reached.
struct codefirst {
  std::uint16_t own;
  std::uint16_t node;
};
constexpr int codefirsts = 26 * 7 * 7 * 7;

struct codetree {
  codenode node[codenodemax];
  int nodes;
  codefirst first[codefirsts];  // by letter and three digits, made by codeready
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

/// Makes the walks' first steps ready once the codes are added; after it,
/// t can be searched.
void codeready(codetree& t);

/// For namecode of plaincode's shape: the smallest index below best of a
/// code in t that begins it, or best.
int codefind(const codetree& t, const char* namecode, int best);

namespace codedetail {

// The code digit of each letter, as lettervalues looks it up.
constexpr lettertable lettersdigits() {
  lettertable t;
  for (int l = 0; l < 26; ++l)
    t.value[1 + l] = static_cast<unsigned char>(soundexdetail::digits[l] - '0');
  return t;
}
inline constexpr lettertable digitof = lettersdigits();

}  // namespace codedetail

/// A short name's Soundex code as the walk takes it: its letter, and the
/// digit of each byte with a mark for each byte that adds its digit; the
/// code is the letter and the digits of the first five bytes marked.
struct namesound {
  unsigned letter;       // A to Z, or 0 when the name holds no letter
  std::uint64_t digits;  // byte i's digit from bit 4i, 0 past the name
  unsigned adds;         // bit i: byte i adds its digit
};

/// The code of the len bytes at b (len below 16, 16 bytes readable from b,
/// no NUL byte among the len) as soundexcode makes it, made from the marks
/// of all 16 bytes at once: no loop ends where the name does.
[[gnu::always_inline]] inline namesound shortsound(const unsigned char* b, std::ptrdiff_t len) {
  lettermarks m = lettervalues(reinterpret_cast<const char*>(b), codedetail::digitof);
  unsigned inname = (1u << len) - 1;
  unsigned letters = m.letters & inname;
  if (letters == 0) return {0, 0, 0};
  int first = std::countr_zero(letters);
  unsigned letter = static_cast<unsigned char>(soundexdetail::table.letter[b[first]]);
  // The 'PH' rule changes only the letter: the "H" adds no digit, and the
  // byte after it is compared with an "A" instead of the "H", which makes
  // a difference only to an "A" or an "H", and they add none either.
  bool ph = letter == 'P' && first + 1 < len && soundexdetail::table.letter[b[first + 1]] == 'H';
  letter = ph ? 'F' : letter;
  // The bytes after the first letter that are letters with a digit and
  // not the very same byte as the one before.
  unsigned adds = m.fresh & inname & (0u - (2u << first));
  return {letter, m.values & ((std::uint64_t{1} << (4 * len)) - 1), adds};
}

/// For the listed name v (letters and dots): the smallest index below best
/// of a code in t that begins the name's Soundex code, or best. lettered
/// is cleared when the name holds no letter (its code is then "").
/// Defined here and always inlined into the engine's decision.
[[gnu::always_inline]] inline int codename(const codetree& t, const textview& v, int best,
                                           bool& lettered) {
  using namespace soundexdetail;
  if (v.wide && v.len < 16) {
    namesound s = shortsound(v.b, v.len);
    lettered = s.letter != 0;
    if (!lettered) return best;
    // Five digits whatever the name: past the code's last digit come the
    // digits of byte 15, which are 0, and a step of 0 stays where it is.
    // The letter and the first three digits are looked up at once, then
    // the walk takes two steps.
    unsigned digit[codedepth];
    unsigned adds = s.adds;
    for (unsigned& d : digit) {
      unsigned at = static_cast<unsigned>(std::countr_zero(adds | 0x8000u));
      adds &= adds - 1;
      d = static_cast<unsigned>(s.digits >> (4 * at)) & 0xF;
    }
    const codefirst& f = t.first[((s.letter - 'A') * 7 + digit[0]) * 49 + digit[1] * 7 + digit[2]];
    unsigned own = f.own;
    unsigned node = f.node;
    for (int j = 3; j < codedepth; ++j) {
      node = t.node[node].child[digit[j]];
      own = std::min(own, static_cast<unsigned>(t.node[node].own));
    }
    return own == noown ? best : std::min(best, static_cast<int>(own));
  }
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
