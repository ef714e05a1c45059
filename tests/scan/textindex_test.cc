// The index of texts, alone: the key it takes from a form of each shape,
// where that key must stand, and for a name the smallest pattern index of
// a form that matches.
#include "scan/textindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "match/smatch.h"

namespace {

// A key as text: "?" where any byte will do.
std::string keytext(const textkey& k) {
  std::string s;
  for (int j = 0; j < k.len; ++j)
    s += ((k.mask >> (8 * j)) & 0xFF) ? static_cast<char>((k.bytes >> (8 * j)) & 0xFF) : '?';
  return s;
}

TEST(textindex, formshapes) {
  using enum keyplace;
  struct row {
    const char* form;
    shape how;
    bool exact;
    const char* keys;  // every key, blank-separated
    keyplace at;
    int place;
  } rows[] = {
      {"*SCAN*.*", shape::plain, true, "SCAN", first, 0},
      {"*A*.*", shape::plain, true, "A", first, 0},
      {"*ABCDEFG*.*", shape::plain, true, "ABCDEFG", first, 0},
      {"*D2212*.*", shape::plain, true, "D2212", first, 0},
      {"*ABCDEFGH*.*", shape::keyed, true, "ABCDEFGH", first, 0},  // longer than a plain text
      {"**BOMB*.*", shape::keyed, true, "BOMB", first, 0},
      {"SCAN*.*", shape::keyed, true, "SCAN", fixed, 0},
      // A leading "?" takes the leading star: the text stands at place 1.
      {"*?Q12345*.*", shape::keyed, true, "Q12345", fixed, 1},
      {"*??CAN*.*", shape::keyed, true, "CAN", fixed, 2},
      {"**?X*.*", shape::keyed, true, "X", first, 1},
      {"*S?AN*.*", shape::keyed, false, "S?AN", first, 0},
      {"*S[CK]AN*.*", shape::keyed, false, "SCAN SKAN", first, 0},
      {"*XO[CB]U*.*", shape::keyed, false, "XOBU XOCU", first, 0},
      {"*[ZG]YKE*.*", shape::keyed, false, "GYKE ZYKE", first, 0},
      {"*[C8]OXA*.*", shape::keyed, false, "8OXA COXA", first, 0},
      {"*[B*]X*.*", shape::keyed, false, "*X BX", first, 0},  // a star inside a class is a member
      {"*DROP*E8*.*", shape::keyed, false, "DROP", first, 0},
      {"*NL*7*.*", shape::keyed, false, "NL", first, 0},
      {"*MI?IJE*.*", shape::keyed, false, "MI?IJE", first, 0},
      {"*A*B*C*.*", shape::keyed, false, "A", first, 0},
      {"*AB*CDEF*.*", shape::keyed, false, "CDEF", anywhere, 0},  // the run that narrows most
      // A large class binds where it may; the run goes on right after it.
      {"*[!A]XYZ*.*", shape::keyed, false, "?XYZ", anywhere, 0},
      {"*?[!A]XYZ*.*", shape::keyed, false, "?XYZ", fixed, 1},
      {"*[A-Z]BC*.*", shape::keyed, false, "?BC", anywhere, 0},
      {"*A[]B*.*", shape::keyed, false, "A?B", first, 0},  // an empty class accepts nothing
      {"*AB[C*.*", shape::plain, true, "AB[C", first, 0},  // no "]": a literal
      {"*A]B*.*", shape::plain, true, "A]B", first, 0},
      {"*??*.*", shape::other, false, "", first, 0},
      {"*[A-Z]*.*", shape::other, false, "", first, 0},
      {"*SCAN*", shape::other, false, "", first, 0},
      {"*SCAN", shape::other, false, "", first, 0},
      {"*.*", shape::other, false, "", first, 0},
      {"*", shape::other, false, "", first, 0},
      {"", shape::other, false, "", first, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.form);
    formfacts f = textform(r.form);
    EXPECT_EQ(f.how, r.how);
    if (r.how == shape::other) continue;
    EXPECT_EQ(f.exact, r.exact);
    std::string keys;
    for (int k = 0; k < f.keyn; ++k) {
      if (k > 0) keys += ' ';
      keys += keytext(f.keys[k]);
      EXPECT_EQ(f.keys[k].at, r.at);
      EXPECT_EQ(f.keys[k].place, r.place);
    }
    EXPECT_EQ(keys, r.keys);
    if (r.how == shape::plain) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.text), f.len), r.keys);
    }
  }
}

