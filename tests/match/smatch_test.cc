// Cases for the wildcard matcher: the wild and sound forms the scanner
// builds, the single-pass rules that make it reject what a backtracking
// matcher would accept, and the classes that a cut or a stray "[" leaves.
#include "match/smatch.h"

#include <gtest/gtest.h>

#include <span>

namespace {

struct matchcase {
  const char* pattern;
  const char* text;
  bool matches;
};

void checkmatches(std::span<const matchcase> rows) {
  for (const matchcase& row : rows) {
    SCOPED_TRACE(testing::Message() << "'" << row.pattern << "' against '" << row.text << "'");
    EXPECT_EQ(smatch(row.pattern, row.text) == 0, row.matches);
  }
}

TEST(smatch, wildforms) {
  const matchcase rows[] = {
      {"*SCAN*.*", "SCAN87.ZIP", true},
      {"*SCAN*.*", "XSCAN.ZIP", true},
      {"*SCAN*.*", "SCAN.ZIP.OLD", true},
      {"*SCAN*.*", "SUPERSCAN.ZIP", false},  // the later SCAN is never tried
      {"*SCAN*.*", "SSCAN.ZIP", false},
      {"*ZIP*.*", "SCAN.ZIP", false},  // no "." after ZIP
      {"*?CAN*.*", "SCAN87.ZIP", true},
      {"*?CAN*.*", "XSCAN.ZIP", false},  // "?" cancels the only star
      {"**?CAN*.*", "XSCAN.ZIP", true},  // one of two stars stays pending
      {"*SCAN?*.*", "SCAN.ZIP", false},  // "?" takes the "."
      {"*SCAN?*.*", "SCAN1.ZIP", true},
      {"*S?AN*.*", "SCAN.ZIP", true},
      {"*S*N*.*", "SATAN.ZIP", true},
      {"*S*N*.*", "SALSA.ZIP", false},
      {"*[SX]CAN*.*", "ASCAN.ZIP", true},
      {"*[SX]CAN*.*", "SXCAN.ZIP", false},  // the class binds to the first S
      {"*[!S]CAN*.*", "TCAN.ZIP", true},
      {"*[!S]CAN*.*", "SCAN.ZIP", false},  // the class binds to the C
      {"*[A-C]X*.*", "DBX.ZIP", true},
      {"*[A-C]X*.*", "ABX.ZIP", false},
  };
  checkmatches(rows);
}

// The name code is a letter, up to five digits and "."; its only letter is
// the first character, so the sound form tests a prefix of the code.
TEST(smatch, soundforms) {
  const matchcase rows[] = {
      {"*S25*.*", "S2521.", true},   {"*S25*.*", "S521.", false},
      {"*S256*.*", "S2521.", false}, {"*F5*.*", "F521.", true},
      {"*V62*.*", "V621.", true},    {"", ".", false},  // an empty sound form hits nothing
  };
  checkmatches(rows);
}

TEST(smatch, endsandstars) {
  const matchcase rows[] = {
      {"*", "", true},      {"", "", true},       {"", "A", false},
      {"AB", "ABC", false},                        // text left, no star pending
      {"A*", "ABC", true},  {"*A", "BAB", false},  // the A binds to the first A
      {"AB**", "AB", true}, {"AB?", "AB", false}, {"*?", "", false},
      {"*?", "A", true},    {"*?", "AB", false},  {"**?", "", false},
      {"**?", "A", true},   {"**?", "ABC", true}, {"*scan*.*", "SCAN.ZIP", false},  // case counts
  };
  checkmatches(rows);
}

TEST(smatch, classes) {
  const matchcase rows[] = {
      {"[]", "A", false},         {"[]", "", false},
      {"[]", "[]", false},  // the "]" right after "[" closes the class
      {"[!]", "A", true},         {"[^]", "A", true},
      {"*[!]X", "ABX", false},  // the class binds to the very next character
      {"[Z-A]", "A", false},      {"[Z-A]", "M", false},
      {"[Z-A]", "Z", false},      {"[A-Z]", "\xC9", false},
      {"[\x80-Z]", "\xC9", true},  // 0xC9 counts as -55
      {"[!A-C]", "D", true},      {"[!A-C]", "B", false},
      {"[-A]", "-", true},        {"[-A]", "A", true},
      {"[]]", "]", false},                              // an empty class, then a literal "]"
      {"[!]]", "A]", true},       {"[A*]", "*", true},  // inside a class "*" is a member
      {"[A*]", "B", false},
  };
  checkmatches(rows);
}

// A "-" right before the closing "]" is a member, and the walk resumes after
// that "]"; a "[" that no "]" follows is an ordinary character, however the
// pattern ends.
TEST(smatch, openclasses) {
  const matchcase rows[] = {
      {"[A-]", "A", true},
      {"[A-]", "-", true},
      {"[A-]", "B", false},
      {"[A-]X", "-X", true},
      {"[!A-]", "-", false},
      {"[!A-]", "B", true},
      {"[A-C-]", "-", true},
      {"[A-C-]", "B", true},
      {"[A-C-]", "D", false},
      {"[--]", "-", true},
      {"[AB", "[AB", true},
      {"[AB", "A", false},
      {"[", "[", true},
      {"[", "", false},
      {"*[", "X[", true},
      {"[!", "[!", true},
      {"[!", "A", false},
      {"[^", "[^", true},
      {"[A-", "[A-", true},
      {"[A-", "A", false},
      {"*[ABCDEF*.*", "X[ABCDEF.ZIP", true},  // a pattern cut inside a class
      {"*[ABCDEF*.*", "A.ZIP", false},
      {"*[A-*.*", "[A-.ZIP", true},
      {"*[A-*.*", "B.ZIP", false},
      {"A[B]C[D", "ABC[D", true},  // only the last "[" has no "]" after it
      {"A[B]C[D", "ABCD", false},
  };
  checkmatches(rows);
}

struct classcase {
  const char* cls;
  char c;
  bool accepts;
};

TEST(classmatch, members) {
  const classcase rows[] = {
      {"[A-C-E]", 'B', true},      {"[A-C-E]", '-', true},
      {"[A-C-E]", 'E', true},      {"[A-C-E]", 'D', false},
      {"[-A]", '-', true},         {"[-A]", 'A', true},
      {"[-A]", 'B', false},        {"[A-]", 'A', true},
      {"[A-]", '-', true},         {"[A-]", 'B', false},
      {"[]", 'A', false},          {"[!]", 'A', true},
      {"[^]", ']', true},          {"[!A-C]", 'D', true},
      {"[!A-C]", 'B', false},      {"[^A-C]", 'A', false},
      {"[Z-A]", 'Z', false},       {"[A-Z]", '\xC9', false},
      {"[\x80-Z]", '\xC9', true},  {"[\x80-Z]", 'Z', true},
      {"[\x80-Z]", '[', false},    {"[\x80-\xFF]", '\xC9', true},
      {"[\x80-\xFF]", 'A', false}, {"[AB]X]", 'X', false},  // the first "]" closes the class
      {"[a]", 'A', false},         {"[!!]", '!', false},    // only the first "!" negates
  };
  for (const classcase& row : rows) {
    SCOPED_TRACE(testing::Message() << "'" << row.cls << "' with '" << row.c << "'");
    EXPECT_EQ(classmatch(row.cls, row.c), row.accepts ? 0 : 1);
  }
}

}  // namespace
