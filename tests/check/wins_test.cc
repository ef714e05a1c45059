// When an earlier pattern always wins against a later one: the rule's
// cases, a name for each case it refuses that shows why, and the rule held
// to the straight decision on random pairs and names near them.
#include "check/wins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/textfile.h"
#include "scan/decide.h"

namespace {

// Loads the patterns (one a line) at level 3 into pattab.
void loadtable(const std::vector<std::string>& patterns) {
  std::string path =
      testing::TempDir() + "trellox_wins_" + std::to_string(std::random_device{}()) + ".dat";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& p : patterns) out << p << ",x\n";
  }
  if (patfp) closetext(patfp);
  patfp = nullptr;
  fault f;
  ASSERT_TRUE(loadpatterns(path.c_str(), 3, false, f)) << f.text;
  ASSERT_EQ(patcount, static_cast<int>(patterns.size()));
  std::remove(path.c_str());
}

// Whether record i alone hits the uppercased name at level, as a run decides.
bool hits(int i, const std::string& name, int level) {
  bool sounds = !name.empty();
  for (char c : name) sounds = sounds && ((c >= 'A' && c <= 'Z') || c == '.');
  char code[16];
  std::size_t n = soundexcode(name.c_str(), name.size(), code);
  code[n] = '.';
  code[n + 1] = '\0';
  return decide(pattab + i, 1, name.c_str(), sounds ? code : nullptr, level).index == 0;
}

TEST(alwayswins, cases) {
  struct row {
    const char* a;
    const char* b;
    int level;
    bool wins;
    const char* witness;  // a name b hits and a does not, when a does not win
  };
  const std::vector<row> rows = {
      {"SCAN", "SCAN", 3, true, nullptr},
      {"SCAN", "SCANX", 1, true, nullptr},
      {"SCAN", "SCAN*X", 1, true, nullptr},
      {"SCAN", "SCAN?[AB]", 1, true, nullptr},
      {"CAN", "SCAN", 1, false, "CSCAN.ZIP"},  // a substring binds elsewhere
      {"SCANX", "SCAN", 1, false, "SCAN.ZIP"},
      {"S?AN", "S?ANX", 1, true, nullptr},
      {"?CAN", "?CANX", 3, true, nullptr},
      {"S*N", "S*NX", 1, true, nullptr},
      {"S*N", "SCAN", 1, false, nullptr},
      {"[SX]CA", "[SX]CAN", 1, true, nullptr},
      {"X[AS", "X[AS]Y", 1, false, "XAY.ZIP"},  // a class in b, a "[" in a
      // Similarity: b's skeleton must be a's, or too short to count.
      {"SCAN", "SCANNER", 1, true, nullptr},
      {"SCAN", "SCANNER", 2, false, "SCNNR.ZIP"},
      {"STRIP", "STRIPE", 2, true, nullptr},
      {"STRIP", "STRIPES", 2, false, "STRPS.ZIP"},
      {"SCAN", "SCANX", 2, true, nullptr},
      {"STRIP", "STRIP?", 2, true, nullptr},
      {"TRO", "TROJAN", 2, true, nullptr},
      // Soundex: a's code must begin b's when b has one.
      {"STRIP", "STRIPE", 3, true, nullptr},
      {"TRO", "TROJAN", 3, true, nullptr},
      {"SCAN", "SCANX", 3, true, nullptr},
      {"SCAN", "SCAN1", 3, true, nullptr},   // b has no code
      {"P", "PHONE", 3, false, "FONE.ZIP"},  // "PH" is coded as "F"
      {"P", "PHONE", 2, true, nullptr},
      {"PH", "PHONE", 3, true, nullptr},
      {"SCAN1", "SCAN1A", 3, true, nullptr},  // neither has a code
      {"SCAN1", "SCAN1X", 2, false, "SCN1X.ZIP"},
      {"SCA", "SCAN", 3, true, nullptr},
      {"SCAN", "SCANNER", 3, false, "SCNNR1.ZIP"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " before " + r.b + " at level " + std::to_string(r.level));
    loadtable({r.a, r.b});
    EXPECT_EQ(alwayswins(pattab[0], pattab[1], r.level), r.wins);
    if (r.witness) {
      EXPECT_TRUE(hits(1, r.witness, r.level));
      EXPECT_FALSE(hits(0, r.witness, r.level));
    }
  }
}

// Pairs of patterns made of the bytes the tests turn on: vowels and V
// (passed over by similarity), H and W (no digit in Soundex), letters that
// share a digit, a digit, wildcards and classes, closed or cut; the later
// one mostly begins with the earlier one, and sometimes only holds it.
struct pairmaker {
  std::mt19937 rng{18};
  int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string from(const std::string& bytes, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bytes[below(static_cast<int>(bytes.size()))];
    return s;
  }
  std::string text(int n) {
    std::string s = below(4) == 0 ? from("SCKPHWAEIOUYVNRT1*?", n) : from("SCKPHWAEIOUYVNRT", n);
    int k = below(10);
    if (k == 0) s.insert(below(static_cast<int>(s.size()) + 1), "[AS]");
    if (k == 1) s += "[A";
    return s;
  }
  void makepair(std::string& a, std::string& b) {
    a = text(1 + below(5));
    b = a + text(below(4));
    if (below(5) == 0) b = from("SCAX", 1) + b;
    if (a.size() > 7) a.resize(7);
    if (b.size() > 7) b.resize(7);
  }
  // A name that b may well hit: b's text with its wildcards filled, vowels
  // and letters changed, put in or left out, after a short start and
  // before an extension.
  std::string nameof(const std::string& b) {
    std::string s = below(3) == 0 ? from("SCAXP", 1 + below(2)) : "";
    for (std::size_t i = 0; i < b.size(); ++i) {
      char c = b[i];
      if (c == '*') {
        s += from("SCAEX1", below(3));
      } else if (c == '?') {
        s += from("SCAEX1.", 1);
      } else if (c == '[' && b.find(']', i) != std::string::npos) {
        s += from("AS", 1);
        i = b.find(']', i);
      } else if (below(6) == 0) {
        s += from("AEIOUSCKHW", 1);
      } else if (below(8) != 0) {
        s += c;
      }
      if (below(10) == 0) s += from("AEIOUV", 1);
    }
    int end = below(5);
    if (end == 1) s += ".ZIP";
    if (end == 2) s += "X.EXE";
    if (end == 3) s += "1.ZIP";
    if (end == 4) s += ".A.B";
    return s;
  }
};

TEST(alwayswins, holdsagainstthedecisiononrandomnames) {
  pairmaker m;
  int pairs = 0;
  int claims[4] = {};
  int testedhits[4] = {};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> table;
    for (int k = 0; k < 200; ++k) {
      std::string a;
      std::string b;
      m.makepair(a, b);
      table.push_back(a);
      table.push_back(b);
    }
    loadtable(table);
    for (int k = 0; k < 200; ++k, ++pairs) {
      int a = 2 * k;
      int b = a + 1;
      for (int level = 1; level <= 3; ++level) {
        if (!alwayswins(pattab[a], pattab[b], level)) continue;
        ++claims[level];
        for (int n = 0; n < 40; ++n) {
          std::string name = m.nameof(table[b]);
          if (!hits(b, name, level)) continue;
          ++testedhits[level];
          ASSERT_TRUE(hits(a, name, level))
              << table[a] << " before " << table[b] << " at level " << level << ": " << name;
        }
      }
    }
  }
  // Enough of each kind was tried for the claim to mean something.
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_GT(claims[level], pairs / 10);
    EXPECT_GT(testedhits[level], 20000);
  }
}

}  // namespace
