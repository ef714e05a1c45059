// The index of skeletons, alone: the skeletons of names and wild forms,
// and for a name the smallest pattern index whose skeleton agrees with it
// in five places, each of the block pairs it can agree in.
#include "scan/skelindex.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A skeleton's places as a text.
std::string placesof(std::uint64_t skel, int len) {
  std::string s;
  for (int k = 0; k < len && k < skelmax; ++k) s += static_cast<char>(skel >> (8 * k) & 0xFF);
  return s;
}

TEST(skelindex, skeletons) {
  struct row {
    const char* text;
    const char* places;
    int namelen;  // nameskel's count
    int wildlen;  // wildskel's count
  } rows[] = {
      {"SCANNER.ZIP", "SCNNR", 5, 5},   {"AEIOUYV.ZIP", "", 0, 0},
      {"BCDFGHJKL.Z", "BCDFGHJ", 7, 9},  // seven places at most are kept
      {"*DISKFIX*.*", "DSKFX", 5, 5},   {"S?C*A.N", "SC", 2, 2},
      {"X.BCDFG", "X", 1, 1},           {"", "", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::uint64_t skel;
    EXPECT_EQ(nameskel(viewof(r.text), skel), r.namelen);
    EXPECT_EQ(placesof(skel, r.namelen), r.places);
    EXPECT_EQ(wildskel(r.text, skel), r.wildlen);
    EXPECT_EQ(placesof(skel, r.wildlen), r.places);
  }
}

// Where 16 bytes can be read from the name on, the first nine are looked
// at whole; the places must be those of the walk, whatever follows the
// name's end.
TEST(skelindex, namesreadwideasbytebybyte) {
  std::vector<std::string> names = {
      "",
      "B",
      "BCDFGHJ",
      "BCDFGHJK",
      "BCDFGHJKL",
      "BCDFGHJKLMNPQRS",
      "ZALRUSGR.Z",
      "ZALRUSG.ZIP",
      "AEIOUYVBC.D",
      "AEIOUYVB.CD",
      "ABABABABAB.",
      ".BCDFG",
      "BC.DF.GH",
      "BCDFGHJK.",
      "AAAAAAAAB",
      "AAAAAAAABC",
      "S?C*A.N",
      "\x80\xFF\x01"
      "BCD.E",
  };
  std::mt19937 r(14);
  for (int i = 0; i < 2000; ++i) {
    std::string n;
    for (int k = static_cast<int>(r() % 16); k > 0; --k) n += "BCAE.DFIOUYV?*X\x90"[r() % 16];
    names.push_back(n);
  }
  // What follows the end: consonants, dots and vowels.
  const char junk[] = "BCDFGHJKLMNPQRS.TVWXZ.BCDFGHJKLM";
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    char at[32];
    std::memcpy(at, junk, sizeof at);
    std::memcpy(at, n.data(), n.size());
    at[n.size()] = '\0';
    textview v = viewof(at);
    std::uint64_t narrow, wide;
    int len = nameskel(v, narrow);
    v.wide = true;
    EXPECT_EQ(nameskel(v, wide), len);
    EXPECT_EQ(placesof(wide, len), placesof(narrow, len));
    EXPECT_EQ(wide, narrow);
  }
}

TEST(skelindex, findsfiveequalplaces) {
  const std::vector<const char*> skels = {
      "BCDFGHJ",  // 0: seven places
      "SCNNR",    // 1: five places
      "KLMNPQ",   // 2: six places
      "BCDFGHJ",  // 3: a repeat never wins
  };
  auto ix = std::make_unique<skelindex>();
  skelclear(*ix);
  for (std::size_t i = 0; i < skels.size(); ++i) {
    std::uint64_t skel;
    int len = wildskel(skels[i], skel);
    skeladd(*ix, skel, len, static_cast<int>(i));
  }
  skelready(*ix);
  struct row {
    const char* name;
    int best;
    int index;
  } rows[] = {
      // The two places that differ fall in every pair of blocks.
      {"BCDFGXX", INT_MAX, 0},        // {4,5} and {6} differ
      {"XXDFGHJ", INT_MAX, 0},        // {0,1}
      {"BXDXGHJ", INT_MAX, 0},        // {0,1} and {2,3}
      {"BCXFGHX", INT_MAX, 0},        // {2,3} and {6}
      {"BCDXGXJ", INT_MAX, 0},        // {2,3} and {4,5}
      {"BCDFXXJ", INT_MAX, 0},        // {4,5}
      {"BXXFGXJ", INT_MAX, INT_MAX},  // three places differ
      {"BCDFG", INT_MAX, 0},          // past the shorter skeleton: two places
      {"SCNNR", INT_MAX, 1},         {"SCNNRXX", INT_MAX, 1},
      {"SKNNR", INT_MAX, INT_MAX},                       // four equal places
      {"KLMNPX", INT_MAX, 2},        {"BCDFGHJ", 0, 0},  // the bound comes back
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::uint64_t skel;
    int len = nameskel(viewof(r.name), skel);
    ASSERT_GE(len, 5);
    EXPECT_EQ(skelfind(*ix, skel, len, r.best), r.index);
  }
}

}  // namespace
