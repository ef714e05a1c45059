// The indexed decision. The straight loop runs the matchers against every
// pattern; here each test becomes a few table look-ups per name:
//  - test 1: the wild form "*P*.*" of a plain P (no "*", "?" or "[")
//    matches exactly when P stands at the first occurrence of its first
//    byte in the name and a "." follows after it. So only the first
//    occurrence of each byte is looked at, and only the texts filed under
//    the pair of bytes found there are compared. A form whose P begins with
//    another literal is bound to that literal's first occurrence too, and
//    only the rest of it goes through smatch there;
//  - test 2: five equal places out of at most seven leave at most two
//    unequal ones (a place past the shorter skeleton counts as unequal).
//    Cut the seven places into the blocks {0,1}, {2,3}, {4,5}, {6}: two
//    blocks at least agree whole. Each pattern is filed under every pair of
//    its blocks, and the few patterns found under the name's block pairs
//    are counted exactly;
//  - test 3: the sound form "*CODE*.*" is found in the name code as P is
//    found in the name. A name code as the scanner makes it (a letter, the
//    digits 1 to 6, a ".") holds its only letter first, so a code of the
//    same shape hits exactly when it begins the name code: those codes are
//    kept in a tree walked once along the name code.
// Forms of any other shape go through the matchers, in table order, and only
// while they can still beat the best hit found so far.
//
// Measured on generated names (one in a thousand built from a pattern) and
// 1023 patterns, level 3, one name: the straight loop 33 us; this index with
// hashed texts 230 ns; texts filed by byte pair, a two-byte filter and the
// code tree 60 ns.
#include "scan/engine.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "match/similar.h"
#include "match/smatch.h"

