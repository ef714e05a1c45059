// Cases for the Soundex code: where it departs from American Soundex, the
// five-digit limit, the 'PH' rule that rewrites the text, and the codes the
// patterns loader and the scanner rely on. The coder that leaves its text
// alone must give soundex's code on random texts.
#include "match/soundex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace {

struct soundcase {
  const char* text;
  const char* code;
  const char* after;  // the text once coded; nullptr when unchanged
};

TEST(soundex, codes) {
  const soundcase rows[] = {
      // Departures from the standard code.
      {"LEE", "L", nullptr},  // never filled up with zeros
      {"TRANSMIT", "T65253", nullptr},
      {"HACK", "H22", nullptr},  // equal digits of different letters both count
      {"SCAN", "S25", nullptr},  // the first letter absorbs nothing
      {"SCREW", "S26", nullptr},
      {"ASHCAN", "A225", nullptr},  // H and W join nothing
      {"PHONE", "F5", "FAONE"},
      {"AB.B", "A11", nullptr},  // a non-letter parts equal letters
      {"..AB", "A1", nullptr},
      {"...", "", nullptr},
      {"aBbA", "A11", nullptr},  // repeats compare bytes, the table uppercases
      // Limits and repeats.
      {"SCANNER.EXE", "S2562", nullptr},
      {"XSCAN.ZIP", "X22521", nullptr},
      {"BCDFGKL", "B23122", nullptr},  // the L is not looked at
      {"SCC", "S2", nullptr},
      {"AAAA", "A", nullptr},
      {".", "", nullptr},
      {"", "", nullptr},
      // The 'PH' rule, only at the first letter.
      {"phone", "F5", "FAone"},
      {"Phone", "F5", "FAone"},
      {"pHONE", "F5", "FAONE"},
      {"..PHONE", "F5", "..FAONE"},
      {"PHH", "F", "FAH"},
      {"PPH", "P", nullptr},
      {"P.H", "P", nullptr},
      {"PHREAK", "F62", "FAREAK"},
      {"PHREAKER.ZIP", "F62621", "FAREAKER.ZIP"},
      // Codes that patterns and names get.
      {"TROJAN", "T625", nullptr},
      {"DISKFIX", "D2212", nullptr},
      {"FIXER", "F26", nullptr},
      {"SCANNER", "S256", nullptr},
      {"SKAN.ZIP", "S2521", nullptr},
      {"SAN.ZIP", "S521", nullptr},
      {"VIRII.ZIP", "V621", nullptr},
      {"VIRUS", "V62", nullptr},
      {"\xC9"
       "BAD",
       "B3", nullptr},  // bytes above 0x7F are no letters
  };
  for (const soundcase& row : rows) {
    SCOPED_TRACE(testing::Message() << "'" << row.text << "'");
    std::string text = row.text;
    char code[7];
    std::memset(code, 'x', sizeof code);
    soundex(text.data(), code);
    EXPECT_STREQ(code, row.code);
    EXPECT_EQ(text, row.after ? row.after : row.text);
  }
}

// The code never takes more than seven bytes, NUL included, however long the
// text and however many coded letters it holds.
TEST(soundex, staysinsevenbytes) {
  const char* const texts[] = {"BCDFGKLMNPQRSTXZ", "BBBBBBBBBBBBBB", "TRANSMITTER.EXE",
                               "PHBCDFGLMN"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    std::string text = t;
    char code[16];
    std::memset(code, 'x', sizeof code);
    soundex(text.data(), code);
    EXPECT_LE(std::strlen(code), 6u);
    for (std::size_t i = 7; i < sizeof code; ++i) EXPECT_EQ(code[i], 'x') << "byte " << i;
  }
}

// The rules step by step, as plainly as they read: the reference that the
// table-driven coder is held to.
void plaincode(char* text, char* code) {
  auto isletter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  static const char digits[] = "01230120022455012623010202";
  char* first = text;
  while (*first && !isletter(*first)) ++first;
  if (!*first) {
    code[0] = '\0';
    return;
  }
  if ((first[0] == 'P' || first[0] == 'p') && (first[1] == 'H' || first[1] == 'h')) {
    first[0] = 'F';
    first[1] = 'A';
  }
  code[0] = upper(first[0]);
  int count = 0;
  for (const char* p = first + 1; *p && count < 5; ++p) {
    if (!isletter(*p) || *p == p[-1]) continue;
    const char digit = digits[upper(*p) - 'A'];
    if (digit != '0') code[++count] = digit;
  }
  code[count + 1] = '\0';
}

// The coders against the reference on random texts: P and H often, both
// cases, dots, digits, bytes above 0x7F and NUL bytes, which end the text;
// soundexcode on the first n bytes, leaving them alone; and the coder fed
// those bytes in pieces cut anywhere, a "P" and its "H" apart too.
TEST(soundex, agreeswiththerules) {
  static const char stock[] = "PHphPHphAEIOUYWaeiouywBCDFGKSZbcdfgksz..19_-\x80\xC9\xFF";
  std::mt19937 r(7);
  for (int k = 0; k < 200000; ++k) {
    std::string text;
    for (int i = static_cast<int>(r() % 14); i > 0; --i) {
      unsigned pick = r() % 40;
      if (pick == 0) {
        text += '\0';
      } else if (pick < 4) {
        text += static_cast<char>(0x80 + r() % 128);
      } else {
        text += stock[r() % (sizeof stock - 1)];
      }
    }
    std::size_t n = r() % 4 == 0 && !text.empty() ? r() % text.size() : text.size();
    SCOPED_TRACE(testing::Message() << "text '" << text << "' n " << n);

    std::string ref = text.substr(0, n);
    char want[7];
    plaincode(ref.data(), want);

    std::string copy = text.substr(0, n);
    char got[7];
    soundex(copy.data(), got);
    ASSERT_STREQ(got, want);
    ASSERT_EQ(copy, ref) << "text afterwards";

    const std::string before = text;
    std::size_t len = soundexcode(text.data(), n, got);
    ASSERT_STREQ(got, want);
    ASSERT_EQ(len, std::strlen(want));
    ASSERT_EQ(text, before);

    std::size_t end = std::min(n, text.find('\0'));
    soundexstate s = soundexbegin();
    for (std::size_t at = 0; at < end;) {
      std::size_t k = std::min<std::size_t>(end - at, r() % 4);
      soundexmore(s, text.data() + at, k);
      at += k;
    }
    std::memset(got, 'x', sizeof got);
    ASSERT_EQ(soundexend(s, got), std::strlen(want));
    ASSERT_STREQ(got, want) << "in pieces";
  }
}

}  // namespace
