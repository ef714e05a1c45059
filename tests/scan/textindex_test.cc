// The index of plain and anchored texts, alone: which forms it takes, and
// for a name the smallest pattern index of a form that matches, at the
// first occurrence of the form's first byte and before the last ".".
#include "scan/textindex.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(textindex, formshapes) {
  struct row {
    const char* form;
    shape how;
    const char* text;  // plain only
  } rows[] = {
      {"*SCAN*.*", shape::plain, "SCAN"},
      {"*A*.*", shape::plain, "A"},
      {"*ABCDEFG*.*", shape::plain, "ABCDEFG"},
      {"*ABCDEFGH*.*", shape::anchored, ""},  // longer than a plain text
      {"*S?AN*.*", shape::anchored, ""},
      {"*S[CK]AN*.*", shape::anchored, ""},
      {"*SCAN*", shape::anchored, ""},
      {"*SCAN", shape::anchored, ""},
      {"*?CAN*.*", shape::other, ""},
      {"*[SC]AN*.*", shape::other, ""},
      {"**BOMB*.*", shape::other, ""},
      {"SCAN*.*", shape::other, ""},
      {"*", shape::other, ""},
      {"", shape::other, ""},
      {"*D2212*.*", shape::plain, "D2212"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.form);
    formfacts f = textform(r.form);
    EXPECT_EQ(f.how, r.how);
    if (r.how == shape::plain) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.text), f.len), r.text);
    }
  }
}

TEST(textindex, findsthefirstformthatmatches) {
  // Leads are the first three bytes here, the length of the shortest text.
  const std::vector<const char*> forms = {
      "*SCAN*.*",     // 0
      "*PKZ*.*",      // 1
      "*SCAN87*.*",   // 2: loses to 0 wherever both match
      "*ZIPPER*.*",   // 3
      "*PK[0-9]*.*",  // 4: anchored at the first "P"
      "*QRS*",        // 5: anchored, no "." needed after it
  };
  auto ix = std::make_unique<textindex>();
  textclear(*ix);
  for (std::size_t i = 0; i < forms.size(); ++i)
    textadd(*ix, textform(forms[i]), forms[i], static_cast<int>(i));
  textready(*ix);
  ASSERT_TRUE(textholds(*ix));
  struct row {
    const char* name;
    int best;  // the bound given
    int index;
  } rows[] = {
      {"SCAN.ZIP", INT_MAX, 0},
      {"XSCAN87.EXE", INT_MAX, 0},
      {"XSCAN87.EXE", 0, 0},                // nothing below the bound: the bound comes back
      {"SUPERSCAN.ZIP", INT_MAX, INT_MAX},  // its first "S" is followed by "U"
      {"SCAN", INT_MAX, INT_MAX},           // no "." after the text
      {"SCAN.", INT_MAX, 0},
      {"ZIP.SCAN", INT_MAX, INT_MAX},
      {"A.SCAN.Z", INT_MAX, 0},  // any "." after the text will do
      {"A.Z.SCAN", INT_MAX, INT_MAX},
      {"SCAN.A.Z", INT_MAX, 0},
      {"APKZ.ARJ", INT_MAX, 1},
      {"PPKZ.ARJ", INT_MAX, INT_MAX},  // the first "P" is followed by "P"
      {"PK7.ARJ", INT_MAX, 4},
      {"XZIPPER.TXT", INT_MAX, 3},
      {"ZIPPE.R", INT_MAX, INT_MAX},
      {"QRS", INT_MAX, 5},
      {"AQRSQ", 5, 5},
      {"QQRS", INT_MAX, INT_MAX},
      {"", INT_MAX, INT_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(textfind(*ix, viewof(r.name), r.best), r.index);
  }
}

TEST(textindex, emptyindexfindsnothing) {
  auto ix = std::make_unique<textindex>();
  textclear(*ix);
  textready(*ix);
  EXPECT_FALSE(textholds(*ix));
  EXPECT_EQ(textfind(*ix, viewof("SCAN.ZIP"), 7), 7);
}

}  // namespace
