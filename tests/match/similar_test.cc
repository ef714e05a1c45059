// Cases for consonant similarity: skeletons compared place by place without
// realignment, the minimum lengths, and where the name's walk stops.
#include "match/similar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct similarcase {
  const char* pattern;  // P; the wild form is "*" P "*.*"
  const char* name;
  bool similar;
};

TEST(similar, skeletons) {
  const similarcase rows[] = {
      {"SCANNER", "SCNNR.ZIP", true},
      {"SCANNER", "SCANNR2.ZIP", true},   // compared as far as the shorter one
      {"SCANNER", "SKANNER.EXE", false},  // four equal
      {"SCANNER", "SCANER.ZIP", false},
      {"HACKERS", "HCKRS.ZIP", true},
      {"HACKER", "HACKER.ZIP", false},  // a skeleton of four never reaches five
      {"TROJAN", "TROJAN.ZIP", false},
      {"GRABX20", "GRBX20.ZIP", true},  // digits count
      {"GRABX20", "GRABBER.EXE", false},
      {"BCDFG", "ABCDFG.ZIP", true},   // the leading A is passed over
      {"BCDFG", "XBCDFG.ZIP", false},  // no realignment: nothing equal
      {"BCDFG", "B.CDFG", false},      // the name stops at its "."
      {"B*CDFG", "BCDFG.ZIP", true},
      {"B?CDFG", "BXCDFG.Z", false},
      {"DISKFIX", "DSKFX2.ZIP", true},
      {"BCDFGHJ", "BCDFGXX.ZIP", true},  // equal places need not be adjacent
      {"BXDFGHJ", "BCDFGHJ.ZIP", true},
      {"[BC]DFGH", "[BC]DFG.ZIP", true},  // class characters count as any other
  };
  for (const similarcase& row : rows) {
    SCOPED_TRACE(testing::Message() << "'" << row.pattern << "' and '" << row.name << "'");
    const std::string wild = std::string("*") + row.pattern + "*.*";
    EXPECT_EQ(similar(wild.c_str(), row.name), row.similar ? 0 : 1);
  }
}

TEST(similar, shortandempty) {
  const similarcase rows[] = {
      {"SCAN", "SCAN.ZIP", false},  // a wild form of eight characters
      {"SCAN", "SCANNER", false},
      {"BCDFG", "BC.Z", false},  // a name of four characters
      {"BCDFG", "BCDFG", true},  // a name without "." is compared to its end
      {"BCDFG", "BCDF", false},
      {"BCDFG", "A.ZIP", false},  // long enough, empty skeleton
      {"BCDFG", ".BCDFG", false},
      {"AEIOUVY", "AEIOUVY.ZIP", false},  // a pattern of skip characters only
      {"BCDFG", "BVCDFG.ZIP", true},      // V is passed over like a vowel
      {"BCDFG", "bcdfg.zip", false},      // the name comes uppercased
  };
  for (const similarcase& row : rows) {
    SCOPED_TRACE(testing::Message() << "'" << row.pattern << "' and '" << row.name << "'");
    const std::string wild = std::string("*") + row.pattern + "*.*";
    EXPECT_EQ(similar(wild.c_str(), row.name), row.similar ? 0 : 1);
  }
}

}  // namespace