TEST(textindex, findsthefirstformthatmatches) {
  const std::vector<const char*> forms = {
      "*SCAN*.*",     // 0
      "*PKZ*.*",      // 1
      "*SCAN87*.*",   // 2: loses to 0 wherever both match
      "*ZIPPER*.*",   // 3
      "*PK[0-9]*.*",  // 4: bound to the first "P"
      "*?Q12345*.*",  // 5: at place 1 only
      "*[ZG]YKE*.*",  // 6: at the first "Z" or "G"
      "*DROP*E8*.*",  // 7
      "*[!A]XYZ*.*",  // 8: right after the first byte that is no "A"
      "*A[]B*.*",     // 9: never
      "**?BOMB*.*",   // 10: at the first "B" from place 1 on
      "*QRS*",        // 11: no tail "*.*": not in the index
  };
  auto ix = std::make_unique<textindex>();
  textclear(*ix);
  for (std::size_t i = 0; i < forms.size(); ++i)
    EXPECT_EQ(textadd(*ix, textform(forms[i]), forms[i], static_cast<int>(i)), i != 11);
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
      {"APKZ.ARJ", INT_MAX, 1},
      {"PPKZ.ARJ", INT_MAX, INT_MAX},  // the first "P" is followed by "P"
      {"PK7.ARJ", INT_MAX, 4},
      {"XZIPPER.TXT", INT_MAX, 3},
      {"ZIPPE.R", INT_MAX, INT_MAX},
      {"XQ12345.ZIP", INT_MAX, 5},
      {"Q12345.ZIP", INT_MAX, INT_MAX},
      {"XXQ12345.ZIP", INT_MAX, INT_MAX},
      {"GYKE.ZIP", INT_MAX, 6},
      {"AZYKE.ZIP", INT_MAX, 6},
      {"GAZYKE.ZIP", INT_MAX, INT_MAX},  // the class takes the "G"
      {"DROPXE8.ZIP", INT_MAX, 7},
      {"DROPXE.8", INT_MAX, INT_MAX},
      {"XDDROPE8.ZIP", INT_MAX, INT_MAX},  // the first "D" is followed by "D"
      {"BXYZ.ZIP", INT_MAX, 8},
      {"ABXYZ.ZIP", INT_MAX, 8},
      {"AAXYZ.ZIP", INT_MAX, INT_MAX},  // the class takes the "X"
      {"BCXYZ.ZIP", INT_MAX, INT_MAX},
      {"AB.ZIP", INT_MAX, INT_MAX},
      {"BBOMB.ZIP", INT_MAX, 10},
      {"BOMB.ZIP", INT_MAX, INT_MAX},
      {"XBXBOMB.ZIP", INT_MAX, INT_MAX},
      {"QRS.ZIP", INT_MAX, INT_MAX},
      {"", INT_MAX, INT_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    int want = r.best;
    for (std::size_t i = 0; i < forms.size() && static_cast<int>(i) < want; ++i)
      if (i != 11 && smatch(forms[i], r.name) == 0) want = static_cast<int>(i);
    EXPECT_EQ(want, r.index);  // the rows say what the matcher says
    EXPECT_EQ(textfind(*ix, viewof(r.name), r.best), r.index);
  }
}

// A form whose class has many members is filed under a key of each, as long
// as there is room for them; a form with too many is left to the matcher.
TEST(textindex, classesexpandwhileroomlasts) {
  formfacts f = textform("*[ABCD][EFGH]XY*.*");
  EXPECT_EQ(f.keyn, 16);
  // 20 keys would be too many: the lead begins after the first class,
  // which then binds where it may.
  f = textform("*[ABCDE][EFGH]XY*.*");
  ASSERT_EQ(f.keyn, 4);
  EXPECT_EQ(keytext(f.keys[0]), "?EXY");
  EXPECT_EQ(f.keys[0].at, keyplace::anywhere);

  auto ix = std::make_unique<textindex>();
  textclear(*ix);
  const char* form = "*[ABCD][EFGH]XY*.*";
  int added = 0;
  while (textadd(*ix, textform(form), form, added)) ++added;
  EXPECT_EQ(added, textentmax / 16);
  textready(*ix);
  EXPECT_EQ(textfind(*ix, viewof("ZDHXY.ZIP"), INT_MAX), 0);
  EXPECT_EQ(textfind(*ix, viewof("ZDHX.ZIP"), INT_MAX), INT_MAX);
}

