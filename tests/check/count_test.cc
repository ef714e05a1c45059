// Counting over filelists in the process: the warnings of each level as a
// run gives them, and the names each pattern hits whether or not an earlier
// one wins them, on a filelist whose every line is known; and the three
// forms of the table.
#include "check/count.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/table.h"
#include "lists/exts.h"
#include "lists/patterns.h"
#include "scan/scanlist.h"

namespace {

class counttest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/trellox-count-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    clearexts();
  }
  void TearDown() override {
    clearexts();
    std::filesystem::remove_all(dir);
  }
  std::string put(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void load(const std::string& patterns, const std::string& exts) {
    fault f;
    ASSERT_TRUE(loadpatterns(put("PATS.DAT", patterns).c_str(), 3, false, f)) << f.text;
    if (!exts.empty()) {
      ASSERT_TRUE(loadexts(put("EXTS.DAT", exts).c_str(), false, f)) << f.text;
    }
    readyscan();
  }
  std::string dir;
};

using three = std::vector<std::uint64_t>;

three of(const std::uint64_t (&v)[3]) { return {v[0], v[1], v[2]}; }

// The filelist in which a later pattern hits a name that an earlier one
// wins by a weaker test: DISCFIXER.ZIP hits FIXER by its wildcard, but at
// level 3 DISKFIX, tried first, sounds like it.
const char filelist[] =
    "--------------------------------------------------\n"
    "DISKFIX.ZIP   234 03-12-94 Disk repair utility\n"
    "  Repairs lost clusters and cross-linked files.\n"
    " DSKFX2.ZIP   110 03-14-94 Disk fixer\n"
    "DISCFIX.COM    441 03-15-94 Another fixer\n"
    "DISCFIXER.ZIP  700 03-15-94 Yet another fixer\n"
    "SCAN87.EXE     900 03-16-94 Virus scanner\n"
    "scan87.exe     900 03-16-94 Same, lower case\n"
    "UTILS\\DISKFIX.ARJ 500 03-17-94 In a subdirectory\n"
    "README         120 03-18-94 Read this first\n"
    "WHAT?.ZIP       800 03-19-94 Who knows\n"
    "DISKFIX.C       300 03-20-94 Source\n";

TEST_F(counttest, warningsandnameshitalone) {
  load("DISKFIX,Trojan horse: erases the FAT\nSCAN87, It's a hack !\nFIXER,Dropper\n", "EXE\n");
  put("LISTS/FILES.BBS", filelist);
  put("LISTS/EMPTY.TXT", "");
  listcounts c;
  fault f;
  ASSERT_TRUE(countlists({{dir + "/LISTS"}, dir + "/PATS.DAT", dir + "/EXTS.DAT"}, c, f)) << f.text;
  EXPECT_EQ(c.lists,
            (std::vector<std::string>{dir + "/LISTS\\EMPTY.TXT", dir + "/LISTS\\FILES.BBS"}));
  EXPECT_EQ(of(c.warnings), (three{5, 6, 7}));
  ASSERT_EQ(c.pats.size(), 3u);
  EXPECT_EQ(of(c.pats[0].warnings), (three{3, 4, 6}));
  EXPECT_EQ(of(c.pats[0].alone), (three{3, 4, 6}));
  EXPECT_EQ(of(c.pats[1].warnings), (three{1, 1, 1}));
  EXPECT_EQ(of(c.pats[1].alone), (three{1, 1, 1}));
  EXPECT_EQ(of(c.pats[2].warnings), (three{1, 1, 0}));
  EXPECT_EQ(of(c.pats[2].alone), (three{1, 1, 1}));
}

// A filelist given by itself is scanned whatever its name; a directory's
// walk leaves out the patterns file and the last extensions file, as a run
// does, and counts every list once at each level.
TEST_F(counttest, placesandwhatawalkleavesout) {
  load("TROJAN,x\n", "");
  put("LISTS/A.TXT", "trojan.zip 1\n");
  put("LISTS/B.TXT", "trojan.zip 1\ntrojan.arj 2\n");
  put("LISTS/PATS.DAT", "trojan.zip\n");
  put("LISTS/EXT.DAT", "trojan.zip\n");
  put("LISTS/.HIDDEN", "trojan.zip\n");
  std::string one = put("ONE.LST", "trojan.lzh 1\n");
  listcounts c;
  fault f;
  std::string lists = dir + "/LISTS";
  ASSERT_TRUE(countlists({{lists, one}, lists + "\\pats.dat", lists + "\\EXT.DAT"}, c, f));
  EXPECT_EQ(c.lists, (std::vector<std::string>{lists + "\\A.TXT", lists + "\\B.TXT", one}));
  EXPECT_EQ(of(c.warnings), (three{4, 4, 4}));
  EXPECT_EQ(of(c.pats[0].alone), (three{4, 4, 4}));
}

