// Cases for the Soundex code: where it departs from American Soundex, the
// five-digit limit, the 'PH' rule that rewrites the text, and the codes the
// patterns loader and the scanner rely on.
#include "match/soundex.h"

#include <gtest/gtest.h>

#include <cstring>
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
      {"\xC9" "BAD", "B3", nullptr},  // bytes above 0x7F are no letters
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

}  // namespace
