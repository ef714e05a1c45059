// Loading the patterns file: the records made from each kind of line, the
// lines passed over, every refusal with its exit code and message, the line
// positions read back by the hit report, and the table's limit.
#include "lists/patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/output.h"
#include "platform/textfile.h"

namespace {

// Gives each test its own directory and an empty pattern table. The loader works on globals:
// pattab holds the records, patcount says how many of them count, and patfp stays open after a
// load so that lineat can seek back to a record's line. The helpers therefore reset before they
// write and load again, and TearDown closes the file before the directory goes.
class patterns : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/lists-patterns-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    patcount = 0;
    patfp = nullptr;
  }

  void TearDown() override {
    reset();
    std::filesystem::remove_all(dir);
  }

  // Closes the file that the last load left open. The old records stay in pattab; with patcount at
  // 0 they no longer count.
  void reset() {
    if (patfp) closetext(patfp);
    patfp = nullptr;
    patcount = 0;
  }

  // Writes bytes as the patterns file and returns its path.
  std::string write(const std::string& bytes) {
    std::string path = dir + "/TRELX.DAT";
    // Binary mode keeps CR, NUL and Ctrl-Z bytes as the test gave them. The temporary stream is
    // closed at the end of this statement, so the bytes are on file before the loader opens the
    // path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  bool load(const std::string& bytes, int level, fault& f) {
    reset();
    path = write(bytes);
    return loadpatterns(path.c_str(), level, false, f);
  }

  // Loads bytes with notes; a file that cannot be loaded fails the test.
  patnotes loadnotes(const std::string& bytes, int level) {
    reset();
    path = write(bytes);
    fault f;
    patnotes notes;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the notes.
    EXPECT_TRUE(loadpatterns(path.c_str(), level, false, f, &notes)) << f.text;
    EXPECT_EQ(f.code, 0);
    return notes;
  }

  // The line that the hit report finds at a record's position.
  std::string lineat(std::int64_t pos) {
    // Room for 255 bytes and the closing NUL, so a longer line comes back as its first piece only.
    // The call also moves the read position of the shared patfp.
    char buf[256] = {};
    EXPECT_EQ(seekpos(patfp, pos), 0);
    if (!fetchpiece(patfp, buf, sizeof buf)) return "(nothing)";
    return buf;
  }

  std::string dir;
  std::string path;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST_F(patterns, linesgiveonerecord) {
  struct row {
    std::string line;
    int level;
    const char* wild;
    const char* sound;
  };
  // The wild form takes at most seven characters of the name, uppercased and without drive or
  // directory. The sound form is the first letter and then digits: TROJAN gives T, 6 for R, 2 for
  // J and 5 for N, and PHREAK starts with F because PH sounds so. It stays empty below level 2 and
  // for names with digits, wildcards or other non-letters. The cut can split a class, as in
  // FOOB[AB]. X with 78 Y's is 79 characters, the longest token taken here.
  const std::vector<row> rows = {
      {"SCAN87, It's a hack !\n", 2, "*SCAN87*.*", ""},
      {"trojan,x\n", 1, "*TROJAN*.*", ""},
      {"trojan,x\n", 2, "*TROJAN*.*", "*T625*.*"},
      {"trojan,x\n", 3, "*TROJAN*.*", "*T625*.*"},
      {"trojan,x\n", 0, "*TROJAN*.*", ""},
      {"trojan,x\n", -1, "*TROJAN*.*", ""},
      {"PHREAK,x\n", 2, "*PHREAK*.*", "*F62*.*"},
      {"phreak,x\n", 2, "*PHREAK*.*", "*F62*.*"},
      {"ABCDEFGHIJ,x\n", 2, "*ABCDEFG*.*", "*A12312*.*"},
      {"SCAN87 a hack\n", 2, "*SCAN87*.*", ""},
      {"SCAN?7,x\n", 2, "*SCAN?7*.*", ""},
      {"SCAN*,x\n", 2, "*SCAN**.*", ""},
      {"[A-C]X,x\n", 2, "*[A-C]X*.*", ""},
      {"FOOB[AB],x\n", 2, "*FOOB[AB*.*", ""},
      {"LAST", 2, "*LAST*.*", "*L23*.*"},
      {"LEAD\tdetail\n", 2, "*LEAD*.*", "*L3*.*"},
      {" \t\v\fLEAD,x\n", 2, "*LEAD*.*", "*L3*.*"},
      {"LEAD\r\n", 2, "*LEAD*.*", "*L3*.*"},
      {"LE\x01"
       "AD,x\n",
       2,
       "*LE\x01"
       "AD*.*",
       ""},
      {"\xE9T\xE9,x\n", 2, "*\xE9T\xE9*.*", ""},
      {"A:FOO,x\n", 2, "*FOO*.*", "*F*.*"},
      {"DIR\\FOO,x\n", 2, "*FOO*.*", "*F*.*"},
      {".\\FOO,x\n", 2, "*FOO*.*", "*F*.*"},
      {"C:\\DIR\\FOO,x\n", 2, "*FOO*.*", "*F*.*"},
      {"DIR/FOO,x\n", 2, "*FOO*.*", "*F*.*"},
      {"DIR\\ABCDEFGH+,x\n", 2, "*ABCDEFG*.*", "*A12312*.*"},
      {"X" + repeat('Y', 78) + ",x\n", 2, "*XYYYYYY*.*", "*X*.*"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.line) + " level " + std::to_string(r.level));
    fault f;
    ASSERT_TRUE(load(r.line, r.level, f)) << f.text;
    ASSERT_EQ(patcount, 1);
    EXPECT_STREQ(pattab[0].wild, r.wild);
    EXPECT_STREQ(pattab[0].sound, r.sound);
    // The position is the start of the line, not of the name, so it is 0 even for the row with
    // leading blanks.
    EXPECT_EQ(pattab[0].linepos, 0);
    EXPECT_EQ(f.code, 0);
  }
}

