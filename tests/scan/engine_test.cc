// The indexed decision against the straight one: random pattern tables as
// the loader makes them (plain names, wildcards, classes, cut and malformed
// classes, digits, lowercase, high and control bytes), and forms of any
// shape, tried with names built to hit every test and with arbitrary bytes.
// Both must give the same pattern and the same test for every name and
// level, and so must the variant that is given the name's length. The
// straight decision made on a name that comes in pieces agrees with it on
// those names and on longer ones.
#include "scan/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "match/smatch.h"
#include "match/soundex.h"
#include "scan/decide.h"

namespace {

using rng = std::mt19937;

int pick(rng& r, int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }

bool chance(rng& r, int percent) { return pick(r, 100) < percent; }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool allletters(const std::string& s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return !s.empty();
}

// The code of text, "" when it holds no letter.
std::string codeof(const std::string& text) {
  std::string copy = text;
  char code[8];
  soundex(copy.data(), code);
  return code;
}

// A field of 16 bytes holds at most 15 characters.
void setfield(char* field, const std::string& text) {
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 15));
}

patrec form(const std::string& wild, const std::string& sound) {
  patrec p{};
  setfield(p.wild, wild);
  setfield(p.sound, sound);
  return p;
}

// "*", text, "*.*".
std::string starform(const std::string& text) {
  std::string f = "*";
  f += text;
  f += "*.*";
  return f;
}

// A record as the loader makes it from a token: cut to seven characters,
// uppercased, a sound form when it is letters only.
patrec loaded(const std::string& token) {
  std::string p = upper(token.substr(0, 7));
  return form(starform(p), allletters(p) ? starform(codeof(p)) : "");
}

// Letters dominate, as in real pattern files; the rest are what the loader
// lets through.
char patternchar(rng& r) {
  static const char consonants[] = "BCDFGHJKLMNPQRSTWXZ";
  static const char others[] = "0123456789-_!^]~#$%&'()=@`{}";
  switch (pick(r, 20)) {
    case 0:
      return static_cast<char>(0x80 + pick(r, 128));
    case 1:
      return static_cast<char>(1 + pick(r, 31));
    case 2:
    case 3:
      return others[pick(r, sizeof others - 1)];
    case 4:
      return "*?["[pick(r, 3)];
    case 5:
      return static_cast<char>('a' + pick(r, 26));
    case 6:
    case 7:
    case 8:
      return "AEIOUYV"[pick(r, 7)];
    default:
      return consonants[pick(r, sizeof consonants - 1)];
  }
}

std::string randomtoken(rng& r) {
  std::string t;
  int shape = pick(r, 10);
  if (shape == 0) {
    // A class, often cut by the seven-character limit or with "-" last.
    static const char* classes[] = {"[SX]",     "[!S]",    "[^A]", "[A-C]", "[A-]",
                                    "[-A]",     "[]",      "[!]",  "[Z-A]", "[ABCDEFG]",
                                    "[\x80-Z]", "[A-C-E]", "["};
    t = classes[pick(r, 13)];
    while (static_cast<int>(t.size()) < 3 + pick(r, 5))
      t.insert(t.begin() + pick(r, static_cast<int>(t.size()) + 1), patternchar(r));
  } else {
    int n = 1 + pick(r, 9);
    for (int i = 0; i < n; ++i) t += patternchar(r);
  }
  return t;
}

