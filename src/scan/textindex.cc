// The index of texts: the study of a form (its elements as the matcher
// reads them, its runs, its key), filing the keys, and the search of a
// name or a name code.
#include "scan/textindex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "match/smatch.h"
#include "platform/bytescan.h"

namespace {

// ---- Studying a form ----

// One element of a form, as smatch reads it: a "[" with no "]" after it
// is a literal.
struct element {
  enum kind { star, any, lit, cls } how;
  unsigned char byte;          // lit
  unsigned char members[256];  // cls: the bytes it accepts but NUL, size of them
  int size;                    // the bytes it accepts
};

constexpr int elemmax = 16;  // a field of 16 bytes holds at most 15
constexpr int smallmax = 8;  // the most members of a class that a lead expands

const char* classend(const char* cls) {
  for (const char* p = cls + 1; *p; ++p)
    if (*p == ']') return p;
  return nullptr;
}

// The elements of form; -1 when it has more than elemmax.
int parse(const char* form, element* out) {
  int n = 0;
  for (const char* p = form; *p;) {
    if (n == elemmax) return -1;
    element& e = out[n++];
    e.size = 1;
    const char* end = *p == '[' ? classend(p) : nullptr;
    if (*p == '*' || *p == '?') {
      e.how = *p == '*' ? element::star : element::any;
      ++p;
    } else if (end != nullptr) {
      e.how = element::cls;
      e.size = 0;
      for (int c = 1; c < 256; ++c)
        if (classmatch(p, static_cast<char>(c)) == 0)
          e.members[e.size++] = static_cast<unsigned char>(c);
      p = end + 1;
    } else {
      e.how = element::lit;
      e.byte = static_cast<unsigned char>(*p);
      ++p;
    }
  }
  return n;
}

// Whether e can be a place of a lead: a literal or a small class.
bool leadable(const element& e) {
  return e.how == element::lit || (e.how == element::cls && e.size > 0 && e.size <= smallmax);
}

// How much a place narrows what a key finds, in bits: a letter of a name is
// one of about 26.
double narrowing(const element& e) {
  if (e.how == element::lit) return 4.7;
  if (e.how == element::cls && e.size > 0) return std::max(0.0, 4.7 - std::log2(e.size));
  return 0;
}

// A key to be: the first keymax places of a run from element first on,
// filed by the lead of leadlen places at leadoff.
struct keyplan {
  int first = 0;
  int leadoff = 0;
  int leadlen = 0;
  int len = 0;   // places up to its last equal-place
  int keys = 1;  // the keys its lead's classes expand to
  keyplace at = keyplace::anywhere;
  int place = 0;
  double score = -1;
};

// The plan for a key over the run of elements s to end - 1, led by the
// places from element lead on, the run standing where at and place say.
keyplan planat(const element* x, int s, int end, int lead, keyplace at, int place) {
  keyplan k;
  k.first = s;
  k.leadoff = lead - s;
  int last = std::min(end, s + keymax);
  double bits = 0;
  while (lead + k.leadlen < last && k.leadlen < leadmax && leadable(x[lead + k.leadlen]) &&
         k.keys * x[lead + k.leadlen].size <= expandmax) {
    const element& e = x[lead + k.leadlen];
    k.keys *= e.size;
    bits += narrowing(e);
    ++k.leadlen;
  }
  if (k.leadlen == 0) return k;
  k.len = k.leadoff + k.leadlen;
  for (int j = s; j < last; ++j) {
    if (x[j].how != element::lit || (j >= lead && j < lead + k.leadlen)) continue;
    k.len = std::max(k.len, j - s + 1);
    bits += narrowing(x[j]) / 2;  // it narrows the matcher's work, not the probes
  }
  // The first occurrence of the run's first byte is known only when that
  // place is an equal-place.
  if (at == keyplace::first && k.leadoff != 0 && x[s].how != element::lit) at = keyplace::anywhere;
  k.at = at;
  k.place = place;
  double bound = at == keyplace::fixed ? 3 : at == keyplace::first ? 1.5 : 0;
  // Each length of lead in use costs every name a look-up at each place; most
  // forms hold a lead of four.
  double probes = k.leadlen == leadmax ? 3 : 0;
  k.score = bits + bound + probes;
  return k;
}

// Writes the keys of plan k over the elements x into f.
void makekeys(const element* x, const keyplan& k, formfacts& f) {
  f.keyn = 0;
  for (int combo = 0; combo < k.keys; ++combo) {
    textkey& t = f.keys[f.keyn++];
    t = textkey{0,
                0,
                static_cast<std::uint8_t>(k.len),
                static_cast<std::uint8_t>(k.leadoff),
                static_cast<std::uint8_t>(k.leadlen),
                k.at,
                static_cast<std::uint8_t>(k.place)};
    int rest = combo;
    for (int j = 0; j < k.len; ++j) {
      const element& e = x[k.first + j];
      bool inlead = j >= k.leadoff && j < k.leadoff + k.leadlen;
      unsigned byte;
      if (inlead && e.how == element::cls) {
        byte = e.members[rest % e.size];
        rest /= e.size;
      } else if (e.how == element::lit) {
        byte = e.byte;
      } else {
        continue;
      }
      t.bytes |= static_cast<std::uint64_t>(byte) << (8 * j);
      t.mask |= std::uint64_t{0xFF} << (8 * j);
    }
  }
}

// ---- Searching ----

// The n bytes (one to four) at p as a key, the first lowest. Where eight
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

// The eight bytes at place k of v, the first lowest; past the NUL byte
// after the text, zeros.
std::uint64_t wordat(const textview& v, std::ptrdiff_t k) {
  std::ptrdiff_t readable = v.len + 1 - k;
  std::uint64_t w = 0;
  if (readable >= 8 && std::endian::native == std::endian::little) {
    std::memcpy(&w, v.b + k, sizeof w);
    return w;
  }
  readable = std::min<std::ptrdiff_t>(readable, 8);
  for (std::ptrdiff_t j = 0; j < readable; ++j)
    w |= static_cast<std::uint64_t>(v.b[k + j]) << (8 * j);
  return w;
}

// Whether entry e's key, found at place k, stands where its form binds it.
bool boundhere(const textent& e, const textview& v, std::ptrdiff_t k) {
  if (e.at == keyplace::fixed) return k == e.place;
  if (k < e.place) return false;
  if (e.at == keyplace::anywhere) return true;
  return std::memchr(v.b + e.place, static_cast<int>(e.bytes & 0xFF),
                     static_cast<std::size_t>(k - e.place)) == nullptr;
}

// The bytes of a text, as bytebit folds them, made when first asked for.
struct byteset {
  const textview& v;
  std::uint64_t bits = 0;
  bool made = false;
  std::uint64_t of() {
    if (!made) {
      for (std::ptrdiff_t k = 0; k < v.lastdot; ++k) bits |= bytebit(v.b[k]);
      made = true;
    }
    return bits;
  }
};

// The smallest index below best of the entries of lead key in group g,
// the lead found at place lead, whose key stands there whole, ends at or
// before the last "." and stands where its form binds it, and whose form
// then matches. A form that the key does not decide goes to smatch only
// when the text holds every byte it needs: with a table of 1023 forms with
// a "?", "*" or class after the first byte, that left out nine in ten of the
// calls.
[[gnu::noinline]] int startfind(const textindex& ix, const leadgroup& g, std::uint64_t key,
                                const textview& v, std::ptrdiff_t lead, int best, byteset& has) {
  bucket at = g.leads.find(key);
  const textent* e = ix.ents + g.first + at.first;
  for (const textent* last = e + at.count; e < last && e->index < best; ++e) {
    if (e->form != nullptr && (e->needs & ~has.of()) != 0) continue;
    std::ptrdiff_t k = lead - e->leadoff;
    if (k < 0 || k + e->len > v.lastdot) continue;
    if (((wordat(v, k) ^ e->bytes) & e->mask) != 0 || !boundhere(*e, v, k)) continue;
    if (e->form == nullptr || smatch(e->form, reinterpret_cast<const char*>(v.b)) == 0)
      return e->index;
  }
  return best;
}

// The lead of len bytes (one to four) at p, which stands before a "." of
// the text: a lead of three or four is read with one load of four bytes,
// which end at that "." at the latest.
template <int len>
std::uint64_t leadof(const unsigned char* p) {
  if constexpr (len >= 3 && std::endian::native == std::endian::little) {
    std::uint32_t four;
    std::memcpy(&four, p, sizeof four);
    return four & lowbytes(len);
  }
  return leadkey(p, len, false);
}

// The smallest index below best of a form of the group of leads of len
// bytes that matches the text v, from place k of v: the lead that begins
// there is looked up in a hash behind a filter, or for a lead of one or
// two bytes in the exact bits of pairs.
template <int len>
[[gnu::always_inline]] inline int leadat(const textindex& ix, const textview& v, std::ptrdiff_t k,
                                         int best, byteset& has) {
  const leadgroup& g = ix.groups[len - 1];
  std::uint64_t key = leadof<len>(v.b + k);
  bool may = len <= 2 ? (g.pairs[key >> 6] >> (key & 63)) & 1 : g.leads.mayhold(key);
  return may ? startfind(ix, g, key, v, k, best, has) : best;
}

// The same at every place before the last "." where a lead fits.
template <int len>
int leadfind(const textindex& ix, const textview& v, int best, byteset& has) {
  for (std::ptrdiff_t k = 0; k + len <= v.lastdot; ++k) best = leadat<len>(ix, v, k, best, has);
  return best;
}

// Whether a lead of a sparse group may begin at place k, which stands
// before the last "." and so has a byte after it, the NUL byte at worst.
// The first byte alone let a common letter through at about one place a
// name: with this test a level-1 run over 32 MiB of generated filelists
// takes 146 instead of 162 million instructions with a table of 3% wild
// forms, 283 instead of 317 with a table of wild forms only.
bool sparsehere(const textindex& ix, const textview& v, std::ptrdiff_t k) {
  unsigned pair = v.b[k] | unsigned{v.b[k + 1]} << 8;
  return (ix.sparsepairs[pair >> 6] >> (pair & 63)) & 1;
}

// The sparse groups, whose leads begin with few bytes, at place k.
int sparseat(const textindex& ix, const textview& v, std::ptrdiff_t k, int best, byteset& has) {
  std::uint64_t bit = bytebit(v.b[k]);
  std::ptrdiff_t room = v.lastdot - k;
  if ((ix.sparse & 1) && (ix.groups[0].starts & bit)) best = leadat<1>(ix, v, k, best, has);
  if ((ix.sparse & 2) && room >= 2 && (ix.groups[1].starts & bit))
    best = leadat<2>(ix, v, k, best, has);
  if ((ix.sparse & 4) && room >= 3 && (ix.groups[2].starts & bit))
    best = leadat<3>(ix, v, k, best, has);
  if ((ix.sparse & 8) && room >= 4 && (ix.groups[3].starts & bit))
    best = leadat<4>(ix, v, k, best, has);
  return best;
}

// The sparse groups alone, in one pass: only at a place whose first two
// bytes may begin a lead of some of them are they looked up. Where 16 bytes
// of the name can be read, the places of its first 16 bytes that begin a
// lead are found at once: with a table of one plain name that took a
// level-1 name from about 95 to about 85 instructions. The bytes to look
// for are made ready when the index is filed: a level-1 run over 32 MiB of
// generated filelists with a table of 3% wild forms took 144.2 instead of
// 151.6 million instructions. When the leads begin with eight pairs of
// bytes at most, the places are those where a lead's first byte has its
// second right after it: by first bytes alone a name of that run met 0.83
// places, and the branch on each often went the wrong way (1.21 million
// mispredicted branches against 0.93 without the wild forms, callgrind's
// simulation); by pairs 0.97 million, for about the same instructions.
int sparsefind(const textindex& ix, const textview& v, int best, byteset& has) {
  int shortest = std::countr_zero(ix.sparse) + 1;
  std::ptrdiff_t last = v.lastdot - shortest;  // the last place a lead fits
  std::ptrdiff_t k = 0;
  if (v.wide && last >= 0) {
    const char* b = reinterpret_cast<const char*>(v.b);
    unsigned places = leadsamong(b, ix.startleads);
    places &= (2u << std::min<std::ptrdiff_t>(last, 15)) - 1;
    for (; places != 0; places &= places - 1) {
      std::ptrdiff_t at = std::countr_zero(places);
      if (sparsehere(ix, v, at)) best = sparseat(ix, v, at, best, has);
    }
    k = 16;
  }
  for (; k <= last; ++k)
    if (sparsehere(ix, v, k)) best = sparseat(ix, v, k, best, has);
  return best;
}

// The bytes of the first n of a word of eight, by n, with no branch.
constexpr std::uint64_t lives[9] = {0,
                                    0xFF,
                                    0xFFFF,
                                    0xFFFFFF,
                                    0xFFFFFFFF,
                                    0xFFFFFFFFFF,
                                    0xFFFFFFFFFFFF,
                                    0xFFFFFFFFFFFFFF,
                                    0xFFFFFFFFFFFFFFFF};

// Up to 64 forms filed by three bytes they need: one pass over the name's
// bytes before its last "." gathers its byte set and, for each of the
// three, the forms whose byte it holds, with no branch that depends on the
// bytes; only the forms whose three bytes it holds are tested further.
// With a table of 1023 wild forms of which 55 are filed so, this and the
// byte set cost a name 0.53 mispredicted branches (callgrind's simulation)
// and 139 instructions, against 5.0 and 187 when the forms were filed by
// pairs of bytes and met by the pairs a name holds.
[[gnu::noinline]] int needfind(const textindex& ix, const textview& v, int best, byteset& has) {
  static_assert(needslices == 3, "a row is two pairs of words");
  // The bytes of the name folded as bytebit folds them, each a row of
  // needrows; past the last ".", 64, the row of none.
  std::uint64_t first = 0;
  if (v.wide) {
    std::memcpy(&first, v.b, sizeof first);
    std::uint64_t live = lives[std::clamp<std::ptrdiff_t>(v.lastdot, 0, 8)];
    first = (first & 0x3F3F3F3F3F3F3F3F & live) | (0x4040404040404040 & ~live);
  }
  // Two words at a time, where the machine has vectors of two: with the
  // table of 1023 wild forms, 139 instructions a name instead of 159.
  using twowords = std::uint64_t __attribute__((vector_size(16)));
  twowords lo{}, hi{};
  auto take = [&](unsigned c) {
    twowords a, b;
    std::memcpy(&a, ix.needrows[c].bits, sizeof a);
    std::memcpy(&b, ix.needrows[c].bits + 2, sizeof b);
    lo |= a;
    hi |= b;
  };
  std::ptrdiff_t k = 0;
  // Most names have eight bytes or fewer before their last ".".
  if (v.wide)
    for (; k < 8; ++k) take(static_cast<unsigned>(first >> (8 * k)) & 0x7F);
  for (; k < v.lastdot; ++k) take(v.b[k] & 63u);
  has.bits = lo[0];
  has.made = true;
  for (std::uint64_t found = lo[1] & hi[0] & hi[1]; found != 0; found &= found - 1) {
    const needent& e = ix.needs[std::countr_zero(found)];
    if (e.index >= best) break;
    if ((e.needs & ~has.bits) == 0 && smatch(e.form, reinterpret_cast<const char*>(v.b)) == 0)
      return e.index;
  }
  return best;
}

// More forms of short leads, filed by pairs of bytes: those of each pair
// the text holds before its last "." go to the matcher when it holds every
// byte they need. Filed by three bytes instead, 1023 forms "B*YS*BY" cost a
// name about 1 500 instructions here instead of 535, in words of 64 forms.
[[gnu::noinline]] int pairfind(const textindex& ix, const textview& v, int best, byteset& has) {
  std::uint64_t bytes = has.of();
  for (std::uint64_t as = bytes & ix.pairclasses; as != 0; as &= as - 1) {
    int a = std::countr_zero(as);
    for (std::uint64_t bs = bytes & ix.pairrows[a]; bs != 0; bs &= bs - 1) {
      int by = 64 * a + std::countr_zero(bs);
      const needent* e = ix.needs + ix.needfirst[by];
      for (const needent* last = ix.needs + ix.needfirst[by + 1]; e < last && e->index < best;
           ++e) {
        if ((e->needs & ~bytes) == 0 && smatch(e->form, reinterpret_cast<const char*>(v.b)) == 0) {
          best = e->index;
          break;
        }
      }
    }
  }
  return best;
}

// The forms filed by a pair of literals side by side: a form that matches
// takes its pair at two places side by side before the last "." (the
// matcher binds an element after stars to one place and the next element
// to the place after it), so only the pairs of the name there are looked
// up, and the forms of each pair go to the matcher when the name holds
// every byte they need. With 1023 forms "BY?BY?D", "T*A*KLE", of which 695
// hold such a pair, a level-1 run over 32 MiB of generated filelists took
// 256 million instructions instead of 314 when all were filed by two bytes
// they need (3.8 million mispredicted branches instead of 6.7, callgrind's
// simulation).
[[gnu::noinline]] int adjacentfind(const textindex& ix, const textview& v, int best, byteset& has) {
  // Nearly every name holds a filed pair: the byte set at once.
  std::uint64_t bytes = has.of();
  for (std::ptrdiff_t k = 0; k + 1 < v.lastdot; ++k) {
    std::uint64_t pair = v.b[k] | unsigned{v.b[k + 1]} << 8;
    if (!ix.adjacentpairs.mayhold(pair)) continue;
    bucket at = ix.adjacentpairs.find(pair);
    const needent* e = ix.adjacent + at.first;
    for (const needent* last = e + at.count; e < last && e->index < best; ++e) {
      if ((e->needs & ~bytes) == 0 && smatch(e->form, reinterpret_cast<const char*>(v.b)) == 0) {
        best = e->index;
        break;
      }
    }
  }
  // The forms that hold no such pair.
  return ix.needn != 0 ? pairfind(ix, v, best, has) : best;
}

}  // namespace