TEST_F(counttest, afilelistthatcannotbeopened) {
  load("TROJAN,x\n", "");
  listcounts c;
  fault f;
  std::string nope = dir + "/NOPE.TXT";
  EXPECT_FALSE(countlists({{nope}, "", ""}, c, f));
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + nope);
  EXPECT_EQ(c.failed, nope);
}

// The three forms of one table: the patterns sorted by their warnings at
// the level, then by the names they hit alone, then by line.
TEST(counttable, forms) {
  listcounts c;
  c.lists = {"LISTS\\A.TXT", "B \"x\""};
  c.warnings[0] = 3;
  c.warnings[1] = 4;
  c.warnings[2] = 8;
  c.pats.resize(4);
  c.pats[0] = {{0, 0, 0}, {0, 0, 0}};
  c.pats[1] = {{1, 1, 1}, {1, 1, 2}};
  c.pats[2] = {{2, 3, 6}, {2, 3, 6}};
  c.pats[3] = {{0, 0, 1}, {1, 1, 3}};
  std::vector<patrow> rows = {{3, "SILENT"}, {5, "DISKFIX"}, {7, "\xB0\x01\""}, {9, "FIXER"}};
  EXPECT_EQ(counttable(c, rows, 2, fmttext, "P.DAT"),
            "Warnings of each pattern in 2 filelists, the most at level 2 first.\n"
            "alone: the names it hits at level 2, those an earlier pattern wins included;\n"
            "share: its part of the 4 warnings at level 2.\n"
            "\n"
            " line  pattern  level 1 level 2 level 3   alone  share\n"
            "    7  \xB0\x01\"            2       3       6       3  75.0%\n"
            "    5  DISKFIX        1       1       1       1  25.0%\n"
            "    9  FIXER          0       0       1       1   0.0%\n"
            "       all            3       4       8\n"
            "\n"
            "1 pattern hits no name at any level.\n");
  EXPECT_EQ(counttable(c, rows, 3, fmttsv, "P.DAT"),
            "line\tpattern\twarnings1\twarnings2\twarnings3\talone1\talone2\talone3\tshare1\tshare2"
            "\tshare3\n"
            "7\t\xB0\x01\"\t2\t3\t6\t2\t3\t6\t0.6667\t0.7500\t0.7500\n"
            "9\tFIXER\t0\t0\t1\t1\t1\t3\t0.0000\t0.0000\t0.1250\n"
            "5\tDISKFIX\t1\t1\t1\t1\t1\t2\t0.3333\t0.2500\t0.1250\n"
            "3\tSILENT\t0\t0\t0\t0\t0\t0\t0.0000\t0.0000\t0.0000\n");
  EXPECT_EQ(
      counttable(c, rows, 1, fmtjson, "P\\1.DAT"),
      "{\n"
      "  \"patternfile\": \"P\\\\1.DAT\",\n"
      "  \"level\": 1,\n"
      "  \"filelists\": [\"LISTS\\\\A.TXT\", \"B \\\"x\\\"\"],\n"
      "  \"warnings\": [3, 4, 8],\n"
      "  \"patterns\": [\n"
      "    {\"line\": 7, \"pattern\": \"\\u2591\\u0001\\\"\", \"warnings\": [2, 3, 6], "
      "\"alone\": [2, 3, 6], \"share\": [0.6667, 0.7500, 0.7500]},\n"
      "    {\"line\": 5, \"pattern\": \"DISKFIX\", \"warnings\": [1, 1, 1], \"alone\": [1, 1, "
      "2], \"share\": [0.3333, 0.2500, 0.1250]},\n"
      "    {\"line\": 9, \"pattern\": \"FIXER\", \"warnings\": [0, 0, 1], \"alone\": [1, 1, 3], "
      "\"share\": [0.0000, 0.0000, 0.1250]},\n"
      "    {\"line\": 3, \"pattern\": \"SILENT\", \"warnings\": [0, 0, 0], \"alone\": [0, 0, "
      "0], \"share\": [0.0000, 0.0000, 0.0000]}\n"
      "  ]\n"
      "}\n");
}

}  // namespace
