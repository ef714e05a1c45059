// The deterministic generator: pattern names, listed names and descriptions
// built from syllables, so that the names look like uploads and the
// similarity and Soundex tests meet names that come near the patterns.
#include "gen.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "match/smatch.h"
#include "match/soundex.h"

namespace {

const char* const onsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "k",  "l",  "m",
                              "n",  "p",  "r",  "s",  "t",  "w",  "z",  "br", "cr",
                              "dr", "fl", "gr", "pr", "sc", "sk", "st", "tr", "ch",
                              "sh", "th", "ph", "qu", "v",  "x",  "j"};
const char* const vowels[] = {"a", "e", "i", "o", "u", "y", "a", "e", "o", "i"};
const char* const codas[] = {"", "", "", "n", "r", "s", "x", "k", "t", "m", "l", "ck", "nd", "rt"};
const char* const exts[] = {"zip", "zip", "zip", "arj", "lzh", "exe", "com", "txt",
                            "gif", "arc", "doc", "zoo", "pak", "qwk", "bat"};
const char* const words[] = {
    "the",       "a",       "of",      "for",        "and",    "with",    "utility", "game",
    "shareware", "version", "update",  "fast",       "disk",   "file",    "manager", "editor",
    "viewer",    "ansi",    "vga",     "ega",        "sound",  "blaster", "door",    "bbs",
    "sysop",     "tool",    "archive", "menu",       "virus",  "scanner", "memory",  "graphics",
    "demo",      "music",   "player",  "registered", "new",    "best",    "program", "text",
    "adventure", "arcade",  "source",  "code",       "pascal", "c",       "library", "printer",
    "driver",    "mouse",   "modem",   "terminal"};

template <std::size_t n>
const char* any(genrng& r, const char* const (&list)[n]) {
  return list[r.below(static_cast<int>(n))];
}

std::string syllables(genrng& r, std::size_t minlen, std::size_t maxlen) {
  std::string s;
  while (s.size() < minlen) {
    s += any(r, onsets);
    s += any(r, vowels);
    s += any(r, codas);
  }
  if (s.size() > maxlen) s.resize(maxlen);
  return s;
}

// Letters drawn by their frequency in English text.
std::string letters(genrng& r, int n) {
  static const char weighted[] =
      "eeeeeeeeeeeettttttttttaaaaaaaaooooooooiiiiiiinnnnnnnssssssrrrrrrhhhhhllllddddcccuuummmfffppg"
      "gwwyybbvkjxqz";
  std::string s;
  for (int i = 0; i < n; ++i) s += weighted[r.below(sizeof weighted - 1)];
  return s;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The digits in the Soundex code of p; 5 when p is not letters only.
int codedigits(const std::string& p) {
  for (char c : p)
    if (c < 'A' || c > 'Z') return 5;
  std::string copy = p;
  char code[8];
  soundex(copy.data(), code);
  return static_cast<int>(std::strlen(code)) - 1;
}

std::string digits(genrng& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.below(10));
  return s;
}

}  // namespace

std::uint64_t genrng::next() {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int genrng::below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

bool genrng::chance(double p) { return static_cast<double>(next() >> 11) < p * 9007199254740992.0; }

std::vector<std::string> genpatterns(genrng& r, int count) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  while (static_cast<int>(out.size()) < count) {
    std::string p;
    int kind = r.below(20);
    if (kind < 15) {
      p = syllables(r, 6 + r.below(2), 7);
    } else if (kind < 19) {
      p = syllables(r, 4 + r.below(2), 5);
      p += digits(r, 1 + r.below(3));
      if (p.size() > 7) p.resize(7);
    } else {
      p = syllables(r, 3, 4) + "-" + syllables(r, 1, 2);
    }
    p = upper(p);
    // A code of a letter and one digit or none would be the prefix of the
    // codes of a good part of all names.
    if (p.size() >= 4 && codedigits(p) >= 3 && seen.insert(p).second) out.push_back(p);
  }
  return out;
}

