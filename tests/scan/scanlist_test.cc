// The scanner's own output: the heading that stands when a filelist cannot
// be opened, and the bytes of paths and names from the disk on a terminal.
#include "scan/scanlist.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
  std::string list = write("LIST.TXT", std::string("hack.zip 1\r\nold\\Trojan.arj 2\r\n\tsub\\x\\hAcK2.Exe 3\r\n"
                                                   "tro") + '\0' + "jan.zip 4\r\nhak.zip 5\r\ntrogan.lzh 6\r\n"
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

}  // namespace