TEST_F(patterns, linespassedover) {
  // Several rows carry FOO.C, which would end the load with code 9 if the line were parsed, so
  // success shows that the comment mark, the NUL or the Ctrl-Z came first. Rows with a NUL give
  // their length, since a plain literal would end there. A token of 80 characters is passed over
  // without a refusal, one more than the longest that makes a record.
  const std::vector<std::string> rows = {
      "",
      "\n",
      "   \t \n",
      "; SCAN87,x\n",
      "  \t;FOO.C,x\n",
      std::string("\0FOO.C,x\n", 9),
      std::string("\0\n", 2),
      repeat('A', 80) + ",x\n",
      repeat('A', 80) + "\n",
      repeat('A', 200) + "\n",
      "\n\n\x1A"
      "FOO.C,x\n",
  };
  for (const std::string& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r));
    fault f;
    ASSERT_TRUE(load(r, 2, f)) << f.text;
    EXPECT_EQ(patcount, 0);
    EXPECT_NE(patfp, nullptr);
  }
}

// The text is a std::string so that it can hold a NUL byte. Both the plain load and the load with
// notes are checked against these rows.
struct refusal {
  std::string text;
  int code;
  const char* message;
};

// Files that a run refuses, with the code and the message it ends with.
const std::vector<refusal>& refusals() {
  static const std::vector<refusal> rows = {
      {",detail\n", 9, "Where is the filename ? (File \"\", line 1)"},
      {"FOO.C,x\n", 9, "No extension please (FOO.C, line 1)"},
      {"foo.c,x\n", 9, "No extension please (foo.c, line 1)"},
      {"FOO.,x\n", 9, "No extension please (FOO., line 1)"},
      {".C,x\n", 9, "No extension please (.C, line 1)"},
      {"DIR\\FOO.C,x\n", 9, "No extension please (DIR\\FOO.C, line 1)"},
      {"DIR\\,x\n", 9, "Where is the filename ? (File \"DIR\\\", line 1)"},
      {"A:,x\n", 9, "Where is the filename ? (File \"A:\", line 1)"},
      {".,x\n", 9, "Where is the filename ? (File \".\", line 1)"},
      {"..,x\n", 9, "Where is the filename ? (File \"..\", line 1)"},
      {"AB:CD,x\n", 7, "Illegal filename AB:CD (line 1)"},
      {"X+Y,x\n", 7, "Illegal filename X+Y (line 1)"},
      {"ABCDEFGH+,x\n", 7, "Illegal filename ABCDEFGH+ (line 1)"},
      {"a;b,x\n", 7, "Illegal filename a;b (line 1)"},
      {"A<B\n", 7, "Illegal filename A<B (line 1)"},
      {"A>B\n", 7, "Illegal filename A>B (line 1)"},
      {"A|B\n", 7, "Illegal filename A|B (line 1)"},
      {"A\"B\n", 7, "Illegal filename A\"B (line 1)"},
      {"DIR\\A:B,x\n", 7, "Illegal filename A:B (line 1)"},
      {"DIR\\ab+,x\n", 7, "Illegal filename ab+ (line 1)"},
      // The number is the line of the file, comments and blank lines counted.
      {"; header\n\n   \nGOOD,x\nFOO.C,x\n", 9, "No extension please (FOO.C, line 5)"},
      {"GOOD,x\r\n; x\r\n,detail\r\n", 9, "Where is the filename ? (File \"\", line 3)"},
      {repeat('A', 90) + "\nX+Y\n", 7, "Illegal filename X+Y (line 2)"},
      {"A," + repeat('x', 400) + "\n\nX+Y\n", 7, "Illegal filename X+Y (line 3)"},
      {std::string("\0\n", 2) + "FOO.C\n", 9, "No extension please (FOO.C, line 2)"},
  };
  return rows;
}

