// The findings about a patterns file: first what the loader noted on each
// line, then what the records tell about each other (a repeated pattern, an
// earlier one that always wins) and about the tests that can hit them.
#include "check/patcheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "check/wins.h"
#include "match/similar.h"

namespace {

constexpr std::size_t shownmax = 12;  // characters of an over-long pattern that are shown

// Built by appends: g++ 12 at -O3 takes "'" + std::string(text) for an
// overlapping copy (-Wrestrict) and the bench build fails on it.
std::string quoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '\'';
  s.append(text);
  s += '\'';
  return s;
}

std::string places(std::size_t n) { return std::to_string(n) + (n == 1 ? " place" : " places"); }

// The first character of name that no pattern may hold.
char badchar(const std::string& name) {
  std::size_t at = name.find_first_of(patbadchars);
  return at == std::string::npos ? '?' : name[at];
}

// What the loader noted on a line, as findings.
void linefindings(const patline& n, const patrec* tab, unsigned full, std::vector<finding>& out) {
  auto add = [&](severity sev, std::string text) {
    out.push_back({n.lineno, sev, std::move(text)});
  };
  switch (n.fate) {
    case patext:
      add(severror, quoted(n.token) + " has an extension: a pattern is a file name without one");
      return;
    case patnoname:
      add(severror, n.token.empty() ? std::string("no pattern before the ','")
                                    : quoted(n.token) + " has no file name");
      return;
    case patillegal:
      add(severror, quoted(n.name) + " holds '" + badchar(n.name) + "', which no pattern may hold");
      return;
    case patfull:
      add(severror, "trellox takes at most " + std::to_string(patmax - 1) +
                        " patterns and stops at this one" +
                        (full > 1 ? " (" + std::to_string(full - 1) + " more after it)" : ""));
      return;
    case patlong:
      add(sevwarning, "line skipped: its pattern " + quoted(n.token.substr(0, shownmax) + "...") +
                          " has 80 characters or more");
      return;
    case patblank:
      add(sevwarning,
          "line skipped: its first " + std::to_string(patpiece) + " characters are blank");
      return;
    case patnul:
      add(sevwarning, "line skipped: it begins with a NUL byte");
      return;
    case patmade:
      break;
  }
  if (n.piececut) {
    add(sevwarning, "only the first " + std::to_string(patpiece) +
                        " characters of a line are read: its pattern is taken as " +
                        quoted(n.token));
  }
  if (n.cut) {
    add(sevwarning, quoted(n.name) + " counts as " + quoted(patname(tab[n.record])) +
                        ": only the first " + std::to_string(patkeep) +
                        " characters of a pattern count");
  }
}

// The first earlier record that always wins against record b: a repeat of
// it, or one that hits every name it hits. -1 when there is none.
int firstwinner(const patrec* tab, int b, int level, bool& same) {
  for (int a = 0; a < b; ++a) {
    same = std::strcmp(tab[a].wild, tab[b].wild) == 0;
    if (same || alwayswins(tab[a], tab[b], level)) return a;
  }
  return -1;
}

// What the records tell: a repeated or dead pattern, and a pattern that a
// test of the level can never hit or hits too widely.
void recordfindings(const patrec* tab, int count, const std::vector<unsigned>& lines, int level,
                    std::vector<finding>& out) {
  for (int b = 0; b < count; ++b) {
    auto add = [&](std::string text) { out.push_back({lines[b], sevwarning, std::move(text)}); };
    std::string name = quoted(patname(tab[b]));
    bool same = false;
    int a = firstwinner(tab, b, level, same);
    if (a >= 0) {
      if (same) {
        add(name + " is the same pattern as line " + std::to_string(lines[a]) +
            ": it never gives a warning");
      } else {
        add(name + " never gives a warning at level " + std::to_string(level) + ": " +
            quoted(patname(tab[a])) + " (line " + std::to_string(lines[a]) +
            ") hits every name it hits");
      }
      continue;
    }
    if (level >= 2) {
      char skel[16];
      std::string text(patname(tab[b]));
      std::size_t k = skeleton(text.c_str(), skel);
      if (k < similarplaces) {
        add(name + " never hits by similarity: its skeleton " +
            (k == 0 ? std::string("is empty") : quoted(skel) + " has " + places(k)) +
            ", the test needs " + places(similarplaces));
      }
    }
    std::string_view code = soundcode(tab[b]);
    if (level >= 3 && code.size() == 1) {
      add("the Soundex code of " + name + " is the letter " + std::string(code) +
          " alone: at level 3 it hits every name of letters and dots whose code begins with " +
          std::string(code));
    }
  }
}

}  // namespace

std::vector<finding> checkpatterns(const patnotes& notes, const patrec* tab, int count, int level) {
  std::vector<finding> out;
  unsigned full = 0;
  for (const patline& n : notes.lines) full += n.fate == patfull;
  bool fullsaid = false;  // the table's limit is told once, at the first pattern past it
  std::vector<unsigned> lines(count, 0);
  for (const patline& n : notes.lines) {
    if (n.record >= 0 && n.record < count) lines[n.record] = n.lineno;
    if (n.fate == patfull) {
      if (fullsaid) continue;
      fullsaid = true;
    }
    linefindings(n, tab, full, out);
  }
  if (notes.ctrlz != 0) {
    out.push_back({notes.ctrlz, sevwarning,
                   "a Ctrl-Z byte ends the file here: trellox reads nothing after it"});
  }
  recordfindings(tab, count, lines, level, out);
  std::stable_sort(out.begin(), out.end(),
                   [](const finding& x, const finding& y) { return x.lineno < y.lineno; });
  return out;
}

std::string findingtext(const std::string& file, const finding& f) {
  std::string out = file;
  if (f.lineno != 0) {
    out += ':';
    out += std::to_string(f.lineno);
  }
  out += f.sev == severror ? ": error: " : ": warning: ";
  out += f.text;
  return out;
}
