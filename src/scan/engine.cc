// The indexed decision: the engine files the pattern table in three
// indexes (the texts of the wild and sound forms, the skeletons, the code
// tree), and leaves only the forms that none of them can hold to the
// matchers. A listed name then meets each index once for the tests of its
// level, and the first hit is the same pattern and test as the straight
// loop's. With 1023 generated patterns a generated name costs about 150,
// 310 and 455 instructions at levels 1, 2 and 3 (generated filelists), and
// about 23, 45 and 57 ns (the per-name benchmark; 22, 30 and 48 ns with 10
// patterns).
#include "scan/engine.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

#include "match/similar.h"
#include "match/smatch.h"
#include "match/soundex.h"
#include "scan/codetree.h"
#include "scan/skelindex.h"
#include "scan/textindex.h"

namespace {

constexpr int none = INT_MAX;  // no pattern found

// A pattern with a test that only the matchers can make.
struct slowent {
  int index;
  int tests;  // bit t set: test t
};

struct engine {
  const patrec* tab = nullptr;
  textindex wild;
  textindex sound;     // every sound form an index holds
  textindex oddsound;  // the sound forms that the code tree does not hold
  codetree codes;
  skelindex skels;
  slowent slow[patmax];
  int slowcount = 0;
  bool treeonly = false;  // the code tree holds every sound form test 3 can hit
};

engine eng;

// ---- Building ----

// Adds to l the first byte of the lead of each key of f, a wild form as the
// text index files it; l is off once a form has no key, or the keys begin
// with more than 8 bytes.
void lookadd(leadlook& l, const formfacts& f) {
  if (!l.on) return;
  if (f.how == shape::other || f.keyn == 0) {
    l = {};
    return;
  }
  for (int k = 0; k < f.keyn; ++k) {
    const textkey& key = f.keys[k];
    auto c = static_cast<unsigned char>(key.bytes >> (8 * key.leadoff));
    if (std::find(l.bytes, l.bytes + l.n, c) != l.bytes + l.n) continue;
    if (l.n == 8) {
      l = {};
      return;
    }
    l.bytes[l.n++] = c;
  }
}

// Files the wild forms of the first count patterns of e's table in the text
// index; tests gets test 1 for each pattern whose form is left to the
// matchers, and l the lead bytes of the forms.
void filewild(engine& e, int count, std::uint8_t* tests, leadlook& l) {
  textclear(e.wild);
  l = {};
  l.on = true;
  for (int i = 0; i < count; ++i) {
    const patrec& p = e.tab[i];
    formfacts wild = textform(p.wild);
    lookadd(l, wild);
    if (!textadd(e.wild, wild, p.wild, i)) tests[i] |= 1 << 1;
  }
  textready(e.wild);
}

// Files the skeletons of the wild forms of the first count patterns of e's
// table in the skeleton index; tests gets test 2 for each pattern whose
// skeleton is left to the matchers.
void fileskels(engine& e, int count, std::uint8_t* tests) {
  skelclear(e.skels);
  for (int i = 0; i < count; ++i) {
    const patrec& p = e.tab[i];
    // The similarity test needs a wild form of nine characters or more and
    // five skeleton places.
    std::uint64_t skel;
    int len = wildskel(p.wild, skel);
    int sklen = std::strlen(p.wild) >= 9 && len >= 5 ? len : 0;
    if (sklen > skelmax) {
      tests[i] |= 1 << 2;
    } else if (sklen >= 5) {
      skeladd(e.skels, skel, sklen, i);
    }
  }
  skelready(e.skels);
}

// Files the sound forms of the first count patterns of e's table in the code
// tree and the sound indexes; tests gets test 3 for each pattern whose form
// is left to the matchers.
void filesound(engine& e, int count, std::uint8_t* tests) {
  textclear(e.sound);
  textclear(e.oddsound);
  codeclear(e.codes);
  for (int i = 0; i < count; ++i) {
    const patrec& p = e.tab[i];
    // An empty sound form never hits.
    if (p.sound[0] == '\0') continue;
    formfacts sound = textform(p.sound);
    if (!textadd(e.sound, sound, p.sound, i)) {
      tests[i] |= 1 << 3;
    } else if (sound.how == shape::plain && codeshape(sound.text, sound.len)) {
      codeadd(e.codes, sound.text, sound.len, i);
    } else {
      // It has room: the forms of oddsound are some of those of sound.
      textadd(e.oddsound, sound, p.sound, i);
    }
  }
  textready(e.sound);
  textready(e.oddsound);
  codeready(e.codes);
}

// Files the first count records of tab in e, l getting the lead bytes of
// their wild forms. With side set, the skeletons and the sound forms are
// filed on a thread of their own while the wild forms are: they share
// nothing but the table. 1 023 patterns at level 3 (the generated WILD3
// table): 6.3 million instructions on one thread; on two, 3.6 million on
// the caller's, 2.7 on the other.
void build(engine& e, const patrec* tab, int count, leadlook& l, bool side) {
  e.tab = tab;
  std::uint8_t wildtests[patmax] = {}, sidetests[patmax] = {};
  auto others = [&] {
    fileskels(e, count, sidetests);
    filesound(e, count, sidetests);
  };
  std::thread sidework;
  if (side) {
    try {
      sidework = std::thread(others);
    } catch (const std::system_error&) {
    }
  }
  filewild(e, count, wildtests, l);
  if (sidework.joinable()) {
    sidework.join();
  } else {
    others();
  }
  e.slowcount = 0;
  bool slowsound = false;
  for (int i = 0; i < count; ++i) {
    int tests = wildtests[i] | sidetests[i];
    if (tests != 0) e.slow[e.slowcount++] = {i, tests};
    if (tests & (1 << 3)) slowsound = true;
  }
  e.treeonly = !slowsound && !textholds(e.oddsound);
}

// ---- Deciding ----

// Whether test t of pattern i hits, made with the matchers.
bool slowtest(const engine& e, int i, int t, const char* name, const char* namecode) {
  const patrec& p = e.tab[i];
  if (t == 1) return smatch(p.wild, name) == 0;
  if (t == 2) return similar(p.wild, name) == 0;
  return namecode != nullptr && smatch(p.sound, namecode) == 0;
}

// The smallest index below best of a sound form that matches the name
// code. A name code of the scanner's shape walks the code tree and meets
// the other forms in their own index; any other name code meets every form.
int soundfind(const engine& e, const char* namecode, int best) {
  if (plaincode(namecode)) {
    int found = codefind(e.codes, namecode, best);
    return textholds(e.oddsound) ? textfind(e.oddsound, viewof(namecode), found) : found;
  }
  return textfind(e.sound, viewof(namecode), best);
}

// Test 3 for a listed name when the code tree holds every sound form that
// can hit.
int soundname(const engine& e, const textview& v, int best) {
  bool lettered;
  int found = codename(e.codes, v, best, lettered);
  // A name without a letter has the code "", its name code ".".
  return lettered ? found : soundfind(e, ".", best);
}

// The name code is namecode; or, when sounds is set, the Soundex code of
// the name followed by ".", made by soundname as far as the tree needs it.
// Forms that no index holds go through the matchers, in table order, and
// only while they can still beat the best hit found so far. Inlined into
// its two callers: as a call of its own it cost about 26 instructions a
// name more (level 3, 1023 patterns, generated filelists: 327 M against
// 319 M for 32 MiB).
[[gnu::always_inline]] inline hit decideview(const engine& e, const textview& n,
                                             const char* namecode, bool sounds, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  const char* name = reinterpret_cast<const char*>(n.b);

  // best is index * 4 + test, so that the smaller value is the earlier hit.
  int best = none;
  int i = textfind(e.wild, n, none);
  if (i != none) best = i * 4 + 1;
  // A later test can only win with a smaller pattern index.
  if (level >= 2 && n.len >= 5) {
    std::uint64_t skel;
    int len = nameskel(n, skel);
    int bound = best == none ? none : best / 4;
    i = len >= 5 ? skelfind(e.skels, skel, len, bound) : bound;
    if (i < bound) best = i * 4 + 2;
  }
  if (level == 3 && (namecode != nullptr || sounds)) {
    int bound = best == none ? none : best / 4;
    i = namecode != nullptr ? soundfind(e, namecode, bound) : soundname(e, n, bound);
    if (i < bound) best = i * 4 + 3;
  }

  for (int s = 0; s < e.slowcount; ++s) {
    const slowent& se = e.slow[s];
    if (best != none && se.index > best / 4) break;
    for (int t = 1; t <= level; ++t) {
      if (best != none && se.index * 4 + t >= best) break;
      if ((se.tests & (1 << t)) && slowtest(e, se.index, t, name, namecode)) {
        best = se.index * 4 + t;
        break;
      }
    }
  }
  if (best == none) return {-1, 0};
  return {best / 4, best % 4};
}

}  // namespace