formfacts textform(const char* form) {
  formfacts f;
  element x[elemmax];
  int n = parse(form, x);
  // A form that matches binds the "." of its tail "*.*" after every byte
  // its other elements take.
  if (n < 4 || x[n - 1].how != element::star || x[n - 2].how != element::lit ||
      x[n - 2].byte != '.' || x[n - 3].how != element::star)
    return f;
  n -= 3;

  // The leading stars and "?": a "?" takes one byte and one pending star.
  int stars = 0, q = 0, j = 0;
  for (; j < n && (x[j].how == element::star || x[j].how == element::any); ++j) {
    if (x[j].how == element::star) {
      ++stars;
    } else {
      ++q;
      stars = std::max(0, stars - 1);
    }
  }
  if (j == n) return f;
  for (int k = j; k < n; ++k)
    if (x[k].how == element::lit) f.needs |= bytebit(x[k].byte);
  keyplace firstat = stars == 0 ? keyplace::fixed : keyplace::first;

  // The best key of every run; the first run's places are known from q.
  keyplan best;
  bool firstrun = true;
  for (int s = j; s < n;) {
    int end = s;
    while (end < n && x[end].how != element::star) ++end;
    for (int lead = s; lead < std::min(end, s + keymax); ++lead) {
      keyplan k = firstrun ? planat(x, s, end, lead, firstat, q)
                           : planat(x, s, end, lead, keyplace::anywhere, 0);
      if (k.score > best.score) best = k;
    }
    firstrun = false;
    // After the stars, the next run begins at its first literal or class.
    s = end;
    while (s < n && (x[s].how == element::star || x[s].how == element::any)) ++s;
  }
  if (best.score < 0) return f;
  f.how = shape::keyed;
  makekeys(x, best, f);

  // A first run of literals alone, with nothing after it, decides by its
  // place: no matcher is needed.
  bool literals = n - j <= keymax;
  for (int k = j; k < n && literals; ++k) literals = x[k].how == element::lit;
  if (literals) {
    keyplan whole = planat(x, j, n, j, firstat, q);
    if (whole.leadlen < best.leadlen) whole = best;
    makekeys(x, whole, f);
    f.exact = true;
    // "*P*.*" itself; its text lies whole in the form.
    if (j == 1 && q == 0 && n - j <= textmax) {
      f.how = shape::plain;
      f.text = reinterpret_cast<const unsigned char*>(form + 1);
      f.len = n - j;
    }
  }
  return f;
}

