// The wildcard matcher. One forward pass with a count of pending stars: an
// element after stars binds to the first place where it fits and nothing is
// ever tried again, so the cost is one walk of the text per pattern.
#include "match/smatch.h"

#include <cstddef>

namespace {

// The "]" that closes the class opened at cls, or nullptr when none follows:
// such a "[" is an ordinary character (a pattern cut inside a class).
const char* classend(const char* cls) {
  for (const char* p = cls + 1; *p; ++p)
    if (*p == ']') return p;
  return nullptr;
}

// Whether the literal at p, or the class from p to end, takes c.
bool fits(const char* p, const char* end, char c) { return end ? classmatch(p, c) == 0 : *p == c; }

// Where the element at p (the class from p to end) is first taken in
// text[from, n), or n.
std::size_t seek(const char* p, const char* end, const char* text, std::size_t from,
                 std::size_t n) {
  while (from < n && !fits(p, end, text[from])) ++from;
  return from;
}

// seek from the first byte of a text whose first places are known: the
// first place of the literal, or the first of those of the bytes the class
// takes.
std::size_t seekfirst(const char* p, const char* end, const std::size_t* first, std::size_t n) {
  if (!end) return first[static_cast<unsigned char>(*p)];
  std::size_t at = n;
  for (int c = 1; c < 256; ++c)
    if (first[c] < at && fits(p, end, static_cast<char>(c))) at = first[c];
  return at;
}

// Bytes 0x80 to 0xFF rank below 0x00 to 0x7F in a range.
int rank(char c) { return static_cast<signed char>(c); }

}  // namespace

int smatch(const char* pattern, const char* text) {
  const char* p = pattern;
  const char* t = text;
  std::size_t stars = 0;
  bool failed = false;
  while (!failed && *p && *t) {
    if (*p == '*') {
      ++stars;
      ++p;
    } else if (*p == '?') {
      ++t;
      ++p;
      if (stars > 0) --stars;
    } else {
      const char* end = *p == '[' ? classend(p) : nullptr;
      if (stars > 0) {
        while (*t && !fits(p, end, *t)) ++t;
        failed = !*t;
        if (!failed) {
          ++t;
          stars = 0;
        }
      } else {
        failed = !fits(p, end, *t);
        ++t;
      }
      p = end ? end + 1 : p + 1;
    }
  }
  if (stars > 0)
    while (*t) ++t;
  while (*p == '*') ++p;
  return !failed && !*p && !*t ? 0 : 1;
}

matchstate matchbegin(const char* pattern) { return {pattern, 0, false}; }

// The steps of smatch, taken as far as the bytes given go: an element
// sought past them is sought again in the next ones, and the end of the
// text is left to matchend.
void matchmore(matchstate& s, const char* text, std::size_t n, const std::size_t* first) {
  std::size_t t = 0;
  while (!s.failed && t < n) {
    const char* p = s.p;
    if (!*p) {
      // Pending stars take the rest of the text; without them a byte is left.
      if (s.stars == 0) s.failed = true;
      return;
    }
    if (*p == '*') {
      ++s.stars;
      ++s.p;
    } else if (*p == '?') {
      ++t;
      ++s.p;
      if (s.stars > 0) --s.stars;
    } else {
      const char* end = *p == '[' ? classend(p) : nullptr;
      if (s.stars > 0) {
        std::size_t at = t == 0 && first ? seekfirst(p, end, first, n) : seek(p, end, text, t, n);
        if (at == n) return;
        t = at + 1;
        s.stars = 0;
      } else {
        s.failed = !fits(p, end, text[t]);
        ++t;
      }
      s.p = end ? end + 1 : p + 1;
    }
  }
}

int matchend(const matchstate& s) {
  // An element still sought, or one that wanted a byte, fails as smatch
  // fails when the text ends first.
  const char* p = s.p;
  while (*p == '*') ++p;
  return !s.failed && !*p ? 0 : 1;
}

void firstplaces(const char* text, std::size_t n, std::size_t* first) {
  for (int c = 0; c < 256; ++c) first[c] = n;
  for (std::size_t i = n; i-- > 0;) first[static_cast<unsigned char>(text[i])] = i;
}

int classmatch(const char* cls, char c) {
  const char* p = cls + 1;
  const bool negated = *p == '!' || *p == '^';
  if (negated) ++p;
  bool covered = false;
  // The end of the pattern also ends the class, so a cut class is read
  // no further than its last byte.
  while (!covered && *p && *p != ']') {
    if (p[1] == '-' && p[2] && p[2] != ']') {
      covered = rank(p[0]) <= rank(c) && rank(c) <= rank(p[2]);
      p += 3;
    } else {
      covered = *p == c;
      ++p;
    }
  }
  return covered != negated ? 0 : 1;
}
