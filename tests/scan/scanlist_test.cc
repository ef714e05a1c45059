// What the scanner hands its sink: the heading that stands when a filelist
// cannot be opened, names left out for their extension as the filelist
// writes them, the same hits with and without an extension table, lines
// far longer than a piece of the reader, and first words far longer than
// a piece, whose names are decided and printed as they are read back.
#include "scan/scanlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "collector.h"
#include "firstwords.h"
#include "lists/exts.h"
#include "lists/patterns.h"
#include "match/soundex.h"
#include "platform/output.h"
#include "platform/textfile.h"
#include "scan/decide.h"
#include "scan/reporthit.h"

namespace {

using events = std::vector<std::string>;

class scanlisttest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "trellox_scanlist_" + std::to_string(std::random_device{}());
    clearexts();
  }
  void TearDown() override {
    clearexts();
    for (const std::string& p : made) std::remove(p.c_str());
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir + name;
    std::ofstream(p, std::ios::binary) << text;
    made.push_back(p);
    return p;
  }
  // Loads the patterns file of these bytes and readies the scan.
  void patterns(const std::string& bytes) {
    std::string p = write("PATS.DAT", bytes);
    fault f;
    ASSERT_TRUE(loadpatterns(p.c_str(), 3, false, f)) << f.text;
    readyscan();
  }
  void exts(const std::string& bytes) {
    std::string p = write("EXTS.DAT", bytes);
    fault f;
    ASSERT_TRUE(loadexts(p.c_str(), false, f)) << f.text;
  }
  std::string dir;
  std::vector<std::string> made;
};

TEST_F(scanlisttest, headingstandswhenopenfails) {
  patterns("SCAN87,x\r\n");
  std::string path = dir + "NOPE.TXT";
  collector c;
  fault f;
  EXPECT_FALSE(scanlist(path.c_str(), {1, false}, c, f));
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + path);
  EXPECT_EQ(c.said, events{"heading " + path});
}

TEST_F(scanlisttest, excludednamesaswritten) {
  patterns("SCAN87,x\r\n");
  exts("EXE\r\n");
  std::string path = write("L\x1bST.TXT", "X\x1b\x9b.EXE 1\nscan87.exe 2\nscan87.EXE 3\n");
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    collector c;
    fault f;
    EXPECT_TRUE(scanlist(path.c_str(), {1, verbose}, c, f));
    EXPECT_EQ(f.code, 0);
    // A lowercase extension is not found in the table; the name is then
    // scanned in uppercase.
    if (verbose) {
      EXPECT_EQ(c.said, (events{"heading " + path, "excluded X\x1b\x9b.EXE", "hit 1 0 SCAN87.EXE 2",
                                "excluded scan87.EXE"}));
    } else {
      EXPECT_EQ(c.said, (events{"heading " + path, "hit 1 0 SCAN87.EXE 2"}));
    }
  }
}

// A hit says whether its name takes the Soundex test: only a first word of
// letters and dots does, its directory part included.
TEST_F(scanlisttest, hitssaywhetherthenamesounds) {
  patterns("D,x\r\n");
  std::string list = write("LIST.TXT", std::string("DISKFIX.ZIP 1\nUTILS\\DISK.ARJ 2\n"
                                                   "dsk2.zip 3\n disk.zip 4\nD-X.Z 5\nDA.Z") +
                                           '\0' + "B 6\n\x7f" + "D.Z 7\n");
  collector c;
  fault f;
  EXPECT_TRUE(scanlist(list.c_str(), {1, false}, c, f));
  std::vector<bool> sounds;
  for (const heldhit& h : c.hits) sounds.push_back(h.sounds);
  EXPECT_EQ(sounds, (std::vector<bool>{true, false, false, true, false, false, true}));
}

