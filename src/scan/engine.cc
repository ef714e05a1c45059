// The indexed decision: an index over the pattern table, built once after
// loading, that gives a listed name the same first hit as the straight loop
// (the same pattern, the same test) with a few table look-ups instead of
// running the matchers against every pattern.
#include "scan/engine.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "match/similar.h"
#include "match/smatch.h"
#include "match/soundex.h"

namespace {

constexpr int none = INT_MAX;  // no pattern found
constexpr int textmax = 7;     // longest plain text indexed
constexpr int skelmax = 7;     // longest skeleton indexed

// A form bound to the first occurrence of its first byte; rest is what
// follows that byte in the form.
struct anchent {
  int index;
  const char* rest;
};

// A plain text of one to seven bytes.
struct litent {
  unsigned char text[textmax];
  int len;
  int index;
};

constexpr int leadbits = 16;
constexpr int leadslotmax = 2 * patmax;  // at most half full
static_assert((patmax & (patmax - 1)) == 0, "the hash of leads has a power of two slots");

// The plain and anchored texts of the wild forms (test 1) or of the sound
// forms (test 3). A text is known by its lead, its first leadlen bytes
// (leadlen the length of the shortest text): the texts are filed by lead in
// a hash, and a filter holds a bit for every lead hashed.
struct litindex {
  litent texts[patmax];  // by lead, each lead's in table order
  int textn;
  int leadlen;
  std::uint64_t lead[(1 << leadbits) / 64];
  std::uint64_t leadkeys[leadslotmax];  // see leadkey; 0 is an empty slot
  std::uint32_t leadat[leadslotmax];    // first text << 16 | count
  std::uint32_t leadmask;
  int anchfirst[257];  // forms of byte c: anch[anchfirst[c]] up to anch[anchfirst[c + 1]]
  anchent anch[patmax];
  bool anyanch;  // holds an anchored form
};

// Whether an index holds any form, plain or anchored.
bool holdsany(const litindex& ix) { return ix.textn > 0 || ix.anyanch; }

// The codes of the shape the scanner makes: a tree whose nodes are code
// prefixes. Node 0 is a dead end; node 1 + L is the letter L.
constexpr int codedigits = 6;
constexpr int codenodemax = 27 + codedigits * patmax;

// A node's children and its own index share 16 bytes: a step of the walk
// then misses the cache once, not twice. Child 0, the step of a byte that
// adds no digit, is the node itself, so that a walk takes every byte's step
// without asking whether it adds one.
constexpr std::uint16_t noown = 0xFFFF;
static_assert(patmax < noown, "a pattern index fits a node");

struct codenode {
  std::uint16_t child[1 + codedigits];  // by digit 1 to 6, 0 for none; child 0 the node itself
  std::uint16_t own;                    // smallest index of the code ending here, or noown
};

struct codetree {
  codenode node[codenodemax];
  int nodes;
};

struct siment {
  std::uint64_t skel;  // the skeleton's first seven places, one a byte, the first lowest
  int len;
  int index;
};

// The six pairs of blocks ({0,1}, {2,3}, {4,5}, {6}, numbered 0 to 3), in
// the order of the skeleton length that holds both: a skeleton of 5 places
// holds the first pair, of 6 the first three, of 7 all six.
constexpr int blockfirst[6] = {0, 0, 1, 0, 1, 2};
constexpr int blocksecond[6] = {1, 2, 2, 3, 3, 3};
constexpr int blockpairsof[skelmax + 1] = {0, 0, 0, 0, 1, 1, 3, 6};

constexpr int simslotmax = 16 * patmax;  // at most 6 keys a pattern, at most half full

// Most keys of a name are held by no pattern; a bit per hashed key tells
// so without a probe of the hash, whose collisions cost a misprediction.
constexpr int simfilterbits = 16;

struct simindex {
  std::uint64_t filter[(1 << simfilterbits) / 64];
  std::uint64_t keys[simslotmax];     // see blockkey; 0 is an empty slot
  std::uint32_t buckets[simslotmax];  // first entry << 16 | count
  std::uint32_t slotmask;
  siment ents[6 * patmax];  // by key, each key's in table order
};

// A pattern with a test that only the matchers can make.
struct slowent {
  int index;
  int tests;  // bit t set: test t
};

struct engine {
  const patrec* tab = nullptr;
  litindex wild;
  litindex sound;     // every sound text
  litindex oddsound;  // the sound texts that the code tree does not hold
  codetree codes;
  simindex sim;
  slowent slow[patmax];
  int slowcount = 0;
  bool treeonly = false;  // the code tree holds every sound form test 3 can hit
};

engine eng;

struct skipset {
  bool keep[256] = {};
  constexpr skipset() {
    for (int c = 0; c < 256; ++c) keep[c] = true;
    for (const char* p = "*AEIOUYV?"; *p; ++p) keep[static_cast<unsigned char>(*p)] = false;
  }
};
constexpr skipset skip;

std::uint64_t lowbytes(int n) { return (1ull << (8 * n)) - 1; }

// The key of block pair b of a skeleton: its number above the bytes of
// its two blocks ({0,1}, {2,3}, {4,5}, {6}).
std::uint64_t blockkey(std::uint64_t skel, int b) {
  std::uint64_t lo = (skel >> (16 * blockfirst[b])) & 0xFFFF;
  std::uint64_t hi = (skel >> (16 * blocksecond[b])) & 0xFFFF;
  return static_cast<std::uint64_t>(b + 1) << 56 | hi << 16 | lo;
}

std::uint64_t keyhash(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

std::uint32_t slotof(std::uint64_t key) {
  return static_cast<std::uint32_t>(keyhash(key) >> 40) & eng.sim.slotmask;
}

// The number of a key's bit in the filter.
std::uint32_t filterof(std::uint64_t key) {
  return static_cast<std::uint32_t>(keyhash(key) >> (64 - simfilterbits));
}

bool isupper(unsigned c) { return c >= 'A' && c <= 'Z'; }

bool iscodedigit(unsigned c) { return c >= '1' && c <= '6'; }

// ---- Deciding ----

// Whether byte c is met for the first time.
struct seenset {
  std::uint64_t words[4] = {0, 0, 0, 0};
  bool first(unsigned c) {
    std::uint64_t bit = 1ull << (c & 63);
    bool fresh = (words[c >> 6] & bit) == 0;
    words[c >> 6] |= bit;
    return fresh;
  }
};

// A name or a name code with its length and its last ".". It is read in
// place: reading bytes back from a copy just made stalls, which cost 30 ns
// a name.
struct textview {
  const unsigned char* b;
  std::ptrdiff_t len;
  std::ptrdiff_t lastdot;  // -1 when it holds no "."
};

textview viewof(const char* text) {
  textview v;
  v.b = reinterpret_cast<const unsigned char*>(text);
  v.len = static_cast<std::ptrdiff_t>(std::strlen(text));
  const char* dot = std::strrchr(text, '.');
  v.lastdot = dot != nullptr ? dot - text : -1;
  return v;
}

// Test 1: the wild form "*P*.*" of a plain P (no "*", "?" or "[") matches
// exactly when P stands at the first occurrence of its first byte in the
// name and a "." follows after it. At each place where a text fits before
// the last ".", the lead that begins there is looked up, first in the
// filter, then, rarely, in the hash, and the texts of that lead are checked
// exactly, the first occurrence included. A form whose P begins with another literal is bound
// to that literal's first occurrence too, and only the rest of it goes
// through smatch there. Test 3 finds the sound form "*CODE*.*" in the name
// code the same way.

// The smallest index below best of an anchored form that matches the text:
// the rest of the form must match from just after the first occurrence of
// its first byte.
int anchfind(const litindex& ix, const textview& v, const char* text, int best) {
  seenset seen;
  for (std::ptrdiff_t k = 0; k < v.len; ++k) {
    unsigned c = v.b[k];
    if (!seen.first(c)) continue;
    for (int a = ix.anchfirst[c]; a < ix.anchfirst[c + 1] && ix.anch[a].index < best; ++a) {
      if (smatch(ix.anch[a].rest, text + k + 1) == 0) {
        best = ix.anch[a].index;
        break;
      }
    }
  }
  return best;
}

// The number of the filter bit for the text held in the low bytes of key.
std::uint32_t leadof(std::uint64_t key) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - leadbits));
}

