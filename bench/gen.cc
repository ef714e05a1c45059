// The deterministic generator: pattern names, listed names and descriptions
// built from syllables, so that the names look like uploads and the
// similarity and Soundex tests meet names that come near the patterns.
#include "gen.h"

#include <cstring>
#include <set>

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