TEST_F(patterns, refusals) {
  for (const refusal& r : refusals()) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    fault f;
    EXPECT_FALSE(load(r.text, 2, f));
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.text, r.message);
  }
}

TEST_F(patterns, missingfile) {
  std::string missing = dir + "/NOPE.DAT";
  fault f;
  EXPECT_FALSE(loadpatterns(missing.c_str(), 2, false, f));
  EXPECT_EQ(f.code, 6);
  // The message repeats the path exactly as the caller gave it.
  EXPECT_EQ(f.text, "Can't open " + missing);
}

TEST_F(patterns, readfailure) {
  // Reading this file fails at its start.
  fault f;
  // The file opens, but nothing is mapped at address 0, so the first read gives an error. The
  // loader must tell that from the end of the file, or the run would go on with an empty table.
  EXPECT_FALSE(loadpatterns("/proc/self/mem", 2, false, f));
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't read /proc/self/mem");
}

TEST_F(patterns, positionsarethepatternsownlines) {
  fault f;
  const std::string text =
      "; list\r\n"
      "\n"
      "SCAN87,a hack\r\n"
      "; a comment between\n"
      "   \n"
      "  TROJAN,b\n"
      "X," +
      repeat('y', 300) +
      "\n"
      "LAST,c";
  ASSERT_TRUE(load(text, 2, f)) << f.text;
  ASSERT_EQ(patcount, 4);
  EXPECT_EQ(pattab[0].linepos, 9);
  EXPECT_EQ(pattab[1].linepos, static_cast<std::int64_t>(text.find("  TROJAN")));
  EXPECT_EQ(pattab[2].linepos, static_cast<std::int64_t>(text.find("X,")));
  // The last line, LAST,c, is six bytes and has no newline after it.
  EXPECT_EQ(pattab[3].linepos, static_cast<std::int64_t>(text.size() - 6));
  EXPECT_EQ(lineat(pattab[0].linepos), "SCAN87,a hack\n");
  EXPECT_EQ(lineat(pattab[1].linepos), "  TROJAN,b\n");
  EXPECT_EQ(lineat(pattab[2].linepos).substr(0, 4), "X,yy");
  EXPECT_EQ(lineat(pattab[3].linepos), "LAST,c");
}

