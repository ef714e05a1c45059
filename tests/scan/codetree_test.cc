// The tree of Soundex codes, alone: which codes it holds, and the smallest
// pattern index of a code that begins a name code or a listed name's code.
#include "scan/codetree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const unsigned char* bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

TEST(codetree, shapes) {
  struct row {
    const char* text;
    bool code;  // codeshape of the text
    bool name;  // plaincode of the text
  } rows[] = {
      {"D2212", true, false},     {"D2212.", false, true}, {"S", true, false},
      {"S.", false, true},        {"S12345", true, false}, {"S123456", false, false},
      {"S1234561.", false, true},  // a name code may run past the tree's depth
      {"s25", false, false},      {"S70", false, false},   {"S25.X", false, false},
      {"", false, false},         {".", false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(codeshape(bytes(r.text), static_cast<int>(std::strlen(r.text))), r.code);
    EXPECT_EQ(plaincode(r.text), r.name);
  }
}

TEST(codetree, findsthesmallestcodethatbegins) {
  const std::vector<const char*> codes = {
      "D2212",   // 0
      "S25",     // 1
      "S2",      // 2: loses to 1 wherever both begin the code
      "F26",     // 3
      "S",       // 4
      "D22121",  // 5
  };
  auto t = std::make_unique<codetree>();
  codeclear(*t);
  for (std::size_t i = 0; i < codes.size(); ++i)
    codeadd(*t, bytes(codes[i]), static_cast<int>(std::strlen(codes[i])), static_cast<int>(i));
  // Each name code is the listed name's Soundex code and a ".".
  struct row {
    const char* name;
    const char* namecode;
    int best;
    int index;
  } rows[] = {
      {"DISKFIX.ZIP", "D22122.", INT_MAX, 0},
      {"DISKFIX.ZIP", "D22122.", 0, 0},  // the bound comes back
      {"DISKFIXE", "D2212.", INT_MAX, 0},
      {"D.A.I.S.K.F.I.X", "D2212.", INT_MAX, 0},
      {"DISKFE", "D221.", INT_MAX, INT_MAX},
      {"SCAN.ZIP", "S2521.", INT_MAX, 1},
      {"SAC", "S2.", INT_MAX, 2},
      {"SAE", "S.", INT_MAX, 4},
      {"SAD", "S3.", INT_MAX, 4},
      {"FIXER", "F26.", INT_MAX, 3},
      {"PHIXER", "F26.", INT_MAX, 3},  // "PH" codes as "F"
      {"A.ZIP", "A21.", INT_MAX, INT_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(codefind(*t, r.namecode, r.best), r.index);
    bool lettered = false;
    EXPECT_EQ(codename(*t, viewof(r.name), r.best, lettered), r.index);
    EXPECT_TRUE(lettered);
  }
  bool lettered = true;
  EXPECT_EQ(codename(*t, viewof("...."), INT_MAX, lettered), INT_MAX);
  EXPECT_FALSE(lettered);
}

}  // namespace