std::string genname(genrng& r, const std::vector<std::string>& patterns, double hitrate) {
  std::string base;
  if (!patterns.empty() && r.chance(hitrate)) {
    const std::string& p = patterns[r.below(static_cast<int>(patterns.size()))];
    for (char c : p) base += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (base.size() < 8 && r.chance(0.5)) base += digits(r, 1);
  } else if (r.chance(0.4)) {
    base = syllables(r, 3 + r.below(6), 8);
  } else if (r.chance(0.6)) {
    base = letters(r, 3 + r.below(6));
  } else {
    base = syllables(r, 2 + r.below(4), 5);
    base += digits(r, 1 + r.below(3));
  }
  return base + "." + any(r, exts);
}

std::string gendesc(genrng& r) {
  std::string d;
  std::size_t want = 25 + static_cast<std::size_t>(r.below(36));
  while (d.size() < want) {
    if (!d.empty()) d += ' ';
    d += any(r, words);
  }
  d[0] = static_cast<char>(d[0] - 'a' + 'A');
  return d;
}

namespace {

// The kinds of wildcard and class form made from a plain name.
enum class wildkind {
  any1,      // "MI?IJE": one "?" after the first byte
  star,      // "DROP*E8", "NL*7": a "*" in place of none to two bytes
  stars,     // "D*O*P*": two or three stars, anywhere after the first byte
  cls,       // "XO[CB]U": a class that holds the byte it stands for
  negcls,    // "XO[!Q]U", "[^QZ]OXA": a negated class that does not hold it
  range,     // "XO[A-F]U", "XO[A-CX]U": a range over it
  leadany,   // "?Q12345"
  leadstar,  // "*XYZZY"
  leadcls,   // "[ZG]YKE", "[C8]OXA"
  cutcls,    // "ABCDE[CX]": the seven-character cut leaves the class open
  oddcls,    // "AB[]CD", "AB[!]CD", "AB]CD": empty classes and a lone "]"
};

const char members[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

char member(genrng& r) { return members[r.below(sizeof members - 1)]; }

// A member other than the bytes in not.
char memberbut(genrng& r, const std::string& taken) {
  char c;
  do c = member(r);
  while (taken.find(c) != std::string::npos);
  return c;
}

bool letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A class that accepts c, of the kind asked (cls, negcls or range).
std::string classfor(genrng& r, char c, wildkind kind) {
  if (kind == wildkind::range && (letter(c) || digit(c))) {
    char first = letter(c) ? 'A' : '0', last = letter(c) ? 'Z' : '9';
    char lo = static_cast<char>(std::max<int>(first, c - r.below(2)));
    char hi = static_cast<char>(std::min<int>(last, c + r.below(2)));
    std::string s = std::string("[") + lo + "-" + hi;
    if (hi - lo < 2 && r.chance(0.3)) s += memberbut(r, std::string(1, c));
    return s + "]";
  }
  if (kind == wildkind::negcls) {
    std::string s = r.chance(0.5) ? "[!" : "[^";
    s += memberbut(r, std::string(1, c));
    if (r.chance(0.5)) s += memberbut(r, std::string(1, c));
    return s + "]";
  }
  std::string set(1, c);
  for (int n = r.chance(0.2) ? 2 : 1; n > 0; --n) set += memberbut(r, set);
  // The byte it stands for at any place in the class.
  std::swap(set[0], set[static_cast<std::size_t>(r.below(static_cast<int>(set.size())))]);
  return "[" + set + "]";
}

// base with the byte at place i put as cls, cut to seven characters; the
// class moves left when it would not fit whole.
std::string withclass(const std::string& base, std::size_t i, const std::string& cls) {
  if (i + cls.size() > 7) i = 7 - cls.size();
  std::string s = base.substr(0, i) + cls + base.substr(i + 1);
  if (s.size() > 7) s.resize(7);
  return s;
}

// A place after the first byte of base.
std::size_t inner(genrng& r, const std::string& base) {
  return 1 + static_cast<std::size_t>(r.below(static_cast<int>(base.size()) - 1));
}

// c, then s. (Written with append: g++ 12 warns wrongly of overlapping
// copies for a literal added to a string.)
std::string led(char c, const std::string& s) {
  std::string out(1, c);
  out.append(s);
  return out;
}

std::string tryform(genrng& r, const std::string& base, wildkind kind) {
  switch (kind) {
    case wildkind::any1: {
      std::string s = base;
      s[inner(r, base)] = '?';
      return s;
    }
    case wildkind::star: {
      std::size_t i = inner(r, base);
      std::size_t drop =
          std::min<std::size_t>(static_cast<std::size_t>(r.below(3)), base.size() - i);
      return base.substr(0, i) + "*" + base.substr(i + drop);
    }
    case wildkind::stars: {
      std::string s = base;
      for (int n = 2 + r.below(2); n > 0; --n) {
        std::size_t i = 1 + static_cast<std::size_t>(r.below(static_cast<int>(s.size())));
        if (i < s.size() && r.chance(0.5)) s.erase(i, 1);
        s.insert(i, 1, '*');
      }
      if (s.size() > 7) s.resize(7);
      return s;
    }
    case wildkind::cls:
    case wildkind::range: {
      std::size_t i = inner(r, base);
      return withclass(base, i, classfor(r, base[i], kind));
    }
    case wildkind::negcls: {
      std::size_t i = r.chance(0.3) ? 0 : inner(r, base);
      return withclass(base, i, classfor(r, base[i], kind));
    }
    case wildkind::leadany:
      return led('?', base.substr(1));
    case wildkind::leadstar:
      // Written whole: the loader keeps its first seven characters.
      return led('*', r.chance(0.5) ? base : base.substr(1));
    case wildkind::leadcls: {
      return withclass(base, 0, classfor(r, base[0], wildkind::cls));
    }
    case wildkind::cutcls:
      return base.substr(0, 5) + "[" + base[std::min<std::size_t>(5, base.size() - 1)] + member(r) +
             "]";
    case wildkind::oddcls: {
      static const char* const odd[] = {"[]", "[!]", "[^]", "]"};
      std::string s = base;
      s.insert(inner(r, base), odd[r.below(4)]);
      if (s.size() > 7) s.resize(7);
      return s;
    }
  }
  return base;
}

// The places of a form (as the loader keeps it: seven characters) that
// narrow what it matches: a literal, or a class that accepts at most three
// bytes.
int narrowplaces(const std::string& token) {
  std::string p = token.substr(0, 7);
  int n = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    std::size_t close = p[i] == '[' ? p.find(']', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      int accepted = 0;
      for (int c = 1; c < 256; ++c)
        accepted += classmatch(p.c_str() + i, static_cast<char>(c)) == 0;
      n += accepted <= 3;
      i = close;
    } else {
      n += p[i] != '*' && p[i] != '?';
    }
  }
  return n;
}

// A form of the kind made from base that keeps four narrow places, as the
// names users write do ("XO[CB]U", "NL*7" aside): a table whose forms match
// a good share of all names would time the report, not the search. A range
// or a negated class cannot keep four in seven characters, so it keeps
// three, and comes only now and then, as the malformed kinds do, which are
// taken as they come. When no try keeps enough places, a "?" after the
// first byte.
std::string wildform(genrng& r, const std::string& base, wildkind kind) {
  if (kind == wildkind::cutcls || kind == wildkind::oddcls) return tryform(r, base, kind);
  int need = kind == wildkind::range || kind == wildkind::negcls ? 3 : 4;
  for (int t = 0; t < 20; ++t) {
    std::string s = tryform(r, base, kind);
    if (narrowplaces(s) >= need) return s;
  }
  return tryform(r, base, wildkind::any1);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

template <std::size_t n>
std::string formof(genrng& r, const std::string& base, const wildkind (&kinds)[n]) {
  return wildform(r, base, kinds[r.below(static_cast<int>(n))]);
}

// Every kind a user writes but the range, the negated class and the
// malformed ones.
const wildkind wellformed[] = {wildkind::any1,   wildkind::star,    wildkind::stars,
                               wildkind::cls,    wildkind::leadany, wildkind::leadstar,
                               wildkind::leadcls};

std::string anyform(genrng& r, const std::string& base) {
  static const wildkind rare[] = {wildkind::range, wildkind::negcls, wildkind::cutcls,
                                  wildkind::oddcls};
  std::string s = r.chance(0.1) ? formof(r, base, rare) : formof(r, base, wellformed);
  return r.chance(0.25) ? lower(s) : s;
}

// base with a lead of one or two bytes, then "*" or "?", then the rest with
// one more "*" or "?" inside it, a literal byte on either side ("B*YS*BY",
// "TH?C*LE"): a "?" stands for one byte of base, a "*" for none or one.
// It keeps four literal bytes as the other shapes do; when no try keeps
// them, base cut into runs of one, two and the rest, no byte left out.
std::string shortform(genrng& r, const std::string& base) {
  for (int t = 0; t < 20; ++t) {
    std::size_t i = 1 + static_cast<std::size_t>(r.below(2));
    std::string s = base.substr(0, i);
    auto mark = [&] {
      bool any1 = r.chance(0.5);
      s += any1 ? '?' : '*';
      i += any1 ? 1 : static_cast<std::size_t>(r.below(2));
    };
    mark();
    if (i + 2 > base.size()) continue;
    std::size_t run = 1 + static_cast<std::size_t>(r.below(static_cast<int>(base.size() - i) - 1));
    s += base.substr(i, run);
    i += run;
    mark();
    // A byte after it within the seven characters the loader keeps.
    if (i >= base.size() || s.size() >= 7) continue;
    s += base.substr(i);
    if (s.size() > 7) s.resize(7);
    if (narrowplaces(s) >= 4) return s;
  }
  std::string s = base.substr(0, 1) + "*" + base.substr(1, 2) + "*" + base.substr(3);
  if (s.size() > 7) s.resize(7);
  return s;
}

}  // namespace

const shapename tableshapes[10] = {
    {tableshape::plain, "PLAIN"},       {tableshape::wild3, "WILD3"},
    {tableshape::nowild, "NOWILD"},     {tableshape::allwild, "ALLWILD"},
    {tableshape::allclass, "ALLCLASS"}, {tableshape::leadq, "LEADQ"},
    {tableshape::lead, "LEAD"},         {tableshape::mixed, "MIXED"},
    {tableshape::lower, "LOWER"},       {tableshape::shortlead, "SHORT"},
};

std::vector<std::string> gentable(genrng& r, const std::vector<std::string>& plain,
                                  tableshape shape) {
  static const wildkind middle[] = {wildkind::any1, wildkind::star, wildkind::stars, wildkind::cls};
  static const wildkind classes[] = {wildkind::cls,     wildkind::leadcls, wildkind::cls,
                                     wildkind::leadcls, wildkind::cls,     wildkind::leadcls,
                                     wildkind::cls,     wildkind::range};
  static const wildkind leads[] = {wildkind::leadany, wildkind::leadstar, wildkind::leadcls};
  std::vector<std::string> out;
  for (const std::string& base : plain) {
    switch (shape) {
      case tableshape::plain:
        out.push_back(base);
        break;
      case tableshape::wild3:
      case tableshape::nowild: {
        bool wild = r.chance(0.03);
        std::string s = wild ? anyform(r, base) : base;
        out.push_back(shape == tableshape::nowild && wild ? "" : s);
        break;
      }
      case tableshape::allwild:
        out.push_back(formof(r, base, middle));
        break;
      case tableshape::allclass:
        out.push_back(formof(r, base, classes));
        break;
      case tableshape::leadq:
        out.push_back(wildform(r, base, wildkind::leadany));
        break;
      case tableshape::lead:
        out.push_back(formof(r, base, leads));
        break;
      case tableshape::mixed:
      case tableshape::lower: {
        std::string s = r.chance(0.5) ? base : anyform(r, base);
        out.push_back(shape == tableshape::lower ? lower(s) : s);
        break;
      }
      case tableshape::shortlead:
        out.push_back(shortform(r, base));
        break;
    }
  }
  return out;
}