bool bitat(const std::uint64_t* bits, std::uint32_t n) { return (bits[n >> 6] >> (n & 63)) & 1; }

// The n bytes (one to seven) at p as a key, the first lowest. Where eight
// bytes can be read at p, one load and a mask make it.
std::uint64_t leadkey(const unsigned char* p, int n, bool eight) {
  std::uint64_t key = 0;
  if (eight && std::endian::native == std::endian::little) {
    std::memcpy(&key, p, sizeof key);
    return key & lowbytes(n);
  }
  for (int j = 0; j < n; ++j) key |= static_cast<std::uint64_t>(p[j]) << (8 * j);
  return key;
}

std::uint32_t leadslot(const litindex& ix, std::uint64_t key) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & ix.leadmask;
}

// The smallest index below best of the texts of lead key that stand at
// place k, end at or before the last "." and begin at the first occurrence
// of their first byte.
int startfind(const litindex& ix, std::uint64_t key, const textview& v, std::ptrdiff_t k,
              int best) {
  std::uint32_t s = leadslot(ix, key);
  while (ix.leadkeys[s] != key) {
    if (ix.leadkeys[s] == 0) return best;
    s = (s + 1) & ix.leadmask;
  }
  const litent* e = ix.texts + (ix.leadat[s] >> 16);
  for (const litent* last = e + (ix.leadat[s] & 0xFFFF); e < last && e->index < best; ++e) {
    if (k + e->len <= v.lastdot &&
        std::memcmp(v.b + k, e->text, static_cast<std::size_t>(e->len)) == 0 &&
        std::memchr(v.b, e->text[0], static_cast<std::size_t>(k)) == nullptr)
      return e->index;
  }
  return best;
}

