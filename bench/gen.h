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

/// The shapes of pattern table the corpus is timed with. Every shape is
/// built from the same plain names, pattern by pattern, so the tables meet
/// the same listed names.
enum class tableshape {
  plain,      // the plain names
  wild3,      // about 3% of them in a wildcard or class form of any kind
  nowild,     // wild3 without its wildcard forms
  allwild,    // every pattern with a "?", "*" or class after its first byte
  allclass,   // every pattern with a class, leading ones included
  leadq,      // every pattern led by "?"
  lead,       // every pattern led by "?", "*" or a class
  mixed,      // half plain, half every kind, some lowercase, some malformed
  lower,      // mixed, all in lowercase
  shortlead,  // every pattern cut after one or two bytes by "*" or "?", and
              // once more further on ("B*YS*BY", "TH?C*LE")
};

struct shapename {
  tableshape shape;
  const char* name;
};

/// Every shape with the name its table file is given.
extern const shapename tableshapes[10];

/// The pattern tokens of a table of the shape, as a patterns file writes
/// them: a token may be lowercase or longer than seven characters (the
/// loader cuts it, classes included). Empty tokens stand for patterns the
/// shape leaves out (nowild).
std::vector<std::string> gentable(genrng& r, const std::vector<std::string>& plain,
                                  tableshape shape);