// Without extensions the name is uppercased by the walk over the word, with
// them after the look-up: both must hit the same names the same way,
// whatever the case, the directory part or bytes after a NUL byte.
TEST_F(scanlisttest, hitsthesamewithandwithoutextensions) {
  patterns("HACK,a hack\r\nTROJAN,a trojan\r\n");
  std::string list =
      write("LIST.TXT", std::string("hack.zip 1\r\nold\\Trojan.arj 2\r\n\tsub\\x\\hAcK2.Exe 3\r\n"
                                    "tro") +
                            '\0' +
                            "jan.zip 4\r\nhak.zip 5\r\ntrogan.lzh 6\r\n"
                            "dir.x\\hack 7\r\nnodot 8\r\n");
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    clearexts();
    collector without, with;
    fault f;
    EXPECT_TRUE(scanlist(list.c_str(), {level, true}, without, f));
    exts("ARC\r\n");
    EXPECT_TRUE(scanlist(list.c_str(), {level, true}, with, f));
    EXPECT_EQ(without.said, with.said);
    ASSERT_FALSE(without.hits.empty());
    EXPECT_EQ(without.hits[0].name, "HACK.ZIP");
    EXPECT_EQ(without.hits[0].rest, "1\n");
  }
}

TEST_F(scanlisttest, longlinesscanasshortones) {
  // Lines that run on past a piece of the reader: the remainder comes
  // whole, the first word ends where it ends, a directory part longer than
  // a piece still parts the name off, and the line after is numbered right.
  patterns("SCAN87,a hack\r\n");
  exts("ARC\r\n");
  const std::string big((3 << 20) + 7, 'r');
  const std::string nuls(2 << 20, '\0');
  const std::string dirs(2 << 20, 'd');
  struct hitrow {
    const char* name;
    std::int64_t lineno;
    std::string rest;
  };
  const struct {
    const char* name;
    std::string list;
    std::vector<hitrow> hits;
    int excluded;
  } rows[] = {
      {"remainder across pieces",
       "scan87.zip " + big + "\r\nSCAN87.ARJ 2\r\n",
       {{"SCAN87.ZIP", 1, big + "\n"}, {"SCAN87.ARJ", 2, "2\n"}},
       0},
      {"first word past a NUL",
       "scan87.zip" + nuls + "x y\r\nscan87.arj 2\r\n",
       {{"SCAN87.ZIP", 1, "y\n"}, {"SCAN87.ARJ", 2, "2\n"}},
       0},
      {"directory longer than a piece",
       "\t" + dirs + "\\scan87.zip rest\r\n",
       {{"SCAN87.ZIP", 1, "rest\n"}},
       0},
      {"extension passed over",
       "scan87.ARC " + big + "\r\nscan87.zip 2\r\n",
       {{"SCAN87.ZIP", 2, "2\n"}},
       1},
      {"no name", big + "\r\nscan87.zip 2\r\n", {{"SCAN87.ZIP", 2, "2\n"}}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string path = write("LIST.TXT", r.list);
    collector c;
    fault f;
    EXPECT_TRUE(scanlist(path.c_str(), {3, true}, c, f));
    ASSERT_EQ(c.hits.size(), r.hits.size());
    for (std::size_t i = 0; i < r.hits.size(); ++i) {
      EXPECT_EQ(c.hits[i].name, r.hits[i].name);
      EXPECT_EQ(c.hits[i].lineno, r.hits[i].lineno);
      EXPECT_EQ(c.hits[i].test, 1);
      EXPECT_TRUE(c.hits[i].rest == r.hits[i].rest) << c.hits[i].rest.substr(0, 100);
    }
    EXPECT_EQ(c.said.size(), 1 + r.hits.size() + r.excluded);
  }
}

TEST_F(scanlisttest, tinyreadersizesgivethesamehits) {
  // The reader's buffer and its pieces of every size from 1 to 70 bytes:
  // names, remainders and line numbers are those of the usual sizes,
  // whatever of a line falls on the edge of a read or a piece.
  patterns("SCAN87,a hack\r\nDISKFIX,a trojan\r\n");
  exts("ARC\r\n");
  std::string list = "scan87.zip short\r\n\tutils\\diskfix.arj " + std::string(90, 'r') + "\r\n" +
                     std::string(80, 'n') + "\r\nscan87.ARC left out\r\n" + "scan87" +
                     std::string(3, '\0') + "x.zip after a NUL\r\n" + std::string(70, 'd') +
                     "\\scan87.zip\r\n\r\ndiskfix.zip" + std::string(75, ' ') + "spaces\r\n" +
                     "scan87.zip no line end";
  std::string path = write("LIST.TXT", list);
  collector usual;
  fault f;
  ASSERT_TRUE(scanlist(path.c_str(), {3, true}, usual, f));
  ASSERT_EQ(usual.hits.size(), 5u);
  EXPECT_EQ(usual.hits[1].rest, std::string(90, 'r') + "\n");
  for (std::size_t size = 1; size <= 70; size++) {
    SCOPED_TRACE(size);
    const std::size_t shapes[][2] = {{size, size}, {0, size}, {size, 0}};
    for (const auto& sizes : shapes) {
      textsizes(sizes[0], sizes[1]);
      collector c;
      EXPECT_TRUE(scanlist(path.c_str(), {3, true}, c, f));
      textsizes(0, 0);
      EXPECT_EQ(c.said, usual.said);
      ASSERT_EQ(c.hits.size(), usual.hits.size());
      for (std::size_t i = 0; i < c.hits.size(); i++) EXPECT_EQ(c.hits[i].rest, usual.hits[i].rest);
    }
  }
}

TEST_F(scanlisttest, longfirstwordsreportasshortones) {
  // Random filelists of first words up to a few kilobytes, at every level,
  // verbose, with tables of plain names, wildcards and classes and with
  // extensions left out. At the usual sizes every name lies in the
  // reader's piece and is decided whole; with pieces of a few bytes most
  // run past it and are decided as they are read back. The whole report
  // is the same byte for byte, and every hit is the one decide gives for
  // the whole name.
  const std::string tables[] = {
      "SCAN87,a hack\r\nDISKFIX,a trojan\r\nHACK,x\r\nFIXER,y\r\nPHREAK,z\r\n",
      "S?AN*,one\r\n*IX,two\r\n[HT]A[!X]K,three\r\nPH*K,four\r\nDSKF[!A-C],five\r\n",
      "[A-Z]A,one\r\n?R?J,two\r\n*A*B,three\r\nA*,four\r\nTROJAN,five\r\nZIP,six\r\n",
  };
  exts("EXE\r\nAR\r\nZ\r\n");
  std::mt19937 r(16);
  long longnames = 0;
  long bytest[4] = {};
  for (const std::string& table : tables) {
    patterns(table);
    std::vector<std::string> lists;
    for (int n = 0; n < 4; ++n) {
      std::string text;
      for (int i = 0; i < 150; ++i) {
        text += firstword(r);
        const char* ends[] = {" 1 a remainder\r\n", "\r\n", "\n", "\tand more\n", " "};
        text += ends[r() % 5];
      }
      lists.push_back(write("L" + std::to_string(n) + ".TXT", text));
    }
    for (int level = 0; level <= 3; ++level) {
      SCOPED_TRACE("level " + std::to_string(level) + ", table " + table.substr(0, 8));
      scanconf conf{level, true};
      auto report = [&](std::size_t buffer, std::size_t piece) {
        textsizes(buffer, piece);
        testing::internal::CaptureStdout();
        reportsink sink;
        for (const std::string& l : lists) {
          fault f;
          EXPECT_TRUE(scanlist(l.c_str(), conf, sink, f)) << f.text;
        }
        outflush();
        textsizes(0, 0);
        return testing::internal::GetCapturedStdout();
      };
      std::string usual = report(0, 0);
      for (auto sizes : {std::pair<std::size_t, std::size_t>{1, 1}, {5, 3}, {64, 7}, {300, 40}}) {
        SCOPED_TRACE(std::to_string(sizes.first) + "/" + std::to_string(sizes.second));
        EXPECT_TRUE(report(sizes.first, sizes.second) == usual);
      }
      auto collect = [&](collector& c) {
        for (const std::string& l : lists) {
          fault f;
          scanlist(l.c_str(), conf, c, f);
        }
      };
      collector pieces;
      textsizes(64, 7);
      collect(pieces);
      textsizes(0, 0);
      longnames += pieces.longnames;
      collector c;
      collect(c);
      for (const heldhit& h : c.hits) {
        char code[8];
        std::size_t k = soundexcode(h.name.data(), h.name.size(), code);
        code[k] = '.';
        code[k + 1] = '\0';
        hit want = decide(pattab, patcount, h.name.c_str(), h.sounds ? code : nullptr, level);
        EXPECT_EQ(want.index, h.index) << h.name;
        EXPECT_EQ(want.test, h.test) << h.name;
        ++bytest[h.test];
      }
    }
  }
  // The names read back are many, and every test hits: the way through the
  // file is the one tested.
  EXPECT_GT(longnames, 1000);
  EXPECT_GT(bytest[1], 500);
  EXPECT_GT(bytest[2], 10);
  EXPECT_GT(bytest[3], 10);
}

}  // namespace