// Every name over the bytes up to six long, and longer random ones (the
// place right before the ".", the 16th and the 17th), read in place and
// with 16 bytes readable, finds in ix the form of forms the matcher finds
// first.
void findsateveryplace(const textindex& ix, const std::vector<const char*>& forms,
                       const std::string& bytes) {
  int base = static_cast<int>(bytes.size());
  std::vector<std::string> names;
  for (int len = 1, count = base; len <= 6; ++len, count *= base) {
    for (int code = 0; code < count; ++code) {
      std::string name;
      for (int k = 0, c = code; k < len; ++k, c /= base) name += bytes[c % base];
      names.push_back(name);
    }
  }
  std::uint32_t seed = 1;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % n);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string name;
    for (int len = 14 + next(7); len > 0; --len) name += bytes[next(base)];
    names.push_back(name);
  }
  for (const std::string& name : names) {
    int want = INT_MAX;
    for (std::size_t i = 0; i < forms.size() && want == INT_MAX; ++i)
      if (smatch(forms[i], name.c_str()) == 0) want = static_cast<int>(i);
    SCOPED_TRACE(name);
    ASSERT_EQ(textfind(ix, viewof(name.c_str()), INT_MAX), want);
    std::string padded = name + std::string(16, '\0');
    textview wide = viewof(padded.c_str());
    wide.wide = true;
    ASSERT_EQ(textfind(ix, wide, INT_MAX), want);
  }
}

// Forms whose leads begin with few bytes are looked up only where a name's
// first two bytes may begin one: a lead of each length, alone and with a
// group of leads of four that begin with many bytes and so are looked up at
// every place; classes in the leads of three.
TEST(textindex, fewleadsfoundateveryplace) {
  struct table {
    std::vector<const char*> forms;
    std::vector<int> leadlens;
    bool fewonly;  // every lead begins with few bytes
    bool bypairs;  // and with few pairs of bytes
  } tables[] = {
      {{"*QBA*Z*.*", "*ZY*B*.*", "*BAZY?*.*", "*A*Q*.*"}, {3, 2, 4, 1}, true, true},
      {{"*AB*Y*.*", "*AQ*Z*.*", "*AYZ*.*", "*AZ*Q*.*", "*BA*Y*.*", "*BQY*.*", "*BY*A*.*",
        "*BZ*Q*.*", "*QA*B*.*", "*Q?Y*.*"},
       {2, 2, 3, 2, 2, 3, 2, 2, 2, 1},
       true,
       false},
      {{"*CDEF*.*", "*QB[AZ]*.*", "*DEFG*.*", "*ZY*B*.*", "*EFGH*.*", "*FGHI*.*", "*Y[AQ]B*.*",
        "*GHIJ*.*", "*HIJK*.*", "*A*Q*.*", "*IJKL*.*", "*JKLM*.*", "*ZQBY*.*", "*KLMN*.*",
        "*Q?Z*B*.*"},
       {4, 3, 4, 2, 4, 4, 3, 4, 4, 1, 4, 4, 4, 4, 1},
       false,
       true},
  };
  for (const table& t : tables) {
    auto ix = std::make_unique<textindex>();
    textclear(*ix);
    for (std::size_t i = 0; i < t.forms.size(); ++i) {
      formfacts f = textform(t.forms[i]);
      EXPECT_EQ(f.keys[0].leadlen, t.leadlens[i]) << t.forms[i];
      ASSERT_TRUE(textadd(*ix, f, t.forms[i], static_cast<int>(i)));
    }
    textready(*ix);
    EXPECT_EQ(ix->sparse == ix->used, t.fewonly);
    EXPECT_NE(ix->sparse, 0u);
    EXPECT_EQ(ix->startleads.bypairs, t.bypairs);
    findsateveryplace(*ix, t.forms, t.fewonly ? "ABQYZ." : "ABQYZC.");
  }
}

