// The indexed decision. The straight loop runs the matchers against every
// pattern; here each test becomes a few table look-ups per name:
//  - test 1: the wild form "*P*.*" of a plain P (no "*", "?" or "[")
//    matches exactly when P stands at the first occurrence of its first
//    byte in the name and a "." follows after it. So only the first
//    occurrence of each byte is looked at, and P is found in a hash keyed
//    by its bytes. A form whose P begins with another literal is bound to
//    that literal's first occurrence too, and only the rest of it goes
//    through smatch there;
//  - test 2: five equal places out of at most seven leave at most two
//    unequal ones, so one of the place groups {0,1}, {2,3}, {4,5,6} of the
//    two skeletons agrees whole. The patterns are listed under their groups
//    and the few found under the name's groups are counted exactly;
//  - test 3: the sound form "*CODE*.*" is found in the name code as P is
//    found in the name.
// Forms of any other shape go through the matchers, in table order, and only
// while they can still beat the best hit found so far.
#include "scan/engine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "match/similar.h"
#include "match/smatch.h"

namespace {

constexpr int none = INT_MAX;  // no pattern found
constexpr int textmax = 7;     // longest plain text held in a hash key

// ---- Plain texts: test 1 on names, test 3 on name codes ----

constexpr int lithashbits = 11;  // 2048 slots: at most half full with patmax texts
constexpr int lithashsize = 1 << lithashbits;

// A form bound to the first occurrence of its first byte; rest is what
// follows that byte in the form.
struct anchent {
  int index;
  const char* rest;
};

struct litindex {
  int single[256];                  // smallest index of a one-byte text, or none
  std::uint8_t pair[65536 / 8];     // a bit per two-byte text
  std::uint8_t tri[65536];          // lengths 3 to 7 (bit L - 3) by hashed first three bytes
  std::uint64_t keys[lithashsize];  // packed texts; 0 is an empty slot
  int vals[lithashsize];            // smallest index with that text
  int anchfirst[257];               // the forms of byte c: anch[anchfirst[c]] up to anch[anchfirst[c + 1]]
  anchent anch[patmax];
  bool anyanch;
};

// A text of n bytes (1 to 7) and its length in one word, never 0.
std::uint64_t pack(const unsigned char* t, int n) {
  std::uint64_t key = static_cast<std::uint64_t>(n) << 56;
  for (int j = 0; j < n; ++j) key |= static_cast<std::uint64_t>(t[j]) << (8 * j);
  return key;
}

std::uint32_t slotof(std::uint64_t key, int bits) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

unsigned trihash(const unsigned char* t) {
  std::uint32_t v = t[0] | static_cast<std::uint32_t>(t[1]) << 8 | static_cast<std::uint32_t>(t[2]) << 16;
  return (v * 0x9E3779B1u) >> 16;
}

unsigned pairof(const unsigned char* t) { return static_cast<unsigned>(t[0]) << 8 | t[1]; }

void litclear(litindex& ix) {
  std::fill(std::begin(ix.single), std::end(ix.single), none);
  std::memset(ix.pair, 0, sizeof ix.pair);
  std::memset(ix.tri, 0, sizeof ix.tri);
  std::memset(ix.keys, 0, sizeof ix.keys);
  std::fill(std::begin(ix.anchfirst), std::end(ix.anchfirst), 0);
  ix.anyanch = false;
}

int litprobe(const litindex& ix, std::uint64_t key) {
  for (std::uint32_t s = slotof(key, lithashbits);; s = (s + 1) & (lithashsize - 1)) {
    if (ix.keys[s] == key) return ix.vals[s];
    if (ix.keys[s] == 0) return none;
  }
}

// Adds a plain text; the patterns come in table order, so the first index
// stored for a text is its smallest.
void litadd(litindex& ix, const unsigned char* t, int n, int index) {
  if (n == 1) {
    ix.single[t[0]] = std::min(ix.single[t[0]], index);
    return;
  }
  std::uint64_t key = pack(t, n);
  std::uint32_t s = slotof(key, lithashbits);
  while (ix.keys[s] != 0 && ix.keys[s] != key) s = (s + 1) & (lithashsize - 1);
  if (ix.keys[s] == key) return;
  ix.keys[s] = key;
  ix.vals[s] = index;
  if (n == 2) {
    unsigned p = pairof(t);
    ix.pair[p >> 3] |= static_cast<std::uint8_t>(1u << (p & 7));
  } else {
    ix.tri[trihash(t)] |= static_cast<std::uint8_t>(1u << (n - 3));
  }
}

// The smallest index below best of a form that matches text (len bytes,
// its last "." at lastdot, or -1). Only the first occurrence of each byte
// can start a hit; a plain text must end at or before lastdot.
int litfind(const litindex& ix, const char* text, std::ptrdiff_t len, std::ptrdiff_t lastdot, int best) {
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  std::uint64_t seen[4] = {0, 0, 0, 0};
  std::ptrdiff_t end = ix.anyanch ? len : lastdot;
  for (std::ptrdiff_t k = 0; k < end; ++k) {
    unsigned c = t[k];
    std::uint64_t bit = 1ull << (c & 63);
    if (seen[c >> 6] & bit) continue;
    seen[c >> 6] |= bit;
    for (int a = ix.anchfirst[c]; a < ix.anchfirst[c + 1] && ix.anch[a].index < best; ++a) {
      if (smatch(ix.anch[a].rest, text + k + 1) == 0) {
        best = ix.anch[a].index;
        break;
      }
    }
    std::ptrdiff_t room = lastdot - k;  // the longest text that leaves the "." after it
    if (room < 1) continue;
    best = std::min(best, ix.single[c]);
    if (room < 2) continue;
    unsigned p = pairof(t + k);
    if (ix.pair[p >> 3] & (1u << (p & 7))) best = std::min(best, litprobe(ix, pack(t + k, 2)));
    if (room < 3) continue;
    unsigned lens = ix.tri[trihash(t + k)];
    if (room < textmax) lens &= (1u << (room - 2)) - 1;
    for (; lens != 0; lens &= lens - 1) {
      int n = std::countr_zero(lens) + 3;
      best = std::min(best, litprobe(ix, pack(t + k, n)));
    }
  }
  return best;
}

// How a wild or sound form can be found: as a plain text "*P*.*", bound to
// its first literal, or only by the matcher.
enum class shape { plain, anchored, other };

shape shapeof(const char* form, const char*& text, int& n) {
  std::size_t len = std::strlen(form);
  if (len < 2 || form[0] != '*' || std::strchr("*?[", form[1]) != nullptr) return shape::other;
  text = form + 1;
  n = static_cast<int>(len) - 4;
  bool tail = len >= 5 && std::strcmp(form + len - 3, "*.*") == 0;
  if (tail && n <= textmax && std::strcspn(text, "*?[") == static_cast<std::size_t>(n))
    return shape::plain;
  return shape::anchored;
}

// ---- Skeletons: test 2 ----

constexpr int simhashbits = 13;  // 8192 slots for at most 3 * patmax groups
constexpr int simhashsize = 1 << simhashbits;
constexpr int skelmax = 7;       // longest skeleton indexed
constexpr int groupend[3] = {2, 4, 7};
constexpr int groupstart[3] = {0, 2, 4};

struct siment {
  std::uint64_t skel;  // the skeleton's places, one a byte, the first lowest
  int len;
  int index;
};

struct simindex {
  std::uint64_t keys[simhashsize];  // group number and its bytes; 0 is an empty slot
  std::uint16_t first[simhashsize];
  std::uint16_t count[simhashsize];
  siment ents[3 * patmax];          // by group key, each key's in table order
};

struct skipset {
  bool on[256] = {};
  constexpr skipset() {
    for (const char* p = "*AEIOUYV?"; *p; ++p) on[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr skipset skipped;

std::uint64_t groupkey(std::uint64_t skel, int g) {
  int width = groupend[g] - groupstart[g];
  std::uint64_t bytes = (skel >> (8 * groupstart[g])) & ((1ull << (8 * width)) - 1);
  return static_cast<std::uint64_t>(g + 1) << 56 | bytes;
}

// The skeleton of a wild form as the similarity test walks it: the bytes
// outside the skip set before its first ".". Returns its length; the first
// seven places go into skel.
int wildskel(const char* wild, std::uint64_t& skel) {
  skel = 0;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(wild); *p && *p != '.'; ++p) {
    if (skipped.on[*p]) continue;
    if (n < skelmax) skel |= static_cast<std::uint64_t>(*p) << (8 * n);
    ++n;
  }
  return n;
}

// Places 0 to min(lengths) - 1 where the two skeletons hold the same byte.
int equalplaces(std::uint64_t a, int alen, std::uint64_t b, int blen) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t x = a ^ b;
  std::uint64_t zero = ~(((x & low7) + low7) | x) & ~low7;  // high bit of each equal byte
  int m = std::min(alen, blen);
  return std::popcount(zero & ((1ull << (8 * m)) - 1));
}

// ---- The whole index ----

// A pattern with a test that only the matchers can make.
struct slowent {
  int index;
  int tests;  // bit t set: test t
};

struct engine {
  const patrec* tab = nullptr;
  int count = 0;
  litindex wild;
  litindex sound;
  simindex sim;
  slowent slow[patmax];
  int slowcount = 0;
};

engine eng;

// What decidefast needs of the name, found in one pass.
struct namefacts {
  std::ptrdiff_t len = 0;
  std::ptrdiff_t lastdot = -1;
  std::uint64_t skel = 0;  // first seven places of the skeleton before the first "."
  int sklen = 0;           // its length, at most seven
};

namefacts scanname(const char* name) {
  namefacts nf;
  bool beforedot = true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p, ++nf.len) {
    if (*p == '.') {
      nf.lastdot = nf.len;
      beforedot = false;
    } else if (beforedot && !skipped.on[*p] && nf.sklen < skelmax) {
      nf.skel |= static_cast<std::uint64_t>(*p) << (8 * nf.sklen);
      ++nf.sklen;
    }
  }
  return nf;
}

// The smallest index below best of a pattern similar to the name.
int simfind(const namefacts& nf, int best) {
  const simindex& ix = eng.sim;
  for (int g = 0; g < 3 && nf.sklen >= groupend[g]; ++g) {
    std::uint64_t key = groupkey(nf.skel, g);
    std::uint32_t s = slotof(key, simhashbits);
    while (ix.keys[s] != 0 && ix.keys[s] != key) s = (s + 1) & (simhashsize - 1);
    if (ix.keys[s] == 0) continue;
    const siment* e = ix.ents + ix.first[s];
    const siment* end = e + ix.count[s];
    for (; e < end && e->index < best; ++e) {
      if (equalplaces(e->skel, e->len, nf.skel, nf.sklen) >= 5) {
        best = e->index;
        break;
      }
    }
  }
  return best;
}

// Whether test t of pattern i hits, made with the matchers.
bool slowtest(int i, int t, const char* name, const char* namecode) {
  const patrec& p = eng.tab[i];
  if (t == 1) return smatch(p.wild, name) == 0;
  if (t == 2) return similar(p.wild, name) == 0;
  return namecode != nullptr && smatch(p.sound, namecode) == 0;
}

// Adds form (of pattern i) to ix; returns false when only the matcher can
// test it. Anchored forms are collected in anch and sorted in later.
bool addform(litindex& ix, const char* form, int i, anchent* anch, unsigned char* anchbyte, int& anchn) {
  const char* text;
  int n;
  shape s = shapeof(form, text, n);
  if (s == shape::other) return false;
  if (s == shape::plain) {
    litadd(ix, reinterpret_cast<const unsigned char*>(text), n, i);
  } else {
    anch[anchn] = {i, form + 2};
    anchbyte[anchn] = static_cast<unsigned char>(form[1]);
    ++anchn;
  }
  return true;
}

// Files the collected anchored forms by their first byte, each byte's in
// table order.
void sortanchored(litindex& ix, const anchent* anch, const unsigned char* anchbyte, int anchn) {
  for (int a = 0; a < anchn; ++a) ++ix.anchfirst[anchbyte[a] + 1];
  for (int c = 0; c < 256; ++c) ix.anchfirst[c + 1] += ix.anchfirst[c];
  int next[256];
  std::copy(ix.anchfirst, ix.anchfirst + 256, next);
  for (int a = 0; a < anchn; ++a) ix.anch[next[anchbyte[a]]++] = anch[a];
  ix.anyanch = anchn > 0;
}

struct groupent {
  std::uint64_t key;
  siment ent;
};

// Lists every pattern with a skeleton of five to seven places under each
// of its whole groups.
void buildsim(const groupent* groups, int n) {
  simindex& ix = eng.sim;
  std::memset(ix.keys, 0, sizeof ix.keys);
  for (int a = 0; a < n;) {
    int b = a;
    while (b < n && groups[b].key == groups[a].key) {
      ix.ents[b] = groups[b].ent;
      ++b;
    }
    std::uint32_t s = slotof(groups[a].key, simhashbits);
    while (ix.keys[s] != 0) s = (s + 1) & (simhashsize - 1);
    ix.keys[s] = groups[a].key;
    ix.first[s] = static_cast<std::uint16_t>(a);
    ix.count[s] = static_cast<std::uint16_t>(b - a);
    a = b;
  }
}

}  // namespace

