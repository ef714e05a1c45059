// Deciding which pattern, if any, a listed name hits at a level.
#pragma once

#include "lists/patterns.h"

/// The first pattern that hit and the number of the test that hit
/// (1 wildcard, 2 similarity, 3 Soundex); index is -1 when none did.
struct hit {
  int index;
  int test;
};

/// The straight decision: the patterns in table order, for each the tests
/// of the level in order, the first test that hits decides. name is the
/// uppercased listed name; namecode its Soundex code followed by ".", or
/// nullptr when the Soundex test cannot be made. Levels other than 1 to 3
/// never hit.
hit decide(const patrec* tab, int count, const char* name, const char* namecode, int level);