namespace {

leadlook look;

}  // namespace

void buildengine(const patrec* tab, int count, bool side) {
  build(eng, tab, std::clamp(count, 0, patmax), look, side);
}

const leadlook& firstlook() { return look; }

hit decidefast(const char* name, const char* namecode, int level) {
  return decideview(eng, viewof(name), namecode, false, level);
}

hit decidename(const char* name, std::size_t len, std::ptrdiff_t lastdot, bool sounds, int level,
               bool wide) {
  textview n;
  n.b = reinterpret_cast<const unsigned char*>(name);
  n.len = static_cast<std::ptrdiff_t>(len);
  n.lastdot = lastdot;
  n.wide = wide;
  // Level 1 with every form in the text index is one search: the way
  // through decideview cost about 60 instructions a name more.
  if (level == 1 && eng.slowcount == 0) {
    int i = textfind(eng.wild, n, none);
    return i == none ? hit{-1, 0} : hit{i, 1};
  }
  if (!sounds || level != 3 || eng.treeonly) return decideview(eng, n, nullptr, sounds, level);
  // Other forms are found in the whole name code.
  char code[8];
  std::size_t k = soundexcode(name, len, code);
  code[k] = '.';
  code[k + 1] = '\0';
  return decideview(eng, n, code, false, level);
}