// The shapes of table users write, each pattern built from a plain name:
// plain names, a wildcard or class after the first byte ("MI?IJE",
// "DROP*E8", "XO[CB]U", "NL*7"), classes anywhere ("[ZG]YKE", "XO[!Q]U",
// "[A-C]OXA"), led by "?" ("?Q12345"), by "*", by a class, a mix of all
// of them with lowercase and malformed classes ("AB[CD", "A[]B", "A]B"),
// and plain names with a few forms whose literal run before the first star
// or large class is one to three long ("MA[C-E]", "SYR*R", "GO*A*X",
// "M[AB]*C"), and every name cut after one or two bytes by "*" or "?" and
// once more further on ("B*YS*BY", "TH?C*LE"), some in lowercase.
enum class tableshape {
  plain,
  wild,
  classes,
  leadany,
  leadstar,
  leadclass,
  mixed,
  fewshort,
  shortlead
};
constexpr tableshape tableshapes[] = {
    tableshape::plain,   tableshape::wild,     tableshape::classes,
    tableshape::leadany, tableshape::leadstar, tableshape::leadclass,
    tableshape::mixed,   tableshape::fewshort, tableshape::shortlead};

// A plain name of four to seven characters, letters mostly.
std::string plainname(rng& r) {
  static const char letters[] = "BCDFGHKLMNPRSTXZAEIOU0123456789-";
  std::string s;
  for (int n = 4 + pick(r, 4); n > 0; --n)
    s += chance(r, 70) ? letters[pick(r, 21)] : letters[21 + pick(r, 11)];
  return s;
}

// A class that holds c, or a negated one that does not, or a range over c.
std::string classfor(rng& r, char c) {
  std::string other(1, static_cast<char>('A' + pick(r, 26)));
  switch (pick(r, 5)) {
    case 0:
      return "[" + other + c + "]";
    case 1:
      return std::string("[") + c + other + "0]";
    case 2:
      return other[0] == c ? "[!Q]" : "[!" + other + "]";
    case 3:
      return std::string("[^") + other + "]";
    default:
      return std::string("[") + static_cast<char>(c - pick(r, 3)) + "-" +
             static_cast<char>(c + pick(r, 3)) + "]";
  }
}

// The base with a wildcard or a class at place at.
std::string wildat(rng& r, const std::string& base, std::size_t at) {
  std::string s = base;
  switch (pick(r, 4)) {
    case 0:
      s[at] = '?';
      break;
    case 1:
      s.replace(at, pick(r, 3), "*");
      break;
    case 2:
      s.insert(at, "*");
      if (chance(r, 50)) s.insert(1 + pick(r, static_cast<int>(s.size())), "*");
      break;
    default:
      s.replace(at, 1, classfor(r, s[at]));
      break;
  }
  return s;
}