namespace {

constexpr int none = INT_MAX;  // no pattern found
constexpr int textmax = 7;     // longest plain text indexed
constexpr int skelmax = 7;     // longest skeleton indexed
constexpr int pairmax = 256 * 256;

// A form bound to the first occurrence of its first byte; rest is what
// follows that byte in the form.
struct anchent {
  int index;
  const char* rest;
};

// A plain text of two to seven bytes, as memory holds it, and the mask of
// its bytes: it stands at a place whose window agrees under the mask.
struct litent {
  std::uint64_t text;
  std::uint64_t mask;
  int len;
  int index;
};

// The texts that begin with one pair of bytes: where they are filed, and a
// filter of their third and fourth bytes (one bit each, see filterbit), with
// the top bits for texts of two or three bytes, which pass it always.
struct pairent {
  std::uint64_t filter;
  std::uint32_t bucket;  // first entry << 16 | count
};

constexpr std::uint64_t shorttexts = 3ull << 62;

// The plain and anchored texts of the wild forms (test 1) or of the sound
// forms (test 3).
struct litindex {
  int single[256];          // smallest index of a one-byte text, or none
  pairent bypair[pairmax];  // longer texts by their first two bytes
  litent ents[patmax];      // by pair, each pair's in table order
  int anchfirst[257];       // forms of byte c: anch[anchfirst[c]] up to anch[anchfirst[c + 1]]
  anchent anch[patmax];
  bool any;                 // holds a text
  bool anyanch;             // holds an anchored form
};

// The codes of the shape the scanner makes: a tree whose nodes are code
// prefixes. Node 0 is a dead end; node 1 + L is the letter L.
constexpr int codedigits = 6;
constexpr int codenodemax = 27 + codedigits * patmax;

struct codetree {
  std::uint16_t child[codenodemax][codedigits];  // by digit 1 to 6; 0 for none
  int own[codenodemax];                          // smallest index of the code ending here, or none
  int nodes;
};

struct siment {
  std::uint64_t skel;  // the skeleton's first seven places, one a byte, the first lowest
  int len;
  int index;
};

// The six pairs of blocks, and the skeleton length a skeleton must have to
// hold both blocks of a pair.
constexpr int blockneed[6] = {4, 6, 7, 6, 7, 7};

constexpr int simslotmax = 16 * patmax;  // at most 6 keys a pattern, at most half full

struct simindex {
  std::uint64_t keys[simslotmax];     // see blockkey; 0 is an empty slot
  std::uint32_t buckets[simslotmax];  // first entry << 16 | count
  std::uint32_t slotmask;
  siment ents[6 * patmax];            // by key, each key's in table order
};

// A pattern with a test that only the matchers can make.
struct slowent {
  int index;
  int tests;  // bit t set: test t
};

// The pair tables are indexed by dense numbers of the bytes that the
// patterns use, so the part that a name touches stays small and in the cache.
struct engine {
  const patrec* tab = nullptr;
  int count = 0;
  std::uint8_t num[256] = {};  // number of each byte that begins a text or follows its first; 0 for none
  int nums = 1;                // numbers given, 0 included
  litindex wild;
  litindex sound;     // every sound text
  litindex oddsound;  // the sound texts that the code tree does not hold
  codetree codes;
  simindex sim;
  slowent slow[patmax];
  int slowcount = 0;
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

int pairof(unsigned a, unsigned b) { return eng.num[a] * eng.nums + eng.num[b]; }

// The filter bit of a third and fourth byte (d is 0 past the text's end).
std::uint64_t filterbit(unsigned c, unsigned d) { return 1ull << ((c + 11 * d) & 63); }

std::uint64_t lowbytes(int n) { return (1ull << (8 * n)) - 1; }

// The key of block pair b of a skeleton: its number above the bytes of
// its two blocks ({0,1}, {2,3}, {4,5}, {6}).
std::uint64_t blockkey(std::uint64_t skel, int b) {
  static constexpr int first[6] = {0, 0, 0, 1, 1, 2};
  static constexpr int second[6] = {1, 2, 3, 2, 3, 3};
  std::uint64_t lo = (skel >> (16 * first[b])) & 0xFFFF;
  std::uint64_t hi = (skel >> (16 * second[b])) & 0xFFFF;
  return static_cast<std::uint64_t>(b + 1) << 56 | hi << 16 | lo;
}

std::uint32_t slotof(std::uint64_t key) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & eng.sim.slotmask;
}

bool isupper(unsigned c) { return c >= 'A' && c <= 'Z'; }

bool iscodedigit(unsigned c) { return c >= '1' && c <= '6'; }

// ---- Deciding ----

// Whether byte c is met for the first time. The bytes 0x20 to 0x5F, which
// hold the digits and the uppercase letters, are kept in one word that stays
// in a register; the answer is used without a branch, since repeated letters
// come at random and a branch on them cost 1.7 mispredictions a name.
struct seenset {
  std::uint64_t common = 0;
  std::uint64_t other[4] = {0, 0, 0, 0};
  bool first(unsigned c) {
    unsigned x = c - 0x20;
    if (x < 64) {
      std::uint64_t bit = 1ull << x;
      bool fresh = (common & bit) == 0;
      common |= bit;
      return fresh;
    }
    std::uint64_t bit = 1ull << (c & 63);
    bool fresh = (other[c >> 6] & bit) == 0;
    other[c >> 6] |= bit;
    return fresh;
  }
};

// A name or a name code with its length and its last ".". It is read in
// place: a copy with zero bytes after it would spare the bounds test of
// window, but reading bytes back from a copy just made stalls, which cost
// 30 ns a name.
struct textview {
  const unsigned char* b;
  std::ptrdiff_t len;
  std::ptrdiff_t lastdot;  // -1 when it holds no "."
};

textview viewof(const char* text) {
  textview v;
  v.b = reinterpret_cast<const unsigned char*>(text);
  v.len = static_cast<std::ptrdiff_t>(std::strlen(text));
  v.lastdot = v.len - 1;
  while (v.lastdot >= 0 && v.b[v.lastdot] != '.') --v.lastdot;
  return v;
}

// The eight bytes from place k on as memory holds them, zero bytes past the
// end: no byte after the terminating zero is read.
std::uint64_t window(const textview& v, std::ptrdiff_t k) {
  std::uint64_t w = 0;
  std::size_t n = v.len + 1 - k >= 8 ? 8 : static_cast<std::size_t>(v.len - k);
  std::memcpy(&w, v.b + k, n);
  return w;
}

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

// The smallest index below best of the texts filed under pair that stand
// at place k, with room bytes before the last ".".
int pairfind(const litindex& ix, const pairent& pair, const textview& v, std::ptrdiff_t k, int best) {
  std::ptrdiff_t room = v.lastdot - k;
  std::uint64_t w = window(v, k);
  const litent* e = ix.ents + (pair.bucket >> 16);
  for (const litent* last = e + (pair.bucket & 0xFFFF); e < last && e->index < best; ++e) {
    if (e->len <= room && (w & e->mask) == e->text) return e->index;
  }
  return best;
}

// The smallest index below best of a form that matches the text. Only the
// first occurrence of each byte can start a hit, and a plain text must end
// at or before the last ".", so only the places before it are looked at.
int litfind(const litindex& ix, const textview& v, const char* text, int best) {
  if (ix.anyanch) best = anchfind(ix, v, text, best);
  seenset seen;
  for (std::ptrdiff_t k = 0; k < v.lastdot; ++k) {
    unsigned c = v.b[k];
    bool fresh = seen.first(c);
    best = std::min(best, fresh ? ix.single[c] : none);
    // Place k + 1 is at most the last "." and k + 2 at most the terminating
    // zero, after which nothing is read; a text too long for its place is
    // refused by its length.
    const pairent& pair = ix.bypair[pairof(c, v.b[k + 1])];
    unsigned c2 = v.b[k + 2];
    unsigned c3 = v.b[std::min(k + 3, v.len)];
    if (fresh && (pair.filter & (filterbit(c2, c3) | shorttexts)) != 0) best = pairfind(ix, pair, v, k, best);
  }
  return best;
}

// The smallest index below best of a code in the tree that begins the name
// code v (a letter, code digits and the last "."). The walk goes one step
// a digit.
int codefind(const textview& v, int best) {
  const codetree& t = eng.codes;
  int node = 1 + (v.b[0] - 'A');
  best = std::min(best, t.own[node]);
  std::ptrdiff_t digits = std::min<std::ptrdiff_t>(v.lastdot - 1, codedigits);
  for (std::ptrdiff_t j = 1; j <= digits && node != 0; ++j) {
    node = t.child[node][v.b[j] - '1'];
    best = std::min(best, t.own[node]);
  }
  return best;
}

// Whether the name code has the shape the scanner gives it: a letter, the
// digits 1 to 6, and a "." at its end.
bool canonical(const textview& v) {
  if (v.len < 2 || !isupper(v.b[0]) || v.lastdot != v.len - 1) return false;
  for (std::ptrdiff_t j = 1; j < v.lastdot; ++j)
    if (!iscodedigit(v.b[j])) return false;
  return true;
}

int soundfind(const char* namecode, int best) {
  textview v = viewof(namecode);
  if (!canonical(v)) return litfind(eng.sound, v, namecode, best);
  best = codefind(v, best);
  if (eng.oddsound.any) best = litfind(eng.oddsound, v, namecode, best);
  return best;
}

// The first seven places of the name's skeleton: the bytes outside the skip
// set before its first ".". They are gathered without a branch per byte,
// since vowels and consonants alternate at random. Returns the number of
// places, at most seven.
int nameskel(const textview& v, std::uint64_t& skel) {
  skel = 0;
  int n = 0;
  for (const unsigned char* q = v.b; *q && *q != '.'; ++q) {
    unsigned take = skip.keep[*q] & (n < skelmax);
    skel |= static_cast<std::uint64_t>(*q * take) << (8 * n);
    n += static_cast<int>(take);
  }
  return n;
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
  for (int b = 0; b < 6; ++b) {
    if (len < blockneed[b]) continue;
    std::uint64_t key = blockkey(skel, b);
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
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(wild); *p && *p != '.'; ++p) {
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

void numberbyte(unsigned c) {
  if (eng.num[c] == 0) eng.num[c] = static_cast<std::uint8_t>(eng.nums++);
}

patfacts study(const patrec& p) {
  patfacts in{};
  in.wild = studyform(p.wild);
  if (p.sound[0] != '\0') in.sound = studyform(p.sound);
  for (const formfacts* f : {&in.wild, &in.sound}) {
    if (f->how == shape::plain)
      for (int j = 0; j < f->len && j < 2; ++j) numberbyte(f->text[j]);
  }
  // The similarity test needs a wild form of nine characters or more and
  // five skeleton places.
  int len = wildskel(p.wild, in.skel);
  in.sklen = std::strlen(p.wild) >= 9 && len >= 5 ? len : 0;
  return in;
}

// The forms of one kind gathered while reading the table.
struct litbuild {
  struct text {
    int pair;
    litent ent;
  } texts[patmax];
  int textn = 0;
  anchent anch[patmax];
  unsigned char anchbyte[patmax];
  int anchn = 0;
};

void litclear(litindex& ix, litbuild& lb, int pairs) {
  std::fill(std::begin(ix.single), std::end(ix.single), none);
  std::memset(ix.bypair, 0, static_cast<std::size_t>(pairs) * sizeof ix.bypair[0]);
  std::fill(std::begin(ix.anchfirst), std::end(ix.anchfirst), 0);
  ix.any = false;
  lb.textn = lb.anchn = 0;
}

// Gathers form (of pattern i), found plain or anchored as f says.
void gather(litindex& ix, litbuild& lb, const formfacts& f, const char* form, int i) {
  ix.any = true;
  if (f.how == shape::anchored) {
    lb.anch[lb.anchn] = {i, form + 2};
    lb.anchbyte[lb.anchn++] = static_cast<unsigned char>(form[1]);
  } else if (f.len == 1) {
    ix.single[f.text[0]] = std::min(ix.single[f.text[0]], i);
  } else {
    std::uint64_t text = 0, mask = 0;
    std::memcpy(&text, f.text, static_cast<std::size_t>(f.len));
    std::memset(&mask, 0xFF, static_cast<std::size_t>(f.len));
    int pair = pairof(f.text[0], f.text[1]);
    lb.texts[lb.textn++] = {pair, {text, mask, f.len, i}};
    ix.bypair[pair].filter |= f.len <= 3 ? shorttexts : filterbit(f.text[2], f.text[3]);
  }
}

// Files the gathered texts by pair and the anchored forms by first byte,
// each in table order.
void litfile(litindex& ix, litbuild& lb) {
  using text = litbuild::text;
  std::stable_sort(lb.texts, lb.texts + lb.textn, [](const text& a, const text& b) { return a.pair < b.pair; });
  for (int a = 0; a < lb.textn;) {
    int b = a;
    for (; b < lb.textn && lb.texts[b].pair == lb.texts[a].pair; ++b) ix.ents[b] = lb.texts[b].ent;
    ix.bypair[lb.texts[a].pair].bucket = static_cast<std::uint32_t>(a) << 16 | static_cast<std::uint32_t>(b - a);
    a = b;
  }
  for (int a = 0; a < lb.anchn; ++a) ++ix.anchfirst[lb.anchbyte[a] + 1];
  for (int c = 0; c < 256; ++c) ix.anchfirst[c + 1] += ix.anchfirst[c];
  int next[256];
  std::copy(ix.anchfirst, ix.anchfirst + 256, next);
  for (int a = 0; a < lb.anchn; ++a) ix.anch[next[lb.anchbyte[a]]++] = lb.anch[a];
  ix.anyanch = lb.anchn > 0;
}

void codeclear() {
  codetree& t = eng.codes;
  t.nodes = 27;
  std::memset(t.child, 0, sizeof t.child[0] * 27);
  std::fill(t.own, t.own + 27, none);
}

void codeadd(const formfacts& f, int i) {
  codetree& t = eng.codes;
  int node = 1 + (f.text[0] - 'A');
  for (int j = 1; j < f.len; ++j) {
    std::uint16_t& next = t.child[node][f.text[j] - '1'];
    if (next == 0) {
      next = static_cast<std::uint16_t>(t.nodes);
      std::memset(t.child[t.nodes], 0, sizeof t.child[0]);
      t.own[t.nodes++] = none;
    }
    node = next;
  }
  t.own[node] = std::min(t.own[node], i);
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
  static litbuild wildb, soundb, oddb;
  static simkey simkeys[6 * patmax];

  eng.tab = tab;
  eng.count = std::clamp(count, 0, patmax);
  eng.slowcount = 0;
  std::fill(std::begin(eng.num), std::end(eng.num), 0);
  eng.nums = 1;
  for (int i = 0; i < eng.count; ++i) facts[i] = study(tab[i]);

  // Only the pairs of numbered bytes are ever looked at.
  int pairs = eng.nums * eng.nums;
  litclear(eng.wild, wildb, pairs);
  litclear(eng.sound, soundb, pairs);
  litclear(eng.oddsound, oddb, pairs);
  codeclear();
  int simn = 0;
  for (int i = 0; i < eng.count; ++i) {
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
      for (int b = 0; b < 6; ++b)
        if (in.sklen >= blockneed[b]) simkeys[simn++] = {blockkey(in.skel, b), {in.skel, in.sklen, i}};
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
  }
  litfile(eng.wild, wildb);
  litfile(eng.sound, soundb);
  litfile(eng.oddsound, oddb);
  simfile(simkeys, simn);
}

hit decidefast(const char* name, const char* namecode, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  textview n = viewof(name);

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
  if (level == 3 && namecode != nullptr) {
    int bound = best == none ? none : best / 4;
    i = soundfind(namecode, bound);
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
