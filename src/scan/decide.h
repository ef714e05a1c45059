// Deciding which pattern, if any, a listed name hits at a level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/patterns.h"
#include "match/smatch.h"
#include "match/soundex.h"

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

/// The straight decision for a name that comes in pieces, too long to be
/// held: fed the name's bytes, uppercased, it gives what decide gives for
/// the whole name, keeping a few bytes of it and a state for each pattern.
class decidestream {
 public:
  /// For the first count records of tab at level; sounds says the name
  /// takes the Soundex test (its name code is made as it comes).
  decidestream(const patrec* tab, int count, int level, bool sounds);

  /// The next n bytes of the name, none of them a NUL byte.
  void more(const char* piece, std::size_t n);

  /// What decide gives for the name fed, with its Soundex code followed by
  /// "." as the name code when sounds is set, else none.
  hit end() const;

 private:
  const patrec* tab_;
  int count_;
  int level_;
  bool sounds_;
  std::vector<matchstate> wild_;  // test 1 of each pattern, its wild form over the name
  std::size_t first_[256];
  std::uint64_t len_ = 0;
  // The name's skeleton up to its first "." as far as a wild form's can
  // reach, which is all that test 2 compares.
  char skel_[sizeof patrec::wild];
  std::size_t skellen_ = 0;
  bool dotseen_ = false;
  soundexstate code_;
};