std::string shapedtoken(rng& r, tableshape shape) {
  std::string base = plainname(r);
  std::size_t inner = 1 + pick(r, static_cast<int>(base.size()) - 1);
  switch (shape) {
    case tableshape::plain:
      return base;
    case tableshape::wild:
      return wildat(r, base, inner);
    case tableshape::classes:
      return base.replace(chance(r, 30) ? 0 : inner, 1, classfor(r, base[inner]));
    case tableshape::leadany:
      return "?" + base.substr(1);
    case tableshape::leadstar:
      return "*" + base;
    case tableshape::leadclass:
      return base.replace(0, 1, classfor(r, base[0]));
    case tableshape::fewshort: {
      if (!chance(r, 10)) return base;
      std::size_t lead = 1 + pick(r, std::min<int>(3, static_cast<int>(base.size()) - 1));
      std::string s = base.substr(0, lead);
      switch (pick(r, 4)) {
        case 0:
          return s + classfor(r, base[lead]);
        case 1:
          return s + "*" + base.substr(lead + 1);
        case 2:
          return s + "*" + base[lead] + "*" + base.back();
        default:
          return base.substr(0, 1) + classfor(r, base[1]) + "*" + base.substr(2);
      }
    }
    case tableshape::shortlead: {
      std::size_t lead = 1 + pick(r, 2);
      std::string rest = base.substr(lead);
      if (rest.size() > 1)
        rest.insert(1 + pick(r, static_cast<int>(rest.size()) - 1), chance(r, 50) ? "*" : "?");
      std::string s = base.substr(0, lead) + (chance(r, 50) ? "*" : "?") + rest;
      if (chance(r, 20))
        for (char& c : s)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return s;
    }
    case tableshape::mixed:
      break;
  }
  static const char* const odd[] = {"[", "[]", "[!]", "]", "[A-]", "[-A]"};
  std::string s = chance(r, 10)   ? base.insert(inner, odd[pick(r, 6)])
                  : chance(r, 50) ? shapedtoken(r, tableshapes[pick(r, 6)])
                                  : base;
  if (chance(r, 25))
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A table of count records: loaded tokens, some repeated, some of them
// plain names taken from a small stock so that names can be built to hit.
// With a shape, nine tokens in ten are of that shape.
std::vector<patrec> randomtable(rng& r, int count, bool anyforms,
                                std::optional<tableshape> shape = std::nullopt) {
  std::vector<patrec> tab;
  for (int i = 0; i < count; ++i) {
    if (!tab.empty() && chance(r, 5)) {
      tab.push_back(tab[pick(r, static_cast<int>(tab.size()))]);
    } else if (anyforms && chance(r, 30)) {
      // Forms of any shape, so that what the index cannot hold is proved too.
      std::string w, s;
      int wn = pick(r, 16), sn = pick(r, 3) == 0 ? 0 : pick(r, 16);
      for (int j = 0; j < wn; ++j) w += chance(r, 20) ? "*.?"[pick(r, 3)] : patternchar(r);
      for (int j = 0; j < sn; ++j)
        s += chance(r, 20) ? "*.?"[pick(r, 3)] : static_cast<char>('0' + pick(r, 10));
      if (chance(r, 50)) w = starform(w.substr(0, 8));
      if (chance(r, 50) && !s.empty()) s = starform(s.substr(0, 8));
      tab.push_back(form(w, s));
    } else if (shape && chance(r, 90)) {
      tab.push_back(loaded(shapedtoken(r, *shape)));
    } else {
      tab.push_back(loaded(randomtoken(r)));
    }
  }
  return tab;
}

// The pattern text of a wild form "*P*.*", or the whole form.
std::string textof(const patrec& p) {
  std::string w = p.wild;
  if (w.size() >= 4 && w[0] == '*' && w.compare(w.size() - 3, 3, "*.*") == 0)
    return w.substr(1, w.size() - 4);
  return w;
}

// A text that the wildcards and classes of p would match: a "?" becomes a
// byte, a "*" a few, a class a byte it accepts (or a "!" when none is
// found).
std::string fill(rng& r, const std::string& p) {
  std::string s;
  for (std::size_t i = 0; i < p.size(); ++i) {
    std::size_t close = p[i] == '[' ? p.find(']', i + 1) : std::string::npos;
    if (p[i] == '?') {
      s += patternchar(r);
    } else if (p[i] == '*') {
      for (int n = pick(r, 3); n > 0; --n) s += patternchar(r);
    } else if (close != std::string::npos) {
      char c = '!';
      for (int t = 0; t < 50; ++t) {
        char d = chance(r, 50) ? p[i + 1 + pick(r, static_cast<int>(close - i))] : patternchar(r);
        if (classmatch(p.c_str() + i, d) == 0 && d != '\0') {
          c = d;
          break;
        }
      }
      s += c;
      i = close;
    } else {
      s += p[i];
    }
  }
  return s;
}

// Changes, inserts or drops a few places, so that names come near a pattern
// without always hitting it.
std::string mutate(rng& r, std::string s) {
  int n = pick(r, 3);
  for (int i = 0; i < n && !s.empty(); ++i) {
    int at = pick(r, static_cast<int>(s.size()));
    switch (pick(r, 4)) {
      case 0:
        s[at] = patternchar(r);
        break;
      case 1:
        s.insert(s.begin() + at, "AEIOUYV"[pick(r, 7)]);
        break;
      case 2:
        s.erase(s.begin() + at);
        break;
      default:
        s.insert(s.begin() + at, patternchar(r));
        break;
    }
  }
  return s;
}

std::string randomname(rng& r, const std::vector<patrec>& tab) {
  static const char* exts[] = {"ZIP", "EXE", "ARJ", "", "COM", "Z", "TXT.OLD", "LZH"};
  std::string base;
  switch (pick(r, 8)) {
    case 0: {
      // Arbitrary bytes, a dot sometimes among them.
      int n = pick(r, 20);
      for (int i = 0; i < n; ++i) base += static_cast<char>(1 + pick(r, 255));
      return base;
    }
    case 1:
      for (int i = pick(r, 12); i > 0; --i) base += "SCANBDXE.A"[pick(r, 10)];
      break;
    default:
      if (!tab.empty()) base = textof(tab[pick(r, static_cast<int>(tab.size()))]);
      if (base.find_first_of("*?[") != std::string::npos && chance(r, 70)) base = fill(r, base);
      if (chance(r, 60)) base = mutate(r, base);
      if (chance(r, 30)) base = patternchar(r) + base;
      if (chance(r, 20)) base += patternchar(r);
      break;
  }
  // The scanner uppercases names; the engine must not rely on it.
  if (chance(r, 90)) base = upper(base);
  if (chance(r, 90)) base += std::string(".") + exts[pick(r, 8)];
  return base;
}

struct tally {
  int compared = 0;
  int bytest[4] = {};  // hits by test number; [0] counts misses
};

// Compares both decisions for name at every level; adds a failure naming
// the row when they differ. With own, namecode is the name's own code (or
// none), as the scanner's variant makes it.
void agree(const std::vector<patrec>& tab, const std::string& name, const char* namecode, bool own,
           tally& t) {
  for (int level = 0; level <= 4; ++level) {
    hit want = decide(tab.data(), static_cast<int>(tab.size()), name.c_str(), namecode, level);
    hit got = decidefast(name.c_str(), namecode, level);
    // The scanner's variant, given the length and the last "." it found,
    // which makes the name code itself.
    std::size_t dot = name.rfind('.');
    std::ptrdiff_t lastdot = dot == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(dot);
    hit given =
        own ? decidename(name.c_str(), name.size(), lastdot, namecode != nullptr, level) : got;
    // The scanner's blocks let 16 bytes be read from the name on; what
    // follows its end there must not count.
    hit wide = given;
    if (own && name.size() < 16) {
      char at[32];
      std::memcpy(at, "BCDFGHJKLMNPQRS.TVWXZ.BCDFGHJKLM", sizeof at);
      std::memcpy(at, name.data(), name.size());
      at[name.size()] = '\0';
      wide = decidename(at, name.size(), lastdot, namecode != nullptr, level, true);
    }
    ++t.compared;
    ++t.bytest[want.index < 0 ? 0 : want.test];
    if (want.index != got.index || want.test != got.test || given.index != got.index ||
        given.test != got.test || wide.index != got.index || wide.test != got.test) {
      std::string dump;
      for (std::size_t i = 0; i < tab.size(); ++i)
        dump.append("\n  ")
            .append(std::to_string(i))
            .append(" '")
            .append(tab[i].wild)
            .append("' '")
            .append(tab[i].sound)
            .append("'");
      ADD_FAILURE() << "name '" << name << "' code " << (namecode ? namecode : "none") << " level "
                    << level << ": straight " << want.index << "/" << want.test << ", indexed "
                    << got.index << "/" << got.test << ", given the length " << given.index << "/"
                    << given.test << ", read wide " << wide.index << "/" << wide.test
                    << "\ntable:" << dump;
      return;
    }
  }
}

bool lettersanddots(const std::string& name) {
  bool letters = !name.empty();
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.')) letters = false;
  return letters;
}

// The streamed decision, fed name in pieces of up to most bytes, against
// the straight one on the whole name at every level.
void agreestreamed(rng& r, const std::vector<patrec>& tab, const std::string& name,
                   std::size_t most) {
  bool letters = lettersanddots(name);
  char own[8];
  soundexcode(name.data(), name.size(), own);
  std::string code = std::string(own) + ".";
  int count = static_cast<int>(tab.size());
  for (int level = 0; level <= 4; ++level) {
    hit want = decide(tab.data(), count, name.c_str(), letters ? code.c_str() : nullptr, level);
    decidestream ds(tab.data(), count, level, letters);
    for (std::size_t at = 0; at < name.size();) {
      std::size_t k = std::min<std::size_t>(name.size() - at, pick(r, static_cast<int>(most) + 1));
      ds.more(name.data() + at, k);
      at += k;
    }
    hit got = ds.end();
    if (want.index != got.index || want.test != got.test) {
      ADD_FAILURE() << "name '" << name << "' level " << level << ": straight " << want.index << "/"
                    << want.test << ", streamed " << got.index << "/" << got.test;
      return;
    }
  }
}

// The name with a long run put in: what a star seeks may then come late,
// or the skeleton and the code may be made only far into it.
std::string lengthened(rng& r, std::string name) {
  static const char* runs[] = {"A", "AEIOU", "HW.", "E", "XB", "."};
  std::string run;
  const char* piece = runs[pick(r, 6)];
  for (int n = 200 + pick(r, 600); n > 0; --n)
    run += piece[pick(r, static_cast<int>(std::strlen(piece)))];
  name.insert(
      name.empty() ? 0 : static_cast<std::size_t>(pick(r, static_cast<int>(name.size()) + 1)), run);
  return name;
}

// The name code as the scanner makes it: only for letters and dots.
void agreeall(rng& r, const std::vector<patrec>& tab, const std::string& name, tally& t) {
  bool letters = lettersanddots(name);
  char own[8];
  soundexcode(name.data(), name.size(), own);
  std::string code = std::string(own) + ".";
  agree(tab, name, letters ? code.c_str() : nullptr, true, t);
  // One name in ten of a small table, fewer of a large one, is also
  // decided as it would come in pieces.
  if (chance(r, tab.size() > 100 ? 1 : 10)) {
    agreestreamed(r, tab, name, 4);
    agreestreamed(r, tab, lengthened(r, name), 64);
  }
  // Any code text, even one the scanner never makes.
  std::string odd = chance(r, 50) ? code : "";
  for (int i = pick(r, 4); i > 0; --i) odd += "S25.1X"[pick(r, 6)];
  agree(tab, name, odd.c_str(), false, t);
}

void run(unsigned seed, int tables, int minsize, int maxsize, int names, bool anyforms, tally& t,
         std::optional<tableshape> shape = std::nullopt) {
  rng r(seed);
  for (int k = 0; k < tables && !testing::Test::HasFailure(); ++k) {
    std::vector<patrec> tab =
        randomtable(r, minsize + pick(r, maxsize - minsize + 1), anyforms, shape);
    // Every other table is built with its sound forms filed on a thread of
    // their own, as a run on more than one CPU builds it.
    buildengine(tab.data(), static_cast<int>(tab.size()), k % 2 == 1);
    for (int n = 0; n < names && !testing::Test::HasFailure(); ++n)
      agreeall(r, tab, randomname(r, tab), t);
  }
}

TEST(engine, agreesonloadedtables) {
  tally t;
  run(1, 3000, 0, 40, 60, false, t);
  // The names are built so that every test decides often enough to count.
  EXPECT_GT(t.bytest[1], 10000);
  EXPECT_GT(t.bytest[2], 2000);
  EXPECT_GT(t.bytest[3], 2000);
  EXPECT_GT(t.bytest[0], 10000);
}

TEST(engine, agreesonfulltables) {
  tally t;
  run(2, 12, patmax - 1, patmax, 3000, false, t);
  EXPECT_GT(t.bytest[2], 500);
  EXPECT_GT(t.bytest[3], 500);
}

// Tables of every shape users write, small and at the limit of 1023.
TEST(engine, agreesontablesofeveryshape) {
  for (tableshape shape : tableshapes) {
    SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape));
    tally small, full;
    run(10 + static_cast<int>(shape), 400, 1, 40, 60, false, small, shape);
    run(20 + static_cast<int>(shape), 2, patmax - 1, patmax - 1, 3000, false, full, shape);
    EXPECT_GT(small.bytest[1], 1000);
    EXPECT_GT(full.bytest[1], 500);
  }
}

