// The tree of Soundex codes, alone: which codes it holds, and the smallest
// pattern index of a code that begins a name code or a listed name's code.
#include "scan/codetree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "match/soundex.h"
#include "platform/bytescan.h"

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
  codeready(*t);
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

// A name's code as the tree walks it, against soundex, for every name of up
// to four bytes from an alphabet that holds a letter of every digit, the
// letters that add none, "P" and "H" in both cases, a digit, a dot, bytes
// beside the letters and one above 0x7F, and for longer names up to past
// the 16 bytes read at once. The names meet a tree that holds their code
// as soundex makes it (index 1) and the codes one digit off it (index 0):
// any other code than soundex's finds 0 or nothing.
TEST(codetree, namesfindtheirsoundexcodeeveryway) {
  const char alphabet[] = "BCDLMRAHWYPhpb1.@[`\xC2";
  const std::size_t letters = sizeof alphabet - 1;
  std::vector<std::string> names;
  for (std::size_t n = 0; n <= 4; ++n) {
    std::size_t count = 1;
    for (std::size_t k = 0; k < n; ++k) count *= letters;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name;
      for (std::size_t k = 0, j = i; k < n; ++k, j /= letters) name += alphabet[j % letters];
      names.push_back(name);
    }
  }
  std::mt19937 r(5);
  for (int i = 0; i < 100000; ++i) {
    std::string name(5 + r() % 20, ' ');
    for (char& c : name) c = alphabet[r() % letters];
    names.push_back(name);
  }
  // The names by their code, so that each tree is made once.
  std::map<std::string, std::vector<std::string>> bycode;
  for (const std::string& name : names) {
    std::string copy = name;
    char code[8];
    soundex(copy.data(), code);
    bycode[code].push_back(name);
  }
  auto t = std::make_unique<codetree>();
  for (vectors way : {vectors::plain, vectors::widest}) {
    usevectors(way);
    for (const auto& [code, named] : bycode) {
      std::size_t len = code.size();
      codeclear(*t);
      if (len > 0) {
        codeadd(*t, bytes(code.c_str()), static_cast<int>(len), 1);
        for (char d = '1'; d <= '6'; ++d) {
          std::string near = code;
          near.back() = d;
          if (len > 1 && near != code) codeadd(*t, bytes(near.c_str()), static_cast<int>(len), 0);
          std::string longer = code + d;
          if (len < 6) codeadd(*t, bytes(longer.c_str()), static_cast<int>(len + 1), 0);
        }
      }
      codeready(*t);
      int failed = 0;
      for (const std::string& name : named) {
        // Read as the scanner reads it: in place, with room for 16 bytes.
        std::string room = name + std::string(16, 'B');
        textview v = viewof(name.c_str());
        v.b = bytes(room.c_str());
        v.wide = true;
        bool lettered = len == 0;
        int got = codename(*t, v, INT_MAX, lettered);
        if ((got != (len > 0 ? 1 : INT_MAX) || lettered != (len > 0)) && failed++ < 5)
          ADD_FAILURE() << "way " << static_cast<int>(way) << " name '" << name << "' code '"
                        << code << "' found " << got;
      }
    }
  }
  usevectors(vectors::widest);
}

}  // namespace