namespace {

// With this many forms of short leads or more, they are filed by the bytes
// they need: with a table of 1023 wild forms of which 55 have a lead of one
// or two places a generated name costs about 430 instructions instead of
// 550; with the two of a table of 3% wild forms the lookups by place cost
// less (200 instructions a name instead of 245).
constexpr int needmin = 16;

// Takes the key entries of the forms in ix.needs out of ix.ents. Both are
// in table order; a form left in both would still be found the same.
void dropneeded(textindex& ix) {
  int kept = 0;
  for (int e = 0, n = 0; e < ix.entn; ++e) {
    const textent& t = ix.ents[e];
    while (n < ix.needn && ix.needs[n].index < t.index) ++n;
    if (n < ix.needn && ix.needs[n].index == t.index && ix.needs[n].form == t.form) continue;
    ix.ents[kept++] = t;
  }
  ix.entn = kept;
}

// The bits of the bytes form e needs, rarest first (of those that as many
// forms need, the lowest first); returns their number.
int rarest(const textindex& ix, int e, int* rare) {
  int n = 0;
  for (std::uint64_t b = ix.needs[e].needs; b != 0; b &= b - 1) rare[n++] = std::countr_zero(b);
  std::stable_sort(rare, rare + n, [&](int a, int b) { return ix.bytecount[a] < ix.bytecount[b]; });
  return n;
}

// Files each form of ix.needs, up to slicemax, by its needslices bytes that
// the fewest forms of the table need (the rarest again where it needs
// fewer).
void slicesready(textindex& ix) {
  for (int c = 0; c <= 64; ++c) ix.needrows[c] = {{c < 64 ? std::uint64_t{1} << c : 0}};
  for (int e = 0; e < ix.needn; ++e) {
    int rare[64];
    int n = rarest(ix, e, rare);
    for (int s = 0; s < needslices; ++s)
      ix.needrows[rare[std::min(s, n - 1)]].bits[s + 1] |= std::uint64_t{1} << e;
  }
}

// The pairs of literals side by side in form before its tail "*.*", each
// its first byte lowest; returns their number.
int adjacentof(const char* form, std::uint16_t* pairs) {
  element x[elemmax];
  int n = parse(form, x) - 3;
  int found = 0;
  for (int j = 0; j + 1 < n; ++j)
    if (x[j].how == element::lit && x[j + 1].how == element::lit)
      pairs[found++] = static_cast<std::uint16_t>(x[j].byte | x[j + 1].byte << 8);
  return found;
}

// Takes the forms of ix.needs that hold two literals side by side out of
// it, each filed by the pair that the fewest of them hold (of those, the
// one whose bytes the fewest forms need).
void adjacentready(textindex& ix) {
  std::vector<std::array<std::uint16_t, elemmax>> pairs(static_cast<std::size_t>(ix.needn));
  int pairn[patmax];
  std::vector<int> holders(1 << 16);
  for (int e = 0; e < ix.needn; ++e) {
    std::uint16_t* of = pairs[static_cast<std::size_t>(e)].data();
    pairn[e] = adjacentof(ix.needs[e].form, of);
    for (int p = 0; p < pairn[e]; ++p) holders[of[p]] += std::find(of, of + p, of[p]) == of + p;
  }
  auto cost = [&](std::uint16_t pair) {
    return std::pair(holders[pair], ix.bytecount[pair & 63] * ix.bytecount[(pair >> 8) & 63]);
  };
  std::uint16_t by[patmax];
  int order[patmax];
  int kept = 0;
  ix.adjacentn = 0;
  for (int e = 0; e < ix.needn; ++e) {
    if (pairn[e] == 0) {
      ix.needs[kept++] = ix.needs[e];
      continue;
    }
    const std::uint16_t* of = pairs[static_cast<std::size_t>(e)].data();
    std::uint16_t best = of[0];
    for (int p = 1; p < pairn[e]; ++p)
      if (cost(of[p]) < cost(best)) best = of[p];
    by[ix.adjacentn] = best;
    order[ix.adjacentn] = ix.adjacentn;
    ix.adjacent[ix.adjacentn++] = ix.needs[e];
  }
  ix.needn = kept;
  std::stable_sort(order, order + ix.adjacentn, [&](int a, int b) { return by[a] < by[b]; });
  needent sorted[patmax];
  std::uint16_t sortedby[patmax];
  for (int e = 0; e < ix.adjacentn; ++e) {
    sorted[e] = ix.adjacent[order[e]];
    sortedby[e] = by[order[e]];
  }
  std::copy(sorted, sorted + ix.adjacentn, ix.adjacent);
  ix.adjacentpairs.file(ix.adjacentn, [&](int e) { return std::uint64_t{sortedby[e]}; });
}

// Files each form of ix.needs by the two bytes it needs that the fewest
// forms of the table need (by one twice when it needs only one).
void pairsready(textindex& ix) {
  int by[patmax];
  for (int e = 0; e < ix.needn; ++e) {
    int rare[64];
    int n = rarest(ix, e, rare);
    by[e] = 64 * rare[0] + rare[std::min(1, n - 1)];
  }
  int order[patmax];
  std::iota(order, order + ix.needn, 0);
  std::stable_sort(order, order + ix.needn, [&](int a, int b) { return by[a] < by[b]; });
  needent sorted[patmax];
  for (int e = 0; e < ix.needn; ++e) sorted[e] = ix.needs[order[e]];
  std::copy(sorted, sorted + ix.needn, ix.needs);
  ix.pairclasses = 0;
  std::fill(std::begin(ix.pairrows), std::end(ix.pairrows), 0);
  for (int c = 0, e = 0; c <= 64 * 64; ++c) {
    ix.needfirst[c] = e;
    while (c < 64 * 64 && e < ix.needn && by[order[e]] == c) ++e;
    if (c < 64 * 64 && ix.needfirst[c] != e) {
      ix.pairclasses |= std::uint64_t{1} << (c / 64);
      ix.pairrows[c / 64] |= std::uint64_t{1} << (c % 64);
    }
  }
}

}  // namespace

