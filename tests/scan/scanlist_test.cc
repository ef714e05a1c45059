// The scanner's own output: the heading that stands when a filelist cannot
// be opened, the bytes of paths and names from the disk on a terminal, and
// lines far longer than a piece of the reader.
#include "scan/scanlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lists/exts.h"
#include "lists/patterns.h"
#include "platform/output.h"
#include "scan/engine.h"

namespace {

class scanlisttest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    dir = testing::TempDir() + "trellox_scanlist_" + std::to_string(std::random_device{}());
    patcount = 0;
    outinit(false);
    outflush();
  }
  void TearDown() override {
    extcount = 0;
    closetext(patfp);
    patfp = nullptr;
    outinit(false);
    for (const std::string& p : made) std::remove(p.c_str());
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir + name;
    std::ofstream(p, std::ios::binary) << text;
    made.push_back(p);
    return p;
  }
  std::string scan(const std::string& path, const scanconf& conf, bool& ok, fault& f) {
    testing::internal::CaptureStdout();
    ok = scanlist(path.c_str(), conf, f);
    outflush();
    return testing::internal::GetCapturedStdout();
  }
  std::string dir;
  std::vector<std::string> made;
};

TEST_F(scanlisttest, headingstandswhenopenfails) {
  std::string path = dir + "NOPE.TXT";
  bool ok = true;
  fault f;
  std::string out = scan(path, {1, false, false}, ok, f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + path);
  EXPECT_EQ(out, "\r\n\r\nFILELIST : " + path + "\r\n\r\n");
}

TEST_F(scanlisttest, pathandnamereachaterminalvisibly) {
  std::string path = write("L\x1bST.TXT", "X\x1b\x9b.EXE 1\nOK\x1b.ZIP 2\n");
  std::string shown = dir + "L^[ST.TXT";
  std::memcpy(exttab[0], "EXE", 3);
  extcount = 1;
  const struct {
    bool device;
    std::string expected;
  } rows[] = {
      {false, "\r\n\r\nFILELIST : " + path + "\r\n\r\nNot scanned (extension) : X\x1b\x9b.EXE\r\n"},
      {true, "\r\n\r\nFILELIST : " + shown + "\r\n\r\nNot scanned (extension) : X^[\\x9B.EXE\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.device ? "terminal" : "redirected");
    outinit(r.device);
    bool ok = false;
    fault f;
    std::string out = scan(path, {1, true, r.device}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(out, r.expected);
  }
}

// Without extensions the name is uppercased by the walk over the word, with
// them after the look-up: both must warn about the same names, shown the
// same, whatever the case, the directory part or bytes after a NUL byte.
TEST_F(scanlisttest, warningsthesamewithandwithoutextensions) {
  std::string pats = write("PATS.DAT", "HACK,a hack\r\nTROJAN,a trojan\r\n");
  std::string list =
      write("LIST.TXT", std::string("hack.zip 1\r\nold\\Trojan.arj 2\r\n\tsub\\x\\hAcK2.Exe 3\r\n"
                                    "tro") +
                            '\0' +
                            "jan.zip 4\r\nhak.zip 5\r\ntrogan.lzh 6\r\n"
                            "dir.x\\hack 7\r\nnodot 8\r\n");
  fault f;
  ASSERT_TRUE(loadpatterns(pats.c_str(), 3, false, f));
  buildengine(pattab, patcount);
  std::memcpy(exttab[0], "ARC", 3);
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    bool ok = false;
    extcount = 0;
    std::string without = scan(list, {level, true, false}, ok, f);
    EXPECT_TRUE(ok);
    extcount = 1;
    std::string with = scan(list, {level, true, false}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(without, with);
    EXPECT_NE(without.find("HACK.ZIP"), std::string::npos);
    EXPECT_EQ(without.find("hack.zip"), std::string::npos);
  }
  buildengine(pattab, 0);
}

// A pattern's line is kept after its first warning; a table loaded again,
// the same pattern at the same place of a file with other text, shows its
// own line.
TEST_F(scanlisttest, atableloadedagainshowsitsownlines) {
  std::string list = write("LIST.TXT", "hack.zip 1\r\n");
  for (const char* detail : {"the first text", "the second text"}) {
    SCOPED_TRACE(detail);
    std::string pats = write("PATS.DAT", std::string("HACK,") + detail + "\r\n");
    closetext(patfp);
    patfp = nullptr;
    fault f;
    ASSERT_TRUE(loadpatterns(pats.c_str(), 1, false, f));
    buildengine(pattab, patcount);
    bool ok = false;
    std::string out = scan(list, {1, false, false}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_NE(out.find(std::string("HACK,") + detail + "\r\n"), std::string::npos) << out;
  }
  buildengine(pattab, 0);
}

// A test 1 warning on SCAN87 for name at line with the remainder rest, as
// a redirected report holds it.
std::string warning(const std::string& name, long line, const std::string& rest) {
  char first[80];
  std::snprintf(first, sizeof first, "   1 %-12s - SCAN87       (line %6ld) :\r\n", name.c_str(),
                line);
  return first + rest + "SCAN87,a hack\r\n\r\n";
}

TEST_F(scanlisttest, longlinesscanasshortones) {
  // Lines that run on past a piece of the reader: the remainder is printed
  // whole, the first word ends where it ends, a directory part longer than
  // a piece still parts the name off, and the line after is numbered right.
  std::string pats = write("PATS.DAT", "SCAN87,a hack\r\n");
  fault f;
  ASSERT_TRUE(loadpatterns(pats.c_str(), 3, false, f));
  buildengine(pattab, patcount);
  std::memcpy(exttab[0], "ARC", 3);
  extcount = 1;
  const std::string big((3 << 20) + 7, 'r');
  const std::string nuls(2 << 20, '\0');
  const std::string dirs(2 << 20, 'd');
  const struct {
    const char* name;
    std::string list;
    std::string body;
  } rows[] = {
      {"remainder across pieces", "scan87.zip " + big + "\r\nSCAN87.ARJ 2\r\n",
       warning("SCAN87.ZIP", 1, big + "\r\n") + warning("SCAN87.ARJ", 2, "2\r\n")},
      {"first word past a NUL", "scan87.zip" + nuls + "x y\r\nscan87.arj 2\r\n",
       warning("SCAN87.ZIP", 1, "y\r\n") + warning("SCAN87.ARJ", 2, "2\r\n")},
      {"directory longer than a piece", "\t" + dirs + "\\scan87.zip rest\r\n",
       warning("SCAN87.ZIP", 1, "rest\r\n")},
      {"extension passed over", "scan87.ARC " + big + "\r\nscan87.zip 2\r\n",
       "Not scanned (extension) : scan87.ARC\r\n" + warning("SCAN87.ZIP", 2, "2\r\n")},
      {"no name", big + "\r\nscan87.zip 2\r\n", warning("SCAN87.ZIP", 2, "2\r\n")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string path = write("LIST.TXT", r.list);
    bool ok = false;
    std::string out = scan(path, {3, true, false}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(out == "\r\n\r\nFILELIST : " + path + "\r\n\r\n" + r.body) << out.substr(0, 400);
  }
  buildengine(pattab, 0);
}

}  // namespace