// The smallest index below best of a form that matches the text. Where
// leads were looked for by an automaton over the places before the last "."
// (one dependent look-up a byte in a table of about 900 KB for 1023
// patterns, behind the same filter), a level-3 run (1023 patterns,
// generated filelists) spent about 4% of its time in that table.
int litfind(const litindex& ix, const textview& v, const char* text, int best) {
  if (ix.anyanch) best = anchfind(ix, v, text, best);
  // An index never built holds no text and no lead length.
  if (ix.textn == 0) return best;
  // The text and the NUL byte after it can be read.
  std::ptrdiff_t readable = v.len + 1;
  for (std::ptrdiff_t k = 0; k + ix.leadlen <= v.lastdot; ++k) {
    std::uint64_t key = leadkey(v.b + k, ix.leadlen, k + 8 <= readable);
    if (bitat(ix.lead, leadof(key))) best = startfind(ix, key, v, k, best);
  }
  return best;
}

// The smallest index below best of a sound form that matches the name code.
// A name code of the shape the scanner makes (a letter, the digits 1 to 6,
// a "." at its end) holds its only letter first, so a code of the same shape
// hits exactly when it begins the name code: such a name code walks the code
// tree, one step a digit, and meets the other forms in their own index. Any
// other name code meets every form.
int soundfind(const char* namecode, int best) {
  const codetree& t = eng.codes;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(namecode);
  if (isupper(b[0])) {
    int node = 1 + (b[0] - 'A');
    std::uint16_t own = t.node[node].own;
    std::ptrdiff_t j = 1;
    // Past the tree's depth the walk stays at the dead end, node 0.
    for (; iscodedigit(b[j]); ++j) {
      node = t.node[node].child[b[j] - '0'];
      own = std::min(own, t.node[node].own);
    }
    int found = own == noown ? best : std::min(best, static_cast<int>(own));
    if (b[j] == '.' && b[j + 1] == '\0')
      return holdsany(eng.oddsound) ? litfind(eng.oddsound, viewof(namecode), namecode, found)
                                    : found;
  }
  return litfind(eng.sound, viewof(namecode), namecode, best);
}

