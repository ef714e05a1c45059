// What trellox-check says about a patterns file: a table of files, each
// with every message it must give, exactly and in order.
#include "check/patcheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "platform/textfile.h"

namespace {

// The messages for the file text at level, as they are printed.
std::vector<std::string> messages(const std::string& text, int level) {
  // A random number in the name keeps test processes that run side by side from writing over one
  // another's file.
  std::string path =
      testing::TempDir() + "trellox_patcheck_" + std::to_string(std::random_device{}()) + ".dat";
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before loadpatterns opens it. Binary mode keeps Ctrl-Z and CR LF bytes just as the row
  // gives them.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  // The patterns table is global and loaded again for each row, so a stream still open from an
  // earlier load is closed first. Clearing the pointer keeps a later call from closing it twice
  // should this load fail.
  if (patfp) closetext(patfp);
  patfp = nullptr;
  fault f;
  patnotes notes;
  std::vector<std::string> out;
  // The load is at level 3 whatever the row asks for; level only reaches checkpatterns. A load
  // that fails becomes a message of its own, so the comparison in the test fails and shows the
  // fault's text.
  if (!loadpatterns(path.c_str(), 3, false, f, &notes)) {
    out.push_back("load failed: " + f.text);
    return out;
  }
  for (const finding& x : checkpatterns(notes, pattab, patcount, level)) {
    // A fixed name in place of the random path lets the rows spell out whole messages.
    out.push_back(findingtext("P.DAT", x));
  }
  std::remove(path.c_str());
  return out;
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(checkpatterns, messages) {
  struct row {
    // May hold NUL bytes: the row that begins with one passes its length, 6, since a bare literal
    // would end at the NUL.
    std::string text;
    int level;
    std::vector<std::string> expected;
  };
  // Some rows sit at a limit: 79 characters are taken and 80 skipped, and after 250 blanks only 5
  // of the 255 characters read are left, so SCANNER becomes SCANN. The Ctrl-Z literal is split
  // because the F of FOO would otherwise join the hex escape. SCANNER before SCAN draws no
  // warning, since SCAN also hits names that SCANNER misses.
  const std::vector<row> rows = {
      {"; nothing but comments\n\n   \n", 2, {}},
      {"SCANNERS,a\nHACKERS,b\n",
       2,
       {"P.DAT:1: warning: 'SCANNERS' counts as 'SCANNER': only the first 7 characters of a "
        "pattern count"}},
      {"FOO.C,x\n",
       1,
       {"P.DAT:1: error: 'FOO.C' has an extension: a pattern is a file name without one"}},
      {".C,x\n",
       1,
       {"P.DAT:1: error: '.C' has an extension: a pattern is a file name without one"}},
      {",detail\n", 1, {"P.DAT:1: error: no pattern before the ','"}},
      {"DIR\\,x\n", 1, {"P.DAT:1: error: 'DIR\\' has no file name"}},
      {"A:,x\n", 1, {"P.DAT:1: error: 'A:' has no file name"}},
      {"X+Y,x\n", 1, {"P.DAT:1: error: 'X+Y' holds '+', which no pattern may hold"}},
      {"DIR\\A|B\n", 1, {"P.DAT:1: error: 'A|B' holds '|', which no pattern may hold"}},
      // Every problem of the file, each at its line, and the load goes on.
      {"; header\nFOO.C\nGOOD\n\nAB:CD\nBAD.\n",
       1,
       {"P.DAT:2: error: 'FOO.C' has an extension: a pattern is a file name without one",
        "P.DAT:5: error: 'AB:CD' holds ':', which no pattern may hold",
        "P.DAT:6: error: 'BAD.' has an extension: a pattern is a file name without one"}},
      {repeat('A', 80) + ",x\n",
       1,
       {"P.DAT:1: warning: line skipped: its pattern 'AAAAAAAAAAAA...' has 80 characters or more"}},
      {repeat('A', 79) + ",x\n",
       1,
       {"P.DAT:1: warning: '" + repeat('A', 79) +
        "' counts as 'AAAAAAA': only the first 7 characters of a pattern count"}},
      {repeat(' ', 260) + "LOST\n",
       1,
       {"P.DAT:1: warning: line skipped: its first 255 characters are blank"}},
      {repeat(' ', 250) + "SCANNER\n",
       1,
       {"P.DAT:1: warning: only the first 255 characters of a line are read: its pattern is taken "
        "as 'SCANN'"}},
      {std::string("\0SCAN\n", 6),
       1,
       {"P.DAT:1: warning: line skipped: it begins with a NUL byte"}},
      {"SCAN\n\x1A"
       "FOO\n",
       1,
       {"P.DAT:2: warning: a Ctrl-Z byte ends the file here: trellox reads nothing after it"}},
      {"SCAN\n\x1A\r\n", 1, {}},
      // Repeats after the cut, and patterns an earlier one always wins against.
      {"PKZIP20B\nPKZIP203\n",
       1,
       {"P.DAT:1: warning: 'PKZIP20B' counts as 'PKZIP20': only the first 7 characters of a "
        "pattern count",
        "P.DAT:2: warning: 'PKZIP203' counts as 'PKZIP20': only the first 7 characters of a "
        "pattern count",
        "P.DAT:2: warning: 'PKZIP20' is the same pattern as line 1: it never gives a warning"}},
      {"scan?\nSCAN?\n",
       1,
       {"P.DAT:2: warning: 'SCAN?' is the same pattern as line 1: it never gives a warning"}},
      {"SCAN\nXSCAN\nSCANNER\n",
       1,
       {"P.DAT:3: warning: 'SCANNER' never gives a warning at level 1: 'SCAN' (line 1) hits every "
        "name it hits"}},
      {"SCANNER\nSCAN\n", 1, {}},
      {"STRIP\nSTRIPE\nSTRIPES\n",
       2,
       {"P.DAT:1: warning: 'STRIP' never hits by similarity: its skeleton 'STRP' has 4 places, the "
        "test needs 5 places",
        "P.DAT:2: warning: 'STRIPE' never gives a warning at level 2: 'STRIP' (line 1) hits every "
        "name it hits"}},
      // The tests a pattern is out of reach of, at the levels that make them.
      {"VU\nHACKER\n", 1, {}},
      {"VU\nHACKER\nBCDFG\n",
       2,
       {"P.DAT:1: warning: 'VU' never hits by similarity: its skeleton is empty, the test needs 5 "
        "places",
        "P.DAT:2: warning: 'HACKER' never hits by similarity: its skeleton 'HCKR' has 4 places, "
        "the test needs 5 places"}},
      {"BWE\nP\nBCDFG\n",
       3,
       {"P.DAT:1: warning: 'BWE' never hits by similarity: its skeleton 'BW' has 2 places, the "
        "test needs 5 places",
        "P.DAT:1: warning: the Soundex code of 'BWE' is the letter B alone: at level 3 it hits "
        "every name of letters and dots whose code begins with B",
        "P.DAT:2: warning: 'P' never hits by similarity: its skeleton 'P' has 1 place, the test "
        "needs 5 places",
        "P.DAT:2: warning: the Soundex code of 'P' is the letter P alone: at level 3 it hits every "
        "name of letters and dots whose code begins with P"}},
  };
  for (const row& r : rows) {
    // Some texts run past 250 characters, so the trace shows the first 40, with control bytes as
    // escapes.
    SCOPED_TRACE(testing::PrintToString(r.text.substr(0, 40)) + " at level " +
                 std::to_string(r.level));
    EXPECT_EQ(messages(r.text, r.level), r.expected);
  }
}

TEST(checkpatterns, pastthelimit) {
  std::string text;
  // P1000 to P2024: no pattern begins another.
  for (int i = 1000; i < 2025; ++i) text += "P" + std::to_string(i) + "\n";
  text += "FOO.C\nP2025\n";
  std::vector<std::string> got = messages(text, 1);
  // Stops the test on a wrong count, since the lines below would index past the end of a shorter
  // vector.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0],
            "P.DAT:1024: error: trellox takes at most 1023 patterns and stops at this one (2 more "
            "after it)");
  EXPECT_EQ(got[1],
            "P.DAT:1026: error: 'FOO.C' has an extension: a pattern is a file name without one");
}

TEST(checkpatterns, thefileasawhole) {
  EXPECT_EQ(findingtext("P.DAT", {0, severror, "x"}), "P.DAT: error: x");
  EXPECT_EQ(findingtext("P.DAT", {12, sevwarning, "y"}), "P.DAT:12: warning: y");
}

}  // namespace