// Forms with leads of one or two places that the matcher decides, enough of
// them to be filed by the bytes they need rather than looked up at every
// place, among forms of longer leads: every name over their bytes up to six
// long and longer random ones find the form the matcher finds first.
TEST(textindex, shortleadsfoundbythebytestheyneed) {
  const char bytes[] = "ABQYZ";
  std::uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % n);
  };
  auto lowered = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  // Up to 64 forms filed by their bytes and more, which are filed by a pair
  // of literals side by side when they hold one and by their bytes
  // otherwise: of these tables 31, 64, 65 and 96 forms; the last again with
  // every other form and some names in lowercase, which the matcher takes
  // as other bytes.
  struct tablecase {
    int count;
    bool lower;
    bool apart;  // no two literals side by side: none is filed by a pair
  };
  for (tablecase tc : {tablecase{60, false, false},
                       {130, false, false},
                       {134, false, false},
                       {200, false, false},
                       {200, true, false},
                       {200, false, true}}) {
    int count = tc.count;
    SCOPED_TRACE(testing::Message()
                 << count << (tc.lower ? " lowercase" : "") << (tc.apart ? " apart" : ""));
    seed = 7;
    std::vector<std::string> forms;
    for (int i = 0; i < count; ++i) {
      std::string p;
      if (i % 4 == 3) {
        for (int n = 4 + next(3); n > 0; --n) p += bytes[next(5)];  // a lead of four
      } else {
        // Runs of one or two literals, apart by stars, a "?" or a class.
        for (int run = 1 + next(3); run > 0; --run) {
          if (!p.empty()) p += next(4) == 0 ? "*?" : "*";
          for (int n = tc.apart ? 1 : 1 + next(2); n > 0; --n)
            p += next(6) == 0 ? "[AQ]" : std::string(1, bytes[next(5)]);
        }
      }
      forms.push_back("*" + (tc.lower && i % 2 ? lowered(p) : p) + "*.*");
    }
    auto ix = std::make_unique<textindex>();
    textclear(*ix);
    for (std::size_t i = 0; i < forms.size(); ++i)
      ASSERT_TRUE(textadd(*ix, textform(forms[i].c_str()), forms[i].c_str(), static_cast<int>(i)));
    textready(*ix);
    EXPECT_GE(ix->needn + ix->adjacentn, 16);  // the forms that this test is about
    // With more than 64, both ways are taken (134 and 200), or with no pair
    // side by side only the filing by bytes.
    EXPECT_EQ(ix->needsby, count <= 130 ? needway::slices : needway::pairs);
    if (ix->needsby == needway::pairs) {
      EXPECT_GT(ix->needn, 0);
      EXPECT_EQ(ix->adjacentn > 0, !tc.apart);
    }
    std::vector<std::string> names;
    const std::string all = "ABQYZ.";
    for (int len = 1, count = 6; len <= 6; ++len, count *= 6) {
      for (int code = 0; code < count; ++code) {
        std::string name;
        for (int k = 0, c = code; k < len; ++k, c /= 6) name += all[c % 6];
        names.push_back(name);
        if (tc.lower) names.push_back(lowered(name));
      }
    }
    // Longer ones, some with bytes that a set of bytes folded to 64 bits
    // takes for the form's letters (0x01, 0x81 and 0xC1 for "A", "a" for
    // "!", 0x99 for "Y"), or with their last "." past the eighth byte.
    const std::string odd = all +
                            "\x01\x81\xC1"
                            "a\x99q";
    for (int n = 0; n < 20000; ++n) {
      std::string name;
      for (int len = 7 + next(14); len > 0; --len) name += n % 2 ? odd[next(12)] : all[next(6)];
      names.push_back(tc.lower && n % 3 == 0 ? lowered(name) : name);
    }
    for (const std::string& name : names) {
      int want = INT_MAX;
      for (std::size_t i = 0; i < forms.size() && want == INT_MAX; ++i)
        if (smatch(forms[i].c_str(), name.c_str()) == 0) want = static_cast<int>(i);
      SCOPED_TRACE(name);
      ASSERT_EQ(textfind(*ix, viewof(name.c_str()), INT_MAX), want);
      for (int bound : {want, want / 2})
        ASSERT_EQ(textfind(*ix, viewof(name.c_str()), bound), std::min(bound, want));
      // As the scanner gives it, with 16 bytes to read: the bytes after the
      // name are none of its bytes.
      std::string padded = name + '\0' + "ZZZZZZZZZZZZZZZZ";
      textview wide = viewof(padded.c_str());
      wide.wide = true;
      ASSERT_EQ(textfind(*ix, wide, INT_MAX), want);
    }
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