// Test 3 for a listed name when the code tree holds every sound form that
// can hit: the name's code is made only as far as the tree goes, since past
// the tree's depth no pattern's code can begin it. Making the whole code
// and then walking it cost about 225 instructions a name (level 3, 1023
// patterns, generated filelists). A walk that asked of every byte whether
// it adds a digit took about 64 ns a name at level 3 (1023 patterns,
// 262144 generated names), one that steps on every byte about 57.
int soundname(const textview& v, int best) {
  const codetree& t = eng.codes;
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
  // A name without a letter has the code "", its name code ".".
  if (made == 0) return soundfind(".", best);
  return own == noown ? best : std::min(best, static_cast<int>(own));
}

// Test 2: five equal places out of at most seven leave at most two unequal
// ones (a place past the shorter skeleton counts as unequal). Cut the seven
// places into the blocks {0,1}, {2,3}, {4,5}, {6}: two blocks at least agree
// whole. Each pattern is filed under every pair of its blocks, and the few
// patterns found under the name's block pairs are counted exactly.

// The first seven places of the name's skeleton: the bytes outside the skip
// set before its first ".". They are gathered without a branch per byte,
// since vowels and consonants alternate at random. Returns the number of
// places, at most seven.
// Each byte waits only on the shift that the bytes before it moved, and
// the walk stops at the seventh place: with the count of places in that
// chain and a walk up to the "." it cost about 15 instructions a name more.
int nameskel(const textview& v, std::uint64_t& skel) {
  skel = 0;
  int shift = 0;
  for (std::ptrdiff_t k = 0; k < v.len && shift < 8 * skelmax; ++k) {
    if (v.b[k] == '.') break;
    unsigned take = skip.keep[v.b[k]];
    skel |= static_cast<std::uint64_t>(v.b[k] * take) << shift;
    shift += 8 * static_cast<int>(take);
  }
  return shift / 8;
}

// Places 0 to min(lengths) - 1 where the two skeletons hold the same byte.
int equalplaces(std::uint64_t a, int alen, std::uint64_t b, int blen) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t x = a ^ b;
  std::uint64_t equal = ~(((x & low7) + low7) | x) & ~low7;  // the high bit of each equal byte
  equal &= lowbytes(std::min(alen, blen));
  // Adds up the bits with one multiplication: the build has no popcount
  // instruction, and the library's cost 11% of the level-3 decision.
  return static_cast<int>(((equal >> 7) * 0x0101010101010101ull) >> 56);
}

