// The hit report as printed: the first line's columns, line numbers past
// six digits, the pattern text, the line read back at the record's
// position, bytes from files on a terminal, and a line that cannot be read
// back.
#include "scan/reporthit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "platform/output.h"
#include "platform/textfile.h"

namespace {

// The patterns file that warnings read back; offsets count the CRs.
const char patterns[] =
    "DISKFIX,Trojan horse: erases the FAT\r\n"  // at 0
    "ESC\x1b,x\r\n"                             // at 38
    "LAST,no line end";                         // at 46
constexpr std::int64_t escpos = 38;
constexpr std::int64_t lastpos = 46;
constexpr std::int64_t endpos = sizeof patterns - 1;

class reporthittest : public testing::Test {
 protected:
  void SetUp() override {
    // No key can be pending: the break test always passes.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    path = testing::TempDir() + "trellox_reporthit_" + std::to_string(std::random_device{}());
    std::ofstream(path, std::ios::binary).write(patterns, sizeof patterns - 1);
    patfp = opentext(path.c_str());
    ASSERT_NE(patfp, nullptr);
    ++patloads;  // a new table, as loadpatterns begins one
    outinit(false);
    outflush();
  }
  void TearDown() override {
    closetext(patfp);
    patfp = nullptr;
    outinit(false);
    std::remove(path.c_str());
  }
  // Runs reporthit for a record of wild form and position; returns stdout.
  std::string report(const char* wild, std::int64_t linepos, const char* name, std::int64_t lineno,
                     int test, const std::string& rest, bool& ok, fault& f) {
    std::strcpy(pattab[0].wild, wild);
    pattab[0].sound[0] = '\0';
    pattab[0].linepos = linepos;
    patcount = 1;
    testing::internal::CaptureStdout();
    ok = reporthit(0, name, lineno, test, rest.data(), rest.size(), true, f);
    outflush();
    return testing::internal::GetCapturedStdout();
  }
  std::string path;
};

// "L" and the number: the pattern of line i in a patterns file made up.
std::string tagof(std::size_t i) {
  std::string tag = "L";
  tag += std::to_string(i);
  return tag;
}

struct row {
  const char* wild;
  std::int64_t linepos;
  const char* name;
  std::int64_t lineno;
  int test;
  const char* rest;
  const char* expected;
};

TEST_F(reporthittest, printsthewarning) {
  const row rows[] = {
      {"*DISKFIX*.*", 0, "DISKFIX.ZIP", 2, 1, "  234 03-12-94 Disk repair utility\n",
       "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\n"
       "  234 03-12-94 Disk repair utility\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*DISKFIX*.*", 0, "DISCFIXER.ZIP", 6, 3, " 700 03-15-94 Yet another fixer\n",
       "   3 DISCFIXER.ZIP - DISKFIX      (line      6) :\r\n"
       " 700 03-15-94 Yet another fixer\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      // Line numbers take more columns when they need them and never wrap.
      {"*DISKFIX*.*", 0, "A.ZIP", 1234567, 2, "",
       "   2 A.ZIP        - DISKFIX      (line 1234567) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*DISKFIX*.*", 0, "A.ZIP", 5000000000LL, 1, "",
       "   1 A.ZIP        - DISKFIX      (line 5000000000) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*DISKFIX*.*", 0, "A.ZIP", 999999, 1, "",
       "   1 A.ZIP        - DISKFIX      (line 999999) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*DISKFIX*.*", 0, "A.ZIP", INT64_MAX, 1, "",
       "   1 A.ZIP        - DISKFIX      (line 9223372036854775807) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      // A name of exactly twelve characters fills its field.
      {"*DISKFIX*.*", 0, "DISKFIXA.ZIP", 7, 1, "",
       "   1 DISKFIXA.ZIP - DISKFIX      (line      7) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      // A remainder without a line end: the pattern line follows on the same line.
      {"*DISKFIX*.*", 0, "A.ZIP", 9, 1, "no end",
       "   1 A.ZIP        - DISKFIX      (line      9) :\r\n"
       "no endDISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      // The pattern text stops at the first star after its first character.
      {"**BOMB*.*", 0, "ABOMB.ZIP", 1, 1, "",
       "   1 ABOMB.ZIP    - *BOMB        (line      1) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*NUK*EM*.*", 0, "NUKFOOEM.ZIP", 1, 1, "",
       "   1 NUKFOOEM.ZIP - NUK          (line      1) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {"*X*.*", 0, "X.ZIP", 1, 1, "",
       "   1 X.ZIP        - X            (line      1) :\r\n"
       "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      // The line read back is the one at the record's position; the last
      // line of the file has no line end, so no empty line follows it.
      {"*LAST*.*", lastpos, "LAST.ZIP", 3, 1, "x\n",
       "   1 LAST.ZIP     - LAST         (line      3) :\r\n"
       "x\r\n"
       "LAST,no line end\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.wild << " " << r.name << " " << r.lineno);
    bool ok = false;
    fault f;
    std::uint64_t before = warnings;
    std::string out = report(r.wild, r.linepos, r.name, r.lineno, r.test, r.rest, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(out, r.expected);
    // Standard output on the console: nothing is counted.
    EXPECT_EQ(warnings, before);
  }
}

TEST_F(reporthittest, terminalseesfilebytesvisibly) {
  using namespace std::string_literals;
  const std::string rest = "a\x1b[2Jb\x9b\x7f\0\tz\n"s;
  const struct {
    bool device;
    std::string expected;
  } rows[] = {
      // Redirected, every byte is kept.
      {false,
       "   1 EVIL\x1b.ZIP    - ESC\x1b         (line      1) :\r\n"
       "a\x1b[2Jb\x9b\x7f\0\tz\r\n"
       "ESC\x1b,x\r\n\r\n"s},
      // The program's own text is unchanged; name, pattern, remainder and
      // the line read back cannot drive the terminal.
      {true,
       "   1 EVIL^[.ZIP    - ESC^[         (line      1) :\r\n"
       "a^[[2Jb\\x9B^?^@\tz\r\n"
       "ESC^[,x\r\n\r\n"s},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.device ? "terminal" : "redirected");
    outinit(r.device);
    bool ok = false;
    fault f;
    std::string out = report("*ESC\x1b*.*", escpos, "EVIL\x1b.ZIP", 1, 1, rest, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, r.expected);
  }
}

TEST_F(reporthittest, shortlineskeptlonglinesreadbackeverytime) {
  // Lines of up to 256 bytes, line feed included, are kept after their
  // first warning; longer ones are read back at every warning. Either way
  // every warning shows its line whole, whatever was read in between.
  const std::size_t lens[] = {255, 256, 257, 5000, 256};
  std::string file;
  std::vector<std::int64_t> at;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(lens); i++) {
    std::string line = tagof(i) + ",";
    line.resize(lens[i] - 1, 'x');
    at.push_back(static_cast<std::int64_t>(file.size()));
    lines.push_back(line);
    // The last line has no line end.
    file += i + 1 < std::size(lens) ? line + "\r\n" : line + "x";
  }
  lines.back() += 'x';
  closetext(patfp);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  patfp = opentext(path.c_str());
  ASSERT_NE(patfp, nullptr);
  ++patloads;
  for (int round = 0; round < 2; round++) {
    for (std::size_t i = 0; i < lines.size(); i++) {
      SCOPED_TRACE(testing::Message() << "round " << round << " line " << i);
      std::string tag = tagof(i);
      std::string wild = "*" + tag + "*.*";
      bool ok = false;
      fault f;
      std::string out = report(wild.c_str(), at[i], (tag + ".ZIP").c_str(), 1, 1, "r\n", ok, f);
      EXPECT_TRUE(ok);
      std::string end = i + 1 < lines.size() ? "\r\n\r\n" : "\r\n";
      EXPECT_EQ(out, "   1 " + tag + ".ZIP       - " + tag + "           (line      1) :\r\nr\r\n" +
                         lines[i] + end);
    }
  }
  // The last record again, at another place: it shows the line there.
  bool ok = false;
  fault f;
  std::string out = report("*L4*.*", at[1], "L4.ZIP", 1, 1, "", ok, f);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "   1 L4.ZIP       - L4           (line      1) :\r\n" + lines[1] + "\r\n\r\n");
}

TEST_F(reporthittest, linethatcannotbereadback) {
  bool ok = true;
  fault f;
  std::string out = report("*DISKFIX*.*", endpos, "DISKFIX.ZIP", 2, 1, "rest\n", ok, f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read DISKFIX.ZIP");
  EXPECT_EQ(out, "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\nrest\r\n");
}

}  // namespace