void textclear(textindex& ix) {
  ix.entn = 0;
  ix.needn = 0;
  ix.pairclasses = 0;
  ix.adjacentn = 0;
  ix.needsby = needway::none;
  std::fill(std::begin(ix.bytecount), std::end(ix.bytecount), 0);
  ix.used = 0;
  ix.sparse = 0;
  ix.startn = 0;
  for (leadgroup& g : ix.groups) g.first = g.count = 0;
}

bool textadd(textindex& ix, const formfacts& f, const char* form, int i) {
  if (f.how == shape::other || ix.entn + f.keyn > textentmax) return false;
  for (std::uint64_t b = f.needs; b != 0; b &= b - 1) ++ix.bytecount[std::countr_zero(b)];
  // A form that the matcher decides, with a lead of one or two places, may
  // be filed by the bytes it needs instead (textready).
  if (!f.exact && f.keys[0].leadlen <= 2 && f.needs != 0 && ix.needn < patmax)
    ix.needs[ix.needn++] = {f.needs, form, static_cast<std::uint16_t>(i)};
  for (int k = 0; k < f.keyn; ++k) {
    const textkey& t = f.keys[k];
    ix.ents[ix.entn++] = {t.bytes,
                          t.mask,
                          f.needs,
                          f.exact ? nullptr : form,
                          static_cast<std::uint16_t>(i),
                          t.len,
                          t.leadoff,
                          t.leadlen,
                          t.at,
                          t.place};
  }
  return true;
}