TEST_F(patterns, longlineisoneline) {
  struct row {
    std::string text;
    std::vector<const char*> wild;
  };
  // The byte at offset 255 of the long line starts a second piece.
  const std::string filler = repeat('x', 255 - 5);
  // What follows in later pieces is never parsed, so FOO.C or X+Y there causes no refusal. With
  // 250 fillers the newline is alone in the second piece; with 249 it is the 255th byte and ends
  // the first, and BBBB must then count as a new line. In the row of 255 blanks the first piece is
  // empty, so its BBBB is lost with the rest of the line.
  const std::vector<row> rows = {
      {"AAAA," + filler + "BBBB,tail\nCCCC,x\n", {"*AAAA*.*", "*CCCC*.*"}},
      {"AAAA," + filler + "FOO.C,tail\n", {"*AAAA*.*"}},
      {"AAAA," + filler + "X+Y\n", {"*AAAA*.*"}},
      {"; " + repeat('c', 253) + "BBBB,x\n", {}},
      {"AAAA," + filler + "\nBBBB\n", {"*AAAA*.*", "*BBBB*.*"}},
      {"AAAA," + repeat('x', 249) + "\nBBBB\n", {"*AAAA*.*", "*BBBB*.*"}},
      {"AAAA," + filler, {"*AAAA*.*"}},
      {"AAAA," + repeat('x', 2000) + "\nBBBB\n", {"*AAAA*.*", "*BBBB*.*"}},
      {repeat(' ', 255) + "BBBB\nCCCC\n", {"*CCCC*.*"}},
      {std::string("X\0Y\nFOO,x\n", 10), {"*X*.*", "*FOO*.*"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.text.substr(0, 12)) + " of " +
                 std::to_string(r.text.size()));
    fault f;
    ASSERT_TRUE(load(r.text, 2, f)) << f.text;
    ASSERT_EQ(patcount, static_cast<int>(r.wild.size()));
    for (int i = 0; i < patcount; ++i) EXPECT_STREQ(pattab[i].wild, r.wild[i]);
  }
}

TEST_F(patterns, tablelimit) {
  // One header line and two lines for each of the 1023 patterns make 2047 lines, which is why the
  // refused line added further down is number 2048.
  std::string text = "; header\n";
  for (int i = 0; i < 1023; ++i) {
    text += 'P';
    text += std::to_string(i);
    text += ",x\n\n";
  }
  fault f;
  ASSERT_TRUE(load(text, 2, f)) << f.text;
  EXPECT_EQ(patcount, 1023);
  EXPECT_STREQ(pattab[1022].wild, "*P1022*.*");
  EXPECT_EQ(lineat(pattab[1022].linepos), "P1022,x\n");

  f = fault{};
  EXPECT_FALSE(load(text + "; skipped lines do not count\nP1023,x\n", 2, f));
  EXPECT_EQ(f.code, 7);
  EXPECT_EQ(f.text, "Too much files in " + path);
  // Without notes the count has already moved to 1024 when the load fails, so after this refusal
  // it is one more than the records the table takes.
  EXPECT_EQ(patcount, 1024);

  // A refused line at the 1024th place is reported as what it is.
  f = fault{};
  EXPECT_FALSE(load(text + "FOO.C\n", 2, f));
  EXPECT_EQ(f.code, 9);
  EXPECT_EQ(f.text, "No extension please (FOO.C, line 2048)");
}

