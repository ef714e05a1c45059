// The trellox-check program as a user runs it: its help and version, its
// messages on standard error in Unix text, and its exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace {

// Starts the built program with cwd as its working folder, so the rows can use short relative
// names and find the same names in the messages.
runresult runcheck(const std::vector<std::string>& args, const std::string& cwd) {
  return runbin(TRELLOX_CHECK_BINARY, args, cwd);
}

TEST(checkprogram, helpandversion) {
  tempdir d;
  runresult help = runcheck({"--help"}, d.path);
  EXPECT_EQ(help.status, 0);
  // With start position 0, rfind can match only at the very beginning, so this checks that the
  // help opens with the usage line and leaves the rest free.
  EXPECT_EQ(help.out.rfind("Usage: trellox-check [OPTION]... PATTERNFILE [LIST]...\n", 0), 0u);
  EXPECT_EQ(help.out.find('\r'), std::string::npos);
  EXPECT_EQ(help.err, "");
  runresult version = runcheck({"--version"}, d.path);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("trellox-check ") + TRELLOX_VERSION_TEXT + "\n");
}

TEST(checkprogram, exitstatus) {
  tempdir d;
  // Seven characters, so nothing is cut, and consonants enough for the similarity test: this
  // pattern draws no message.
  d.put("CLEAN.DAT", "; clean\nBCDFGHJ,x\n");
  d.put("WARN.DAT", "PKZIP204,x\n");
  d.put("BAD.DAT", "PKZIP204,x\nFOO.C,x\n");
  d.put("LISTS/FILES.BBS", "BCDFGHJ.ZIP 1\n");
  std::string many;
  // X0 to X255 makes 256 extensions, one more than the program takes.
  for (int i = 0; i < 256; ++i) many += "X" + std::to_string(i) + "\n";
  d.put("MANY.DAT", many);
  struct row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The status is 0 with no message, 1 with warnings only and 2 with an error, even beside a
  // warning, as for BAD.DAT. The line about missing counts comes only when filelists are given.
  // /proc/self/mem can be opened but fails its first read, which tells a failed read from a failed
  // open.
  const std::vector<row> rows = {
      {{"CLEAN.DAT"}, 0, ""},
      {{"BAD.DAT", "LISTS"},
       2,
       "BAD.DAT:1: warning: 'PKZIP204' counts as 'PKZIP20': only the first 7 characters of a "
       "pattern count\n"
       "BAD.DAT:2: error: 'FOO.C' has an extension: a pattern is a file name without one\n"
       "trellox-check: no counts: trellox does not run with errors in BAD.DAT\n"},
      {{"CLEAN.DAT", "LISTS", "NOPE.TXT"}, 2, "NOPE.TXT: error: cannot open the file\n"},
      {{"-E", "NOPE.DAT", "CLEAN.DAT", "LISTS"}, 2, "NOPE.DAT: error: cannot open the file\n"},
      {{"-E", "MANY.DAT", "CLEAN.DAT", "LISTS"}, 2, "MANY.DAT: error: more than 255 extensions\n"},
      {{"WARN.DAT"},
       1,
       "WARN.DAT:1: warning: 'PKZIP204' counts as 'PKZIP20': only the first 7 characters of a "
       "pattern count\n"},
      {{"-L1", "BAD.DAT"},
       2,
       "BAD.DAT:1: warning: 'PKZIP204' counts as 'PKZIP20': only the first 7 characters of a "
       "pattern count\n"
       "BAD.DAT:2: error: 'FOO.C' has an extension: a pattern is a file name without one\n"},
      {{"NONE.DAT"}, 2, "NONE.DAT: error: cannot open the file\n"},
      {{"/proc/self/mem"}, 2, "/proc/self/mem: error: a read failed\n"},
      {{"--level=5", "CLEAN.DAT"},
       2,
       "trellox-check: invalid level '5': it is 1, 2 or 3\n"
       "Try 'trellox-check --help' for more information.\n"},
      {{},
       2,
       "trellox-check: no patterns file given\nTry 'trellox-check --help' for more information.\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.args));
    runresult got = runcheck(r.args, d.path);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.err, r.err);
    // This holds for the rows that name LISTS too: a run that ends in an error prints no part of
    // the table.
    EXPECT_EQ(got.out, "");
  }
}

// A table or a help that cannot be written is a failure.
TEST(checkprogram, outputthatcannotbewritten) {
  tempdir d;
  // The pattern draws no warning, so status 2 and the single message can come only from the failed
  // write.
  d.put("P.DAT", "BCDFGHJ,y\n");
  d.put("LISTS/FILES.BBS", "BCDFGHJ.ZIP 1\r\n");
  for (outto where : {outto::devfull, outto::closed}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"P.DAT", "LISTS"}, std::vector<std::string>{"--help"}}) {
      SCOPED_TRACE(testing::PrintToString(args));
      runresult got = runbin(TRELLOX_CHECK_BINARY, args, d.path, "", where);
      EXPECT_EQ(got.status, 2);
      EXPECT_EQ(got.err, "trellox-check: error: cannot write to standard output\n");
    }
  }
}

// With filelists the table goes to standard output, in Unix text, and the
// messages stay on standard error.
TEST(checkprogram, table) {
  tempdir d;
  d.put("P.DAT", "PKZIP204,x\nBCDFGHJ,y\nSCAN,z\n");
  // PKZIP204 is cut to PKZIP20 and so hits PKZIP20.EXE. SKAN.ZIP is hit only at level 3, where
  // SCAN and SKAN share the Soundex code S250.
  d.put("LISTS/FILES.BBS", "BCDFGHJ.ZIP 1\r\nPKZIP20.EXE 2\r\nSKAN.ZIP 3\r\n");
  runresult got = runbin(TRELLOX_CHECK_BINARY, {"P.DAT", "LISTS", "--format=tsv"}, d.path);
  // The table is written in full, yet the warnings about the patterns file still set the status to
  // 1.
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(
      got.err,
      "P.DAT:1: warning: 'PKZIP204' counts as 'PKZIP20': only the first 7 characters of a "
      "pattern count\n"
      "P.DAT:3: warning: 'SCAN' never hits by similarity: its skeleton 'SCN' has 3 places, the "
      "test needs 5 places\n");
  // Levels 1 and 2 give 2 warnings in all and level 3 gives 3, so a pattern with one warning has a
  // share of 1/2, then 1/3. The pattern column shows the name after the cut, and the lines end in
  // a bare line feed although the filelist has CR LF.
  EXPECT_EQ(got.out,
            "line\tpattern\twarnings1\twarnings2\twarnings3\talone1\talone2\talone3\tshare1\tshare2"
            "\tshare3\n"
            "1\tPKZIP20\t1\t1\t1\t1\t1\t1\t0.5000\t0.5000\t0.3333\n"
            "2\tBCDFGHJ\t1\t1\t1\t1\t1\t1\t0.5000\t0.5000\t0.3333\n"
            "3\tSCAN\t0\t0\t1\t0\t0\t1\t0.0000\t0.0000\t0.3333\n");
}

}  // namespace
