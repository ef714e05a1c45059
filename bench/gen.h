// The deterministic generator shared by the corpus writer and the decision
// benchmark: pattern names in the style of the alert lists, and FILES.BBS
// entries whose names hit a pattern at a chosen rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A small fast generator (splitmix64): the same seed gives the same
/// sequence on every machine and library.
struct genrng {
  std::uint64_t state;
  std::uint64_t next();
  /// A number from 0 to n - 1.
  int below(int n);
  /// True with the given chance, 0 to 1.
  bool chance(double p);
};

/// count distinct pattern names, uppercase, 4 to 7 characters: letters
/// mostly, some with digits or a "-".
std::vector<std::string> genpatterns(genrng& r, int count);

/// One listed name in lowercase, "base.ext". With chance hitrate the base
/// is built from a pattern (as it is, or with a digit after it).
std::string genname(genrng& r, const std::vector<std::string>& patterns, double hitrate);

/// The description of a filelist entry, 25 to 60 characters.
std::string gendesc(genrng& r);
