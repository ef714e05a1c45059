// The indexed decision: an index over the pattern table, built once after
// loading, that gives for a listed name exactly what the straight decision
// gives (the same pattern, the same test) without trying every pattern.
#pragma once

#include <cstddef>

#include "lists/patterns.h"
#include "scan/decide.h"

/// Builds the index over the first count records of tab (count at most
/// patmax). tab must stay unchanged while decidefast is used; a later call
/// replaces the index. With side set, part of it is built on a thread of
/// its own meanwhile.
void buildengine(const patrec* tab, int count, bool side = false);

/// The same result as decide(tab, count, name, namecode, level) for the
/// table given to buildengine: the smallest pattern index that a test of
/// the level hits, with the lowest test number for it; index -1 when none.
hit decidefast(const char* name, const char* namecode, int level);

/// The scanner's decision for a name of len bytes (a NUL byte after them,
/// none among them) whose last "." stands at lastdot, -1 when it holds none:
/// the same as decidefast(name, namecode, level) with namecode the Soundex
/// code of the name followed by "." when sounds is set (the name holds
/// letters and dots only), else none. The code is made here, only as far as
/// the patterns need it.
/// With wide set, 16 bytes can be read from name on.
hit decidename(const char* name, std::size_t len, std::ptrdiff_t lastdot, bool sounds, int level,
               bool wide = false);

/// What a name must hold for a test of level 1 to hit it, for the table
/// given to buildengine: when on, one of the n bytes begins, before the
/// name's last ".", the lead of a key of every form that matches it, and a
/// name (uppercased) that holds none of them there hits no pattern at level
/// 1. Off when some form has no key or the keys begin with more than 8 bytes.
struct leadlook {
  bool on = false;
  unsigned char bytes[8] = {};
  int n = 0;
};

/// The lead bytes of the table given to buildengine.
const leadlook& firstlook();