TEST(engine, agreesonformsofanyshape) {
  tally t;
  run(3, 3000, 1, 30, 40, true, t);
  EXPECT_GT(t.bytest[1], 1000);
}

// A name code has five digits at most; sound forms of longer codes, which
// only a hand-made table holds, never hit, and those of five digits or
// fewer hit when they begin it. The name SBCDLMNP codes as S12345, its
// last two letters past the fifth digit.
TEST(engine, soundcodesoffivedigitsandlonger) {
  const char* name = "SBCDLMNP.ZIP";
  struct row {
    const char* sound;
    int test;  // the test that hits, 0 for none
  } rows[] = {
      {"*S1234*.*", 3},   {"*S12345*.*", 3}, {"*S123455*.*", 0},
      {"*S123451*.*", 0}, {"*S12346*.*", 0}, {"*S1234551*.*", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.sound);
    std::vector<patrec> tab = {form("*XQXQX*.*", r.sound)};
    buildengine(tab.data(), static_cast<int>(tab.size()));
    hit want = decide(tab.data(), 1, name, "S12345.", 3);
    EXPECT_EQ(want.test, r.test);
    hit got = decidename(name, std::strlen(name), 8, true, 3);
    EXPECT_EQ(got.index, want.index);
    EXPECT_EQ(got.test, want.test);
  }
}

