// Whether an earlier pattern always wins against a later one: for every
// listed name the later one hits, the earlier one hits too, so the later
// one never gives a warning. Decided from the two records alone. Pure.
#pragma once

#include "lists/patterns.h"

/// True when every name that b hits by a test of level (1 to 3) is also
/// hit by a by a test of that level. It holds when b's pattern begins with
/// a's and every "[" of a is closed in a, and, at level 2 and up, their
/// skeletons are equal or b's is too short to be similar to anything, and
/// at level 3, b has no Soundex code or a's code begins it. False for every
/// other pair, whether or not a wins against b on some other ground.
bool alwayswins(const patrec& a, const patrec& b, int level);

/// The Soundex code in a record's sound form, empty when it has none.
std::string_view soundcode(const patrec& rec);
