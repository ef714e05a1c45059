// The decision by level: table order, the number of the test that hit,
// levels that never hit, and patterns without a sound form.
#include "scan/decide.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

patrec rec(const char* wild, const char* sound) {
  patrec r{};
  std::strcpy(r.wild, wild);
  std::strcpy(r.sound, sound);
  return r;
}

struct row {
  const char* name;
  const char* namecode;  // nullptr: the Soundex test cannot be made
  int level;
  int index;
  int test;
};

void check(const std::vector<patrec>& tab, const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << " code " << (r.namecode ? r.namecode : "none")
                                    << " level " << r.level);
    hit h = decide(tab.data(), static_cast<int>(tab.size()), r.name, r.namecode, r.level);
    EXPECT_EQ(h.index, r.index);
    EXPECT_EQ(h.test, r.test);
  }
}

// DISKFIX, SCAN87 (digits: no sound form) and FIXER, in this order.
std::vector<patrec> exampletab() {
  return {rec("*DISKFIX*.*", "*D2212*.*"), rec("*SCAN87*.*", ""), rec("*FIXER*.*", "*F26*.*")};
}

TEST(decide, levelsaddtestsinorder) {
  check(exampletab(),
        {
            {"DISKFIX.ZIP", nullptr, 1, 0, 1},
            {"DISKFIX.ZIP", nullptr, 2, 0, 1},
            {"DISKFIX.ZIP", "D22121.", 3, 0, 1},  // a wildcard hit at level 3 is test 1
            {"DSKFX2.ZIP", nullptr, 1, -1, 0},
            {"DSKFX2.ZIP", nullptr, 2, 0, 2},
            {"DSKFX2.ZIP", nullptr, 3, 0, 2},
            {"DISCFIX.COM", "D22122.", 1, -1, 0},
            {"DISCFIX.COM", "D22122.", 2, -1, 0},
            {"DISCFIX.COM", "D22122.", 3, 0, 3},
            {"DISCFIX.COM", nullptr, 3, -1, 0},  // no name code: no Soundex test
            {"SCAN87.EXE", nullptr, 1, 1, 1},
            {"README.TXT", "R3.", 3, -1, 0},
        });
}

TEST(decide, tableorderwins) {
  // DISKFIX comes first and hits by the weaker Soundex test; FIXER would hit
  // by the wildcard test but is never tried.
  check(exampletab(), {
                          {"DISCFIXER.ZIP", nullptr, 1, 2, 1},
                          {"DISCFIXER.ZIP", nullptr, 2, 2, 1},
                          {"DISCFIXER.ZIP", "D22126.", 3, 0, 3},
                      });
  check({rec("*SCAN*.*", "*S25*.*"), rec("*CAN*.*", "*C5*.*")}, {
                                                                    {"SCAN.ZIP", nullptr, 1, 0, 1},
                                                                    {"XCAN.ZIP", nullptr, 1, 1, 1},
                                                                });
  check({rec("*CAN*.*", "*C5*.*"), rec("*SCAN*.*", "*S25*.*")}, {
                                                                    {"SCAN.ZIP", nullptr, 1, 0, 1},
                                                                });
  // All tests of one pattern come before the next pattern: a similarity hit
  // on the first beats a wildcard hit on the second.
  check({rec("*SCNNR*.*", ""), rec("*SCANNR*.*", "")}, {
                                                           {"SCANNR.ZIP", nullptr, 1, 1, 1},
                                                           {"SCANNR.ZIP", nullptr, 2, 0, 2},
                                                       });
}

TEST(decide, otherlevelsneverhit) {
  check(exampletab(), {
                          {"DISKFIX.ZIP", "D22121.", 0, -1, 0},
                          {"DISKFIX.ZIP", "D22121.", 4, -1, 0},
                          {"DISKFIX.ZIP", "D22121.", -1, -1, 0},
                          {"DISKFIX.ZIP", "D22121.", -128, -1, 0},
                          {"DISKFIX.ZIP", "D22121.", 127, -1, 0},
                      });
}

TEST(decide, emptysoundformneverhits) {
  // Even against an empty code, which the scanner never makes.
  check({rec("*SCAN87*.*", "")}, {
                                     {"SKAN.ZIP", "S25.", 3, -1, 0},
                                     {"SKAN.ZIP", "", 3, -1, 0},
                                 });
  check({rec("*SCAN87*.*", ""), rec("*SCAN*.*", "*S25*.*")}, {
                                                                 {"SKAN.ZIP", "S25.", 3, 1, 3},
                                                             });
}

TEST(decide, emptyorshorttable) {
  std::vector<patrec> tab = exampletab();
  EXPECT_EQ(decide(tab.data(), 0, "DISKFIX.ZIP", nullptr, 1).index, -1);
  // Only the first count records are tried.
  EXPECT_EQ(decide(tab.data(), 2, "FIXER.ZIP", nullptr, 1).index, -1);
  EXPECT_EQ(decide(tab.data(), 3, "FIXER.ZIP", nullptr, 1).index, 2);
}

}  // namespace
