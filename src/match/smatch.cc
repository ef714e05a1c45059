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