// With notes, every line that is neither a comment nor empty is heard of,
// and a refused line makes no record but does not end the load.
TEST_F(patterns, noteseveryline) {
  const std::string text =
      "; header\n"
      "SCAN87,a hack\n"
      "FOO.C,x\n"
      "PKZIP204,x\n"
      "DIR\\,x\n"
      "X+Y,x\n" +
      repeat('A', 80) + ",x\n" + std::string("\0FOO,x\n", 7) + std::string("\0\n", 2) +
      repeat(' ', 300) + "LOST\n" + repeat(' ', 250) + "ABCDEFGH\n" +
      "DIR\\trojan,x\n"
      "  \t\n"
      "C:\\DIR\\ABCDEFGH+,x\n"
      "; Too much files\n";
  // What one noted line should say. record is the index in pattab, or -1 where none was made, and
  // name stays empty when the line was given up before a name was settled. cut means that the name
  // lost characters, piececut that the end of the piece did the cutting.
  struct row {
    unsigned lineno;
    patfate fate;
    int record;
    std::string token;
    const char* name;
    bool cut;
    bool piececut;
    const char* refusal;
  };
  const std::vector<row> rows = {
      {2, patmade, 0, "SCAN87", "SCAN87", false, false, ""},
      {3, patext, -1, "FOO.C", "", false, false, "No extension please (FOO.C, line 3)"},
      {4, patmade, 1, "PKZIP204", "PKZIP204", true, false, ""},
      {5, patnoname, -1, "DIR\\", "", false, false,
       "Where is the filename ? (File \"DIR\\\", line 5)"},
      {6, patillegal, -1, "X+Y", "X+Y", false, false, "Illegal filename X+Y (line 6)"},
      {7, patlong, -1, repeat('A', 80), "", false, false, ""},
      {8, patnul, -1, "", "", false, false, ""},
      {10, patblank, -1, "", "", false, false, ""},
      {11, patmade, 2, "ABCDE", "ABCDE", false, true, ""},
      {12, patmade, 3, "DIR\\trojan", "trojan", false, false, ""},
      {14, patmade, 4, "C:\\DIR\\ABCDEFGH+", "ABCDEFGH", true, false, ""},
  };
  patnotes notes = loadnotes(text, 2);
  ASSERT_EQ(notes.lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const row& r = rows[i];
    const patline& n = notes.lines[i];
    SCOPED_TRACE("line " + std::to_string(r.lineno));
    EXPECT_EQ(n.lineno, r.lineno);
    EXPECT_EQ(n.fate, r.fate);
    EXPECT_EQ(n.record, r.record);
    EXPECT_EQ(n.token, r.token);
    EXPECT_EQ(n.name, r.name);
    EXPECT_EQ(n.cut, r.cut);
    EXPECT_EQ(n.piececut, r.piececut);
    EXPECT_EQ(n.refusal.text, r.refusal);
    // The expected code follows from the other columns: 7 for an illegal name, 9 for the other
    // refusals in these rows, and 0 where the message is empty.
    EXPECT_EQ(n.refusal.code, r.fate == patillegal ? 7 : r.refusal[0] ? 9 : 0);
  }
  // Refused lines leave no gaps: eleven noted lines give records 0 to 4.
  ASSERT_EQ(patcount, 5);
  EXPECT_STREQ(pattab[1].wild, "*PKZIP20*.*");
  EXPECT_STREQ(pattab[3].wild, "*TROJAN*.*");
  EXPECT_EQ(patname(pattab[3]), "TROJAN");
  EXPECT_EQ(lineat(pattab[3].linepos), "DIR\\trojan,x\n");
  EXPECT_EQ(notes.ctrlz, 0u);
}

// The first refusal heard with notes is the one a run ends with.
TEST_F(patterns, notesfirstrefusalendsarun) {
  for (const refusal& r : refusals()) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    patnotes notes = loadnotes(r.text, 2);
    // The first note need not be the refusal, as good lines and overlong tokens come before it in
    // some rows and carry code 0.
    auto first = std::find_if(notes.lines.begin(), notes.lines.end(),
                              [](const patline& n) { return n.refusal.code != 0; });
    ASSERT_NE(first, notes.lines.end());
    EXPECT_EQ(first->refusal.code, r.code);
    EXPECT_EQ(first->refusal.text, r.message);
  }
}

