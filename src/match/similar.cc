// Consonant similarity: the skeletons of a wild form and a name, compared
// place by place. The walk never realigns, so one extra consonant early in
// the name shifts every later place.
#include "match/similar.h"

// Vowels, "V" and the wildcard characters "*" and "?" are passed over.
bool skelskip(char c) {
  switch (c) {
    case '*':
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 'Y':
    case 'V':
    case '?':
      return true;
    default:
      return false;
  }
}

namespace {

// Whether s holds at least n characters, read no further than needed.
bool atleast(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (!s[i]) return false;
  return true;
}

}  // namespace

int similar(const char* wild, const char* name) {
  if (!atleast(wild, 9) || !atleast(name, 5)) return 1;
  int equal = 0;
  for (;;) {
    while (skelskip(*wild)) ++wild;
    // The "." is the one of the tail "*.*"; the end only stops a wild form
    // that lacks it.
    if (*wild == '.' || !*wild) break;
    while (skelskip(*name)) ++name;
    if (*name == '.' || !*name) break;
    if (*wild == *name) ++equal;
    ++wild;
    ++name;
  }
  return equal >= similarplaces ? 0 : 1;
}

std::size_t skeleton(const char* text, char* out) {
  std::size_t n = 0;
  for (; *text && *text != '.'; ++text) {
    if (!skelskip(*text)) out[n++] = *text;
  }
  out[n] = '\0';
  return n;
}
