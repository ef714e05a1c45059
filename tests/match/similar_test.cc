// Cases for consonant similarity: skeletons compared place by place without
// realignment, the minimum lengths, and where the name's walk stops.
#include "match/similar.h"

#include <gtest/gtest.h>

#include <random>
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

TEST(similar, skeletonofatext) {
  const struct {
    const char* text;
    const char* skeleton;
  } rows[] = {
      {"SCANNER", "SCNNR"},
      {"TROJAN", "TRJN"},
      {"B*C?D[E]", "BCD[]"},
      {"AEIOUYV", ""},
      {"SCAN.ZIP", "SCN"},
      {".BCDFG", ""},
      {"GRABX20", "GRBX20"},
      {"", ""},
      {"x-y_z", "x-y_z"},
      {"\xC9"
       "BC",
       "\xC9"
       "BC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    char out[16];
    EXPECT_EQ(skeleton(row.text, out), std::string(row.skeleton).size());
    EXPECT_STREQ(out, row.skeleton);
  }
}

// similar is the count of equal places of the two skeletons, as far as the
// shorter one goes, with its minimum lengths.
TEST(similar, isthecountofequalskeletonplaces) {
  std::mt19937 rng(18);
  const std::string bytes = "BCDFGHKLAEIOUYV*?.-1[]";
  auto text = [&](std::size_t most) {
    std::string s(rng() % (most + 1), ' ');
    for (char& c : s) c = bytes[rng() % bytes.size()];
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string p = text(7);
    if (p.find('.') != std::string::npos) continue;
    std::string name = text(12);
    char sp[16];
    char sn[16];
    std::size_t np = skeleton(p.c_str(), sp);
    std::size_t nn = skeleton(name.c_str(), sn);
    int equal = 0;
    for (std::size_t k = 0; k < np && k < nn; ++k) equal += sp[k] == sn[k];
    bool expected = p.size() >= 5 && name.size() >= 5 && equal >= similarplaces;
    const std::string wild = "*" + p + "*.*";
    ASSERT_EQ(similar(wild.c_str(), name.c_str()), expected ? 0 : 1) << p << " " << name;
  }
}

}  // namespace