// The facts the index stands on, each on the near misses that matter.
TEST(engine, knowncases) {
  struct row {
    const char* name;
    const char* namecode;
    int level;
    int index;
    int test;
  };
  std::vector<patrec> tab = {
      loaded("SCAN"),     // 0: test 1 only at the first "S"
      loaded("SCANNER"),  // 1: skeleton SCNNR
      loaded("PCW271?"),  // 2: bound to the first "P"
      loaded("?CAN"),     // 3: only the matcher
      loaded("AEIOU"),    // 4: the sound form "*A*.*"
      loaded("BCDFGHJ"),  // 5: seven skeleton places
      loaded("SCAN"),     // 6: a repeat never wins
  };
  buildengine(tab.data(), static_cast<int>(tab.size()));
  const std::vector<row> rows = {
      {"XSCAN.ZIP", nullptr, 1, 0, 1},
      {"SUPERSCAN.ZIP", nullptr, 1, -1, 0},  // the first "S" is followed by "U"
      {"SCAN", nullptr, 1, -1, 0},           // no "." after it
      {"SCAN.", nullptr, 1, 0, 1},
      {"ZIP.SCAN", nullptr, 1, -1, 0},
      {"SCNNR.ZIP", nullptr, 2, 1, 2},
      {"SCNNR.ZIP", nullptr, 1, -1, 0},
      {"SKANNER.EXE", nullptr, 2, -1, 0},  // four equal places
      {"PCW2719.ZIP", nullptr, 1, 2, 1},
      {"APCW2719.ZIP", nullptr, 1, 2, 1},
      {"PAPCW2719.ZIP", nullptr, 1, -1, 0},
      {"XCAN.Z", nullptr, 1, 3, 1},
      {"AXCAN.Z", nullptr, 1, -1, 0},
      {"ABC.Z", "A12.", 3, 4, 3},
      {"ABC.Z", "A12.", 2, -1, 0},
      {"BCDFGXX.ZIP", nullptr, 2, 5, 2},  // five of seven places
      {"BXDFGHJ.ZIP", nullptr, 2, 5, 2},
      {"BXXFGXJ.ZIP", nullptr, 2, -1, 0},  // four equal places
      {"BCDFG.ZIP", nullptr, 2, 5, 2},     // the name's five places all equal
      {"BCDFGHJ", nullptr, 2, 5, 2},       // no "." needed by test 2
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << " level " << r.level);
    hit want = decide(tab.data(), static_cast<int>(tab.size()), r.name, r.namecode, r.level);
    EXPECT_EQ(want.index, r.index);
    EXPECT_EQ(want.test, r.test);
    hit got = decidefast(r.name, r.namecode, r.level);
    EXPECT_EQ(got.index, r.index);
    EXPECT_EQ(got.test, r.test);
    const char* dot = std::strrchr(r.name, '.');
    got = decidename(r.name, std::strlen(r.name), dot != nullptr ? dot - r.name : -1,
                     r.namecode != nullptr, r.level);
    EXPECT_EQ(got.index, r.index);
    EXPECT_EQ(got.test, r.test);
  }
}

