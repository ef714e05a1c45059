// Loading the extensions file and looking names up in the table: the entry
// each kind of line gives, loads that append and re-sort, the table's limit
// over all loads, the failures, and the exact lookup.
#include "lists/exts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/output.h"

namespace {

// Gives each test a folder of its own and an empty extension table. The table (exttab, extcount)
// is global and outlives the fixture, so SetUp clears it, while TearDown removes only the folder.
class exts : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/lists-exts-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so name has to be a writable array and
    // dir is copied from it afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    clearexts();
  }

  void TearDown() override { std::filesystem::remove_all(dir); }

  // Writes bytes as the file name in the test's folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the caller loads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // Adds to whatever the table holds. A test that wants only these entries calls clearexts()
  // first.
  bool load(const std::string& name, const std::string& bytes, fault& f) {
    std::string path = write(name, bytes);
    return loadexts(path.c_str(), false, f);
  }

  // The table as texts, each entry up to its first zero byte.
  static std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (int i = 0; i < extcount; ++i) {
      std::size_t n = 0;
      while (n < 3 && exttab[i][n]) ++n;
      out.emplace_back(exttab[i], n);
    }
    return out;
  }

  std::string dir;
};

using texts = std::vector<std::string>;

TEST_F(exts, linesgiveentries) {
  struct row {
    std::string text;
    texts want;
  };
  // An entry is the line's first three bytes with ASCII letters in upper case: HTML gives HTM, and
  // the dot in .COM counts, giving .CO. A zero byte ends the entry, 0x1A ends the file, and
  // duplicates stay. Texts with zero bytes pass their length, since a plain literal would stop at
  // the first one.
  const std::vector<row> rows = {
      {"ZIP\nc\nCom\narc\n", {"ARC", "C", "COM", "ZIP"}},
      {"ZIP\r\nc\r\n", {"C", "ZIP"}},
      {"c", {"C"}},
      {"HTML\nZIP\n", {"HTM", "ZIP"}},
      {"ABCD\nEF\n", {"ABC", "EF"}},
      {"ABCDEFGH\n", {"ABC"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\nZIP\n", {"ABC", "ZIP"}},
      {"; list of extensions\nZIP\n", {"ZIP"}},
      {";ZIP\n;\n", {}},
      {"\n\n\nZIP\n\n", {"ZIP"}},
      {"", {}},
      {".COM\n", {".CO"}},
      {" ZIP\n", {" ZI"}},
      {"\xE9t\xE9\n", {"\xE9T\xE9"}},
      {std::string("A\0\nB\n", 5), {"A", "B"}},
      {std::string("\0ZIP\nB\n", 7), {"B"}},
      {"ZIP\n\x1A"
       "ARC\n",
       {"ZIP"}},
      {"zip\nZIP\n", {"ZIP", "ZIP"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    clearexts();
    fault f;
    ASSERT_TRUE(load("EXT.DAT", r.text, f)) << f.text;
    EXPECT_EQ(entries(), r.want);
    EXPECT_EQ(f.code, 0);
  }
}

TEST_F(exts, loadsappendandsort) {
  fault f;
  std::string first = write("first.dat", "ZIP\nc\n");
  std::string second = write("Second.Dat", "com\nARC\nCO\n");
  ASSERT_TRUE(loadexts(first.c_str(), false, f));
  ASSERT_TRUE(loadexts(second.c_str(), false, f));
  // CO and COM from the second load land between C and ZIP from the first, so the sort covers the
  // whole table.
  EXPECT_EQ(entries(), (texts{"ARC", "C", "CO", "COM", "ZIP"}));
}

TEST_F(exts, tablelimit) {
  std::string lines;
  // Each pass writes three lines, but the comment and the empty line take no room: 765 lines make
  // 255 entries.
  for (int i = 0; i < 255; ++i) lines += std::to_string(i) + "\n;x\n\n";
  fault f;
  ASSERT_TRUE(load("full.dat", lines, f)) << f.text;
  EXPECT_EQ(extcount, 255);
  EXPECT_TRUE(extfind("254", 3));

  clearexts();
  EXPECT_FALSE(load("over.dat", lines + "X\n", f));
  EXPECT_EQ(f.code, 25);
  EXPECT_EQ(f.text, "Too much extensions");

  // The limit counts the entries of every load.
  clearexts();
  // Without a fresh fault, the code 25 left by the load above could satisfy the checks at the end.
  f = fault{};
  std::string half;
  for (int i = 0; i < 200; ++i) half += std::to_string(i) + "\n";
  ASSERT_TRUE(load("a.dat", half, f));
  std::string rest;
  for (int i = 200; i < 255; ++i) rest += std::to_string(i) + "\n";
  ASSERT_TRUE(load("b.dat", rest, f));
  EXPECT_EQ(extcount, 255);
  EXPECT_FALSE(load("c.dat", "ZIP\n", f));
  EXPECT_EQ(f.code, 25);
  EXPECT_EQ(f.text, "Too much extensions");
}

TEST_F(exts, missingfile) {
  std::string missing = dir + "/nope.dat";
  fault f;
  EXPECT_FALSE(loadexts(missing.c_str(), false, f));
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + missing);
}

TEST_F(exts, readfailureendsthefile) {
  fault f;
  // This file opens, but reading at address 0 fails. The load treats that as the end of the file
  // and succeeds with no entries.
  EXPECT_TRUE(loadexts("/proc/self/mem", false, f)) << f.text;
  EXPECT_EQ(extcount, 0);
}

TEST_F(exts, orderofentries) {
  struct row {
    const char* a;
    const char* b;
    int sign;
  };
  // Entries are three bytes padded with zeros and compared as unsigned bytes: 0xE9 sorts after Z,
  // where a signed comparison would put it first.
  const std::vector<row> rows = {
      {"C\0\0", "CO\0", -1},   {"CO\0", "COM", -1},       {"COM", "COM", 0},
      {"ZIP", "\xE9\0\0", -1}, {"\x01\0\0", "\0\0\0", 1}, {"ABD", "ABC", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(r.a, 3)) + " " +
                 testing::PrintToString(std::string(r.b, 3)));
    int c = extcmp(r.a, r.b);
    // Reduces the result to -1, 0 or 1, because only its sign matters: -7 gives 0 - 1 = -1.
    EXPECT_EQ((c > 0) - (c < 0), r.sign);
    int back = extcmp(r.b, r.a);
    EXPECT_EQ((back > 0) - (back < 0), -r.sign);
  }
}

TEST_F(exts, lookup) {
  fault f;
  ASSERT_TRUE(load("EXT.DAT", "c\nCOM\n.COM\nzip\n\xE9\n", f));
  struct row {
    std::string ext;
    bool found;
  };
  // At most three bytes are compared, so COM1 finds COM, but a shorter name must match exactly: CO
  // finds neither C nor COM. Case is not folded here, so callers pass upper case.
  const std::vector<row> rows = {
      {"C", true},
      {"CO", false},
      {"COM", true},
      {"COM1", true},
      {"COMX", true},
      {"com", false},
      {"Com", false},
      {"ZIP", true},
      {"ZI", false},
      {"ZIPP", true},
      {"", false},
      {".CO", true},
      {"CM", false},
      {"A", false},
      {"ZZZ", false},
      {"\xE9", true},
      {std::string("C\0M", 3), false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.ext));
    EXPECT_EQ(extfind(r.ext.data(), r.ext.size()), r.found);
  }
  // Only the first n bytes are the extension.
  EXPECT_TRUE(extfind("CZZ", 1));
  // With n = 2 the name is CO, which is not in the table, although COM is.
  EXPECT_FALSE(extfind("COMMAND", 2));
}

TEST_F(exts, lookupinanemptytable) {
  EXPECT_FALSE(extfind("COM", 3));
  EXPECT_FALSE(extfind("", 0));
}

TEST_F(exts, verboselisting) {
  outinit(false);
  fault f;
  std::string path = write("EXT.DAT", "ZIP\nc\nCom\narc\n");
  testing::internal::CaptureStdout();
  bool loaded = loadexts(path.c_str(), true, f);
  // Flushed while the capture is still on, so that text held in the output buffer is part of it.
  outflush();
  std::string out = testing::internal::GetCapturedStdout();
  // Checked only after the capture has ended, since a failed ASSERT returns at once and would
  // leave stdout captured.
  ASSERT_TRUE(loaded) << f.text;
  EXPECT_EQ(out, "Files using following extensions will be ignored :\r\nARC C COM ZIP \r\n\r\n");

  // A second load lists the whole table; a load without verbose lists nothing.
  std::string more = write("MORE.DAT", "exe\n");
  testing::internal::CaptureStdout();
  loaded = loadexts(more.c_str(), true, f);
  outflush();
  out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded) << f.text;
  EXPECT_EQ(out,
            "Files using following extensions will be ignored :\r\nARC C COM EXE ZIP \r\n\r\n");

  testing::internal::CaptureStdout();
  // Loading the same file again adds a second EXE, but only the silence is checked here.
  loaded = loadexts(more.c_str(), false, f);
  outflush();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
