// Deciding which pattern a listed name hits: the patterns in table order,
// for each the tests of the level, the first test that hits decides.
#include "scan/decide.h"

#include "match/similar.h"
#include "match/smatch.h"

hit decide(const patrec* tab, int count, const char* name, const char* namecode, int level) {
  if (level < 1 || level > 3) return {-1, 0};
  for (int i = 0; i < count; ++i) {
    const patrec& p = tab[i];
    if (smatch(p.wild, name) == 0) return {i, 1};
    if (level >= 2 && similar(p.wild, name) == 0) return {i, 2};
    // A pattern without a sound form (it holds a non-letter) never hits here.
    if (level == 3 && namecode != nullptr && p.sound[0] != '\0' && smatch(p.sound, namecode) == 0)
      return {i, 3};
  }
  return {-1, 0};
}