// A file a run takes gives the same table with notes, none of them refused.
TEST_F(patterns, notesleavethetable) {
  std::ifstream in(std::string(TRELLOX_SOURCE) + "/examples/TRELX.DAT", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  for (int level : {1, 3}) {
    fault f;
    ASSERT_TRUE(load(text, level, f)) << f.text;
    // A copy is needed because loading again with notes writes over pattab.
    std::vector<patrec> plain(pattab, pattab + patcount);
    patnotes notes = loadnotes(text, level);
    ASSERT_EQ(patcount, static_cast<int>(plain.size()));
    for (int i = 0; i < patcount; ++i) {
      EXPECT_STREQ(pattab[i].wild, plain[i].wild);
      EXPECT_STREQ(pattab[i].sound, plain[i].sound);
      EXPECT_EQ(pattab[i].linepos, plain[i].linepos);
    }
    int made = 0;
    for (const patline& n : notes.lines) {
      EXPECT_EQ(n.refusal.code, 0) << n.lineno;
      if (n.fate == patmade) {
        // Records must be numbered in the order of their lines, one up for each line that made
        // one.
        EXPECT_EQ(n.record, made++);
      }
    }
    EXPECT_EQ(made, patcount);
  }
}

// Past the table's limit every further pattern is refused, and the load
// goes on to check the lines after it.
TEST_F(patterns, notespastthelimit) {
  std::string text;
  for (int i = 0; i < 1023; ++i) text += "P" + std::to_string(i) + ",x\n";
  text += "P1023,x\nFOO.C\nP1024,x\n";
  patnotes notes = loadnotes(text, 2);
  // With notes the count stops at 1023, unlike the plain load, which leaves 1024.
  EXPECT_EQ(patcount, 1023);
  ASSERT_EQ(notes.lines.size(), 1026u);
  const std::string full = "Too much files in " + path;
  EXPECT_EQ(notes.lines[1023].fate, patfull);
  EXPECT_EQ(notes.lines[1023].refusal.text, full);
  EXPECT_EQ(notes.lines[1023].record, -1);
  EXPECT_EQ(notes.lines[1024].fate, patext);
  EXPECT_EQ(notes.lines[1024].refusal.text, "No extension please (FOO.C, line 1025)");
  EXPECT_EQ(notes.lines[1025].fate, patfull);
  EXPECT_EQ(notes.lines[1025].lineno, 1026u);
  EXPECT_STREQ(pattab[1022].wild, "*P1022*.*");
}

// A Ctrl-Z ends the file; with notes the loader tells where, when more
// than padding follows it.
TEST_F(patterns, notesctrlz) {
  struct row {
    std::string text;
    unsigned line;
  };
  const std::vector<row> rows = {
      {"A,x\n", 0},
      {"A,x\n\x1A", 0},
      {std::string("A,x\n\x1A\r\n\0 \t\x1A\x1A\n", 12), 0},
      {"A,x\n\x1A"
       "B,y\n",
       2},
      {"A,x\r\n\x1A"
       "B,y\r\n",
       2},
      {"A,x\x1A more\n", 1},
      {"\x1A\nB\n", 1},
      {"A,x\n\x1A\x1A\n\x1A \x1A"
       "B\n",
       2},
      {"A,x\n; c\n\n" + repeat('y', 300) + "\x1A" + "z\n", 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    EXPECT_EQ(loadnotes(r.text, 2).ctrlz, r.line);
  }
}

TEST_F(patterns, verboselisting) {
  outinit(false);
  path = write("; header\nSCAN87, It's a hack !\ntrojan,x\n");
  fault f;
  testing::internal::CaptureStdout();
  bool loaded = loadpatterns(path.c_str(), -3, true, f);
  // Flushed before the capture is read, so that text still held by the output code is part of it.
  // The capture ends before the ASSERT, which could otherwise return with stdout still redirected.
  outflush();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded) << f.text;
  EXPECT_EQ(out, "Patterns (in file " + path +
                     ") :\r\n*SCAN87*.*\r\n*TROJAN*.*\r\n\r\nLevel : -3\r\n\r\n");

  // loadpatterns is called directly here, without the reset that load does, so the first file is
  // closed and the count cleared by hand.
  reset();
  testing::internal::CaptureStdout();
  loaded = loadpatterns(path.c_str(), 2, false, f);
  outflush();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