// The filter and the hash of leads look only at the first bytes of the
// shortest text; a text must still be found wherever in the name it stands,
// up to the last ".".
TEST(engine, filterpassesonlongtexts) {
  struct row {
    const char* name;
    int index;
  };
  std::vector<patrec> tab = {loaded("BCDFGHJ"), loaded("XYZWVQR"), loaded("KLMNPQRS")};
  buildengine(tab.data(), static_cast<int>(tab.size()));
  const std::vector<row> rows = {
      {"BCDFGHJ.Z", 0},  {"ABCDFGHJ.Z", 0}, {"AABCDFGHJ.Z.Z", 0}, {"BCDFGH.J", -1},
      {"QXYZWVQR.Z", 1}, {"XYZWVQ.R", -1},  {"KLMNPQR.Z", 2},     {"KLMNPQ", -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    hit want = decide(tab.data(), static_cast<int>(tab.size()), r.name, nullptr, 1);
    EXPECT_EQ(want.index, r.index);
    hit got = decidefast(r.name, nullptr, 1);
    EXPECT_EQ(got.index, r.index);
    EXPECT_EQ(got.test, want.test);
  }
}

}  // namespace

// The bytes that the first look at a name asks for at level 1: every name
// that hits at level 1 holds one of them before its last dot, on small
// tables of every shape, where the look is on, and on tables too wide for it.
TEST(engine, firstlookkeepseveryhit) {
  rng r(31);
  int on = 0, turnedaway = 0, kept = 0;
  for (int k = 0; k < 4000 && !testing::Test::HasFailure(); ++k) {
    tableshape shape = tableshapes[k % std::size(tableshapes)];
    std::vector<patrec> tab = randomtable(r, 1 + pick(r, k % 5 == 0 ? 40 : 6), k % 7 == 0, shape);
    int count = static_cast<int>(tab.size());
    buildengine(tab.data(), count);
    const leadlook& look = firstlook();
    if (!look.on) continue;
    ++on;
    for (int n = 0; n < 40; ++n) {
      std::string name = upper(randomname(r, tab));
      std::size_t dot = name.rfind('.');
      bool holds = false;
      for (std::size_t i = 0; dot != std::string::npos && i < dot; ++i)
        holds |= std::find(look.bytes, look.bytes + look.n, static_cast<unsigned char>(name[i])) !=
                 look.bytes + look.n;
      hit h = decide(tab.data(), count, name.c_str(), nullptr, 1);
      if (!holds) {
        ++turnedaway;
        EXPECT_LT(h.index, 0) << "name '" << name << "' hits pattern " << h.index << " '"
                              << tab[static_cast<std::size_t>(h.index)].wild << "'";
      } else if (h.index >= 0) {
        ++kept;
      }
    }
  }
  // The look is on for most small tables, and turns names away and keeps
  // hits often enough to count.
  EXPECT_GT(on, 1000);
  EXPECT_GT(turnedaway, 10000);
  EXPECT_GT(kept, 5000);
}