void textready(textindex& ix) {
  if (ix.needn >= needmin) {
    dropneeded(ix);
  } else {
    ix.needn = 0;
  }
  auto leadlen = [](const textent& e) { return static_cast<int>(e.leadlen); };
  auto keyof = [&](const textent& e) {
    return (e.bytes >> (8 * e.leadoff)) & lowbytes(leadlen(e));
  };
  std::stable_sort(ix.ents, ix.ents + ix.entn, [&](const textent& a, const textent& b) {
    if (leadlen(a) != leadlen(b)) return leadlen(a) < leadlen(b);
    return keyof(a) < keyof(b);
  });
  for (int a = 0; a < ix.entn;) {
    int len = leadlen(ix.ents[a]);
    int b = a;
    while (b < ix.entn && leadlen(ix.ents[b]) == len) ++b;
    leadgroup& g = ix.groups[len - 1];
    g.first = a;
    g.count = b - a;
    ix.used |= 1u << (len - 1);
    g.leads.file(g.count, [&](int e) { return keyof(ix.ents[g.first + e]); });
    // The group is sparse while all sparse groups together have their
    // leads begin with eight bytes at most: with more, most places of a
    // name would pass the test.
    g.starts = 0;
    unsigned char bytes[8];
    int n = ix.startn;
    std::copy(ix.startbytes, ix.startbytes + n, bytes);
    for (int e = a; e < b; ++e) {
      auto c = static_cast<unsigned char>(keyof(ix.ents[e]));
      g.starts |= bytebit(c);
      if (std::find(bytes, bytes + n, c) != bytes + n) continue;
      if (n == 8) {
        n = 9;
        break;
      }
      bytes[n++] = c;
    }
    if (n <= 8) {
      ix.sparse |= 1u << (len - 1);
      std::copy(bytes, bytes + n, ix.startbytes);
      ix.startn = n;
    }
    std::fill(std::begin(g.pairs), std::end(g.pairs), 0);
    for (int e = a; e < b && len <= 2; ++e) {
      std::uint64_t key = keyof(ix.ents[e]);
      g.pairs[key >> 6] |= std::uint64_t{1} << (key & 63);
    }
    a = b;
  }
  ix.needsby = ix.needn == 0          ? needway::none
               : ix.needn <= slicemax ? needway::slices
                                      : needway::pairs;
  if (ix.needsby == needway::pairs) {
    adjacentready(ix);
    pairsready(ix);
  } else {
    slicesready(ix);
  }
  std::fill(std::begin(ix.sparsepairs), std::end(ix.sparsepairs), 0);
  unsigned char first[8], second[8];
  bool any[8];
  int pairn = 0;
  for (int e = 0; e < ix.entn; ++e) {
    int len = leadlen(ix.ents[e]);
    if ((ix.sparse & (1u << (len - 1))) == 0) continue;
    auto pair = static_cast<unsigned>(keyof(ix.ents[e]) & 0xFFFF);
    for (unsigned next = 0; next < (len == 1 ? 256u : 1u); ++next) {
      unsigned p = pair | next << 8;
      ix.sparsepairs[p >> 6] |= std::uint64_t{1} << (p & 63);
    }
    // The pairs that begin the leads, while there are eight at most.
    auto a = static_cast<unsigned char>(pair), b = static_cast<unsigned char>(pair >> 8);
    bool seen = pairn > 8;
    for (int i = 0; i < pairn && !seen; ++i)
      seen = first[i] == a && (any[i] || (len > 1 && second[i] == b));
    if (seen) continue;
    if (pairn < 8) {
      first[pairn] = a;
      second[pairn] = b;
      any[pairn] = len == 1;
    }
    ++pairn;
  }
  ix.startleads = findleads(first, second, any, pairn, ix.startbytes, ix.startn);
}

bool textholds(const textindex& ix) { return ix.entn > 0 || ix.needn > 0 || ix.adjacentn > 0; }

int textfind(const textindex& ix, const textview& v, int best) {
  byteset has{v};
  // They make the byte set too, which the forms found by their leads ask for.
  if (ix.needsby != needway::none)
    best =
        ix.needsby == needway::slices ? needfind(ix, v, best, has) : adjacentfind(ix, v, best, has);
  unsigned dense = ix.used & ~ix.sparse;
  if (dense & 1) best = leadfind<1>(ix, v, best, has);
  if (dense & 2) best = leadfind<2>(ix, v, best, has);
  if (dense & 4) best = leadfind<3>(ix, v, best, has);
  if (dense & 8) best = leadfind<4>(ix, v, best, has);
  if (ix.sparse != 0) best = sparsefind(ix, v, best, has);
  return best;
}