void buildengine(const patrec* tab, int count) {
  static anchent wildanch[patmax], soundanch[patmax];
  static unsigned char wildbyte[patmax], soundbyte[patmax];
  static groupent groups[3 * patmax];
  int wildn = 0, soundn = 0, groupn = 0;

  eng.tab = tab;
  eng.count = std::clamp(count, 0, patmax);
  eng.slowcount = 0;
  litclear(eng.wild);
  litclear(eng.sound);
  for (int i = 0; i < eng.count; ++i) {
    const patrec& p = tab[i];
    int tests = 0;
    if (!addform(eng.wild, p.wild, i, wildanch, wildbyte, wildn)) tests |= 1 << 1;
    // The similarity test needs a wild form of nine characters or more and
    // five skeleton places.
    std::uint64_t skel;
    int len = wildskel(p.wild, skel);
    if (std::strlen(p.wild) >= 9 && len >= 5) {
      if (len > skelmax) {
        tests |= 1 << 2;
      } else {
        for (int g = 0; g < 3 && len >= groupend[g]; ++g) groups[groupn++] = {groupkey(skel, g), {skel, len, i}};
      }
    }
    // An empty sound form never hits.
    if (p.sound[0] != '\0' && !addform(eng.sound, p.sound, i, soundanch, soundbyte, soundn)) tests |= 1 << 3;
    if (tests != 0) eng.slow[eng.slowcount++] = {i, tests};
  }
  sortanchored(eng.wild, wildanch, wildbyte, wildn);
  sortanchored(eng.sound, soundanch, soundbyte, soundn);
  std::stable_sort(groups, groups + groupn,
                   [](const groupent& a, const groupent& b) { return a.key < b.key; });
  buildsim(groups, groupn);
}