// The smallest index below best of a pattern similar to the name, whose
// skeleton has five places or more.
int simfind(std::uint64_t skel, int len, int best) {
  const simindex& ix = eng.sim;
  for (int b = 0; b < blockpairsof[len]; ++b) {
    std::uint64_t key = blockkey(skel, b);
    std::uint32_t f = filterof(key);
    if (!((ix.filter[f >> 6] >> (f & 63)) & 1)) continue;
    std::uint32_t s = slotof(key);
    while (ix.keys[s] != key && ix.keys[s] != 0) s = (s + 1) & ix.slotmask;
    if (ix.keys[s] == 0) continue;
    const siment* e = ix.ents + (ix.buckets[s] >> 16);
    for (const siment* last = e + (ix.buckets[s] & 0xFFFF); e < last && e->index < best; ++e) {
      if (equalplaces(e->skel, e->len, skel, len) >= 5) {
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

// ---- Building ----

// How a wild or sound form can be found: as a plain text "*P*.*", bound to
// its first literal, or only by the matcher.
enum class shape { plain, anchored, other };

struct formfacts {
  shape how = shape::other;
  const unsigned char* text = nullptr;  // plain: P
  int len = 0;
};

formfacts studyform(const char* form) {
  formfacts f;
  std::size_t n = std::strlen(form);
  if (n < 2 || form[0] != '*' || std::strchr("*?[", form[1]) != nullptr) return f;
  f.how = shape::anchored;
  bool tail = n >= 5 && std::strcmp(form + n - 3, "*.*") == 0;
  std::size_t plainlen = n - 4;
  if (tail && plainlen <= textmax && std::strcspn(form + 1, "*?[") == plainlen) {
    f.how = shape::plain;
    f.text = reinterpret_cast<const unsigned char*>(form + 1);
    f.len = static_cast<int>(plainlen);
  }
  return f;
}

// Whether a plain sound text has the shape of the codes the tree holds: a
// letter and up to six code digits.
bool treeshape(const formfacts& f) {
  if (f.how != shape::plain || !isupper(f.text[0]) || f.len > 1 + codedigits) return false;
  for (int j = 1; j < f.len; ++j)
    if (!iscodedigit(f.text[j])) return false;
  return true;
}

// The skeleton of a wild form as the similarity test walks it: the bytes
// outside the skip set before its first ".". Returns its length; the first
// seven places go into skel.
int wildskel(const char* wild, std::uint64_t& skel) {
  skel = 0;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(wild); *p && *p != '.';
       ++p) {
    if (!skip.keep[*p]) continue;
    if (n < skelmax) skel |= static_cast<std::uint64_t>(*p) << (8 * n);
    ++n;
  }
  return n;
}

// What the first pass finds out about each pattern.
struct patfacts {
  formfacts wild, sound;
  std::uint64_t skel;
  int sklen;  // 0 when the similarity test can never hit
};

patfacts study(const patrec& p) {
  patfacts in{};
  in.wild = studyform(p.wild);
  if (p.sound[0] != '\0') in.sound = studyform(p.sound);
  // The similarity test needs a wild form of nine characters or more and
  // five skeleton places.
  int len = wildskel(p.wild, in.skel);
  in.sklen = std::strlen(p.wild) >= 9 && len >= 5 ? len : 0;
  return in;
}

// The anchored forms of one kind gathered while reading the table.
struct anchbuild {
  anchent anch[patmax];
  unsigned char byte[patmax];
  int n = 0;
};

void litclear(litindex& ix, anchbuild& ab) {
  ix.textn = 0;
  std::fill(std::begin(ix.lead), std::end(ix.lead), 0);
  std::fill(std::begin(ix.anchfirst), std::end(ix.anchfirst), 0);
  ab.n = 0;
}

// Gathers form (of pattern i), found plain or anchored as f says.
void gather(litindex& ix, anchbuild& ab, const formfacts& f, const char* form, int i) {
  if (f.how == shape::anchored) {
    ab.anch[ab.n] = {i, form + 2};
    ab.byte[ab.n++] = static_cast<unsigned char>(form[1]);
    return;
  }
  litent& e = ix.texts[ix.textn++];
  std::memcpy(e.text, f.text, static_cast<std::size_t>(f.len));
  e.len = f.len;
  e.index = i;
}

// Files the texts by lead, each lead's in table order, in the filter and
// in a hash at most half full.
void leadfile(litindex& ix) {
  ix.leadlen = textmax;
  for (int t = 0; t < ix.textn; ++t) ix.leadlen = std::min(ix.leadlen, ix.texts[t].len);
  auto keyof = [&](const litent& e) { return leadkey(e.text, ix.leadlen, false); };
  std::stable_sort(ix.texts, ix.texts + ix.textn,
                   [&](const litent& a, const litent& b) { return keyof(a) < keyof(b); });
  std::uint32_t slots = 64;
  while (slots < 2u * static_cast<std::uint32_t>(ix.textn)) slots *= 2;
  ix.leadmask = slots - 1;
  std::fill(ix.leadkeys, ix.leadkeys + slots, 0);
  for (int a = 0; a < ix.textn;) {
    std::uint64_t key = keyof(ix.texts[a]);
    int b = a;
    while (b < ix.textn && keyof(ix.texts[b]) == key) ++b;
    std::uint32_t n = leadof(key);
    ix.lead[n >> 6] |= 1ull << (n & 63);
    std::uint32_t s = leadslot(ix, key);
    while (ix.leadkeys[s] != 0) s = (s + 1) & ix.leadmask;
    ix.leadkeys[s] = key;
    ix.leadat[s] = static_cast<std::uint32_t>(a) << 16 | static_cast<std::uint32_t>(b - a);
    a = b;
  }
}

// Files the texts by lead and the anchored forms by first byte, each
// byte's in table order.
void litfile(litindex& ix, const anchbuild& ab) {
  leadfile(ix);
  for (int a = 0; a < ab.n; ++a) ++ix.anchfirst[ab.byte[a] + 1];
  for (int c = 0; c < 256; ++c) ix.anchfirst[c + 1] += ix.anchfirst[c];
  int next[256];
  std::copy(ix.anchfirst, ix.anchfirst + 256, next);
  for (int a = 0; a < ab.n; ++a) ix.anch[next[ab.byte[a]]++] = ab.anch[a];
  ix.anyanch = ab.n > 0;
}

// A node with no children and no code of its own.
codenode emptynode(int self) {
  codenode n{{}, noown};
  n.child[0] = static_cast<std::uint16_t>(self);
  return n;
}

void codeclear() {
  codetree& t = eng.codes;
  t.nodes = 27;
  for (int n = 0; n < 27; ++n) t.node[n] = emptynode(n);
}

void codeadd(const formfacts& f, int i) {
  codetree& t = eng.codes;
  int node = 1 + (f.text[0] - 'A');
  for (int j = 1; j < f.len; ++j) {
    std::uint16_t& next = t.node[node].child[f.text[j] - '0'];
    if (next == 0) {
      next = static_cast<std::uint16_t>(t.nodes);
      t.node[t.nodes] = emptynode(t.nodes);
      ++t.nodes;
    }
    node = next;
  }
  t.node[node].own = std::min(t.node[node].own, static_cast<std::uint16_t>(i));
}

struct simkey {
  std::uint64_t key;
  siment ent;
};

// Files the skeleton entries under their block pair keys, each key's in
// table order, in a hash at most half full.
void simfile(simkey* keys, int n) {
  simindex& ix = eng.sim;
  std::uint32_t slots = 64;
  while (slots < 2u * static_cast<std::uint32_t>(n)) slots *= 2;
  ix.slotmask = slots - 1;
  std::memset(ix.keys, 0, slots * sizeof ix.keys[0]);
  std::memset(ix.filter, 0, sizeof ix.filter);
  for (int a = 0; a < n; ++a) {
    std::uint32_t f = filterof(keys[a].key);
    ix.filter[f >> 6] |= 1ull << (f & 63);
  }
  std::stable_sort(keys, keys + n, [](const simkey& a, const simkey& b) { return a.key < b.key; });
  for (int a = 0; a < n;) {
    int b = a;
    for (; b < n && keys[b].key == keys[a].key; ++b) ix.ents[b] = keys[b].ent;
    std::uint32_t s = slotof(keys[a].key);
    while (ix.keys[s] != 0) s = (s + 1) & ix.slotmask;
    ix.keys[s] = keys[a].key;
    ix.buckets[s] = static_cast<std::uint32_t>(a) << 16 | static_cast<std::uint32_t>(b - a);
    a = b;
  }
}

}  // namespace

void buildengine(const patrec* tab, int count) {
  static patfacts facts[patmax];
  static anchbuild wildb, soundb, oddb;
  static simkey simkeys[6 * patmax];

  eng.tab = tab;
  count = std::clamp(count, 0, patmax);
  eng.slowcount = 0;
  eng.treeonly = true;
  for (int i = 0; i < count; ++i) facts[i] = study(tab[i]);

  litclear(eng.wild, wildb);
  litclear(eng.sound, soundb);
  litclear(eng.oddsound, oddb);
  codeclear();
  int simn = 0;
  for (int i = 0; i < count; ++i) {
    const patfacts& in = facts[i];
    int tests = 0;
    if (in.wild.how != shape::other) {
      gather(eng.wild, wildb, in.wild, tab[i].wild, i);
    } else {
      tests |= 1 << 1;
    }
    if (in.sklen > skelmax) {
      tests |= 1 << 2;
    } else if (in.sklen >= 5) {
      for (int b = 0; b < blockpairsof[in.sklen]; ++b)
        simkeys[simn++] = {blockkey(in.skel, b), {in.skel, in.sklen, i}};
    }
    // An empty sound form never hits.
    if (tab[i].sound[0] != '\0') {
      if (in.sound.how == shape::other) {
        tests |= 1 << 3;
      } else {
        gather(eng.sound, soundb, in.sound, tab[i].sound, i);
        if (treeshape(in.sound)) {
          codeadd(in.sound, i);
        } else {
          gather(eng.oddsound, oddb, in.sound, tab[i].sound, i);
        }
      }
    }
    if (tests != 0) eng.slow[eng.slowcount++] = {i, tests};
    if (tests & (1 << 3)) eng.treeonly = false;
  }
  litfile(eng.wild, wildb);
  litfile(eng.sound, soundb);
  litfile(eng.oddsound, oddb);
  if (holdsany(eng.oddsound)) eng.treeonly = false;
  simfile(simkeys, simn);
}

namespace {

// Measured per name on generated names (one in a thousand built from a
// pattern) with 1023 patterns, level 1 and level 3: the straight loop 12.7
// and 42 us; the first index here, texts in a hash behind a filter on
// their first three bytes, 190 and 230 ns; texts filed by byte pair, 85 and
// 170 ns (840 instructions at level 3); the automaton and the code tree,
// 27 and 60 ns (250 and 480 instructions); the texts by lead in a hash
// behind the filter, with the code made only as far as the tree goes, 26
// and 55 ns (430 instructions at level 3); at 10 patterns 24 and 49 ns.
//
// Forms of any other shape go through the matchers, in table order, and only
// while they can still beat the best hit found so far.
// The name code is namecode; or, when sounds is set, the Soundex code of
// the name followed by ".", made by soundname as far as the tree needs it.
hit decideview(const textview& n, const char* namecode, bool sounds, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  const char* name = reinterpret_cast<const char*>(n.b);

  // best is index * 4 + test, so that the smaller value is the earlier hit.
  int best = none;
  int i = litfind(eng.wild, n, name, none);
  if (i != none) best = i * 4 + 1;
  // A later test can only win with a smaller pattern index.
  if (level >= 2 && n.len >= 5) {
    std::uint64_t skel;
    int len = nameskel(n, skel);
    int bound = best == none ? none : best / 4;
    i = len >= 5 ? simfind(skel, len, bound) : bound;
    if (i < bound) best = i * 4 + 2;
  }
  if (level == 3 && (namecode != nullptr || sounds)) {
    int bound = best == none ? none : best / 4;
    i = namecode != nullptr ? soundfind(namecode, bound) : soundname(n, bound);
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

}  // namespace

hit decidefast(const char* name, const char* namecode, int level) {
  return decideview(viewof(name), namecode, false, level);
}

hit decidename(const char* name, std::size_t len, std::ptrdiff_t lastdot, bool sounds, int level) {
  textview n;
  n.b = reinterpret_cast<const unsigned char*>(name);
  n.len = static_cast<std::ptrdiff_t>(len);
  n.lastdot = lastdot;
  if (!sounds || level != 3 || eng.treeonly) return decideview(n, nullptr, sounds, level);
  // Other forms are found in the whole name code.
  char code[8];
  std::size_t k = soundexcode(name, len, code);
  code[k] = '.';
  code[k + 1] = '\0';
  return decideview(n, code, false, level);
}