hit decidefast(const char* name, const char* namecode, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  namefacts nf = scanname(name);

  // best is index * 4 + test, so that the smaller value is the earlier hit.
  int best = none;
  int i = litfind(eng.wild, name, nf.len, nf.lastdot, none);
  if (i != none) best = i * 4 + 1;
  // A later test can only win with a smaller pattern index.
  if (level >= 2 && nf.len >= 5 && nf.sklen >= 5) {
    int bound = best == none ? none : best / 4;
    i = simfind(nf, bound);
    if (i < bound) best = i * 4 + 2;
  }
  if (level == 3 && namecode != nullptr) {
    int bound = best == none ? none : best / 4;
    namefacts cf = scanname(namecode);
    i = litfind(eng.sound, namecode, cf.len, cf.lastdot, bound);
    if (i < bound) best = i * 4 + 3;
  }

  for (int s = 0; s < eng.slowcount; ++s) {
    const slowent& e = eng.slow[s];
    if (best != none && e.index > best / 4) break;
    for (int t = 1; t <= level; ++t) {
      if (best != none && e.index * 4 + t >= best) break;
      if ((e.tests & (1 << t)) && slowtest(e.index, t, name, namecode)) {
        best = e.index * 4 + t;
        break;
      }
    }
  }
  if (best == none) return {-1, 0};
  return {best / 4, best % 4};
}
