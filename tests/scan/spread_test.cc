// The walk's scan over worker threads, held to scanlist called on one
// filelist after the other: the same headings, names left out and hits
// (whole remainders, line numbers), and the same end, with 1, 2 and 7
// workers, filelists cut into parts at every place of their lines, reader
// pieces down to a few bytes, names read back from the filelist, and the
// run ended by a hit in the middle of a filelist cut into many parts. And
// the report the workers make ahead, line numbers included, held byte for
// byte to the one reportsink prints on one thread.
#include "scan/spread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "collector.h"
#include "firstwords.h"
#include "lists/exts.h"
#include "lists/patterns.h"
#include "platform/output.h"
#include "platform/textfile.h"
#include "scan/reporthit.h"

namespace {

// What a walk hands its sink, with the walk's own steps: "next" after each
// filelist (where the run makes its break test) and "end CODE TEXT" where
// the run ends.
struct walked {
  collector c;
  bool operator==(const walked& o) const {
    if (c.said != o.c.said || c.hits.size() != o.c.hits.size()) return false;
    for (std::size_t i = 0; i < c.hits.size(); ++i)
      if (c.hits[i].rest != o.c.hits[i].rest || c.hits[i].sounds != o.c.hits[i].sounds)
        return false;
    return true;
  }
};

void ended(walked& w, const fault& f) {
  w.c.said.push_back("end " + std::to_string(f.code) + " " + f.text);
}

// The walk as one thread makes it: scanlist on each filelist in turn.
walked alone(const std::vector<listfile>& files, const scanconf& conf, long failat = -1) {
  walked w;
  w.c.failat = failat;
  for (const listfile& l : files) {
    fault f;
    if (!scanlist(l.path.c_str(), conf, w.c, f)) {
      ended(w, f);
      break;
    }
    w.c.said.push_back("next");
  }
  return w;
}

// The same walk through spreadscan.
walked spread(const std::vector<listfile>& files, const scanconf& conf, int workers,
              std::int64_t chunk, long failat = -1) {
  walked w;
  w.c.failat = failat;
  spreadscan scan(files, -1, conf, workers, chunk);
  for (std::size_t i = 0; i < files.size(); ++i) {
    fault f;
    if (!scan.next(w.c, f)) {
      ended(w, f);
      break;
    }
    w.c.said.push_back("next");
  }
  return w;
}

// A filelist with a line of every shape the scanner tells apart: carriage
// returns before a line feed, alone, inside a name; empty lines; leading
// blanks, tab and DEL; a NUL byte; a directory part; names left out; hits
// by each test; a last line without a line end.
const char edgebytes[] =
    "SCAN87.ZIP 1 first\r\n"
    "\r\n"
    "\n"
    "  two.blanks\r\n"
    " hack.zip leading blank\r\n"
    "\ttrojan.arj tab\r\n"
    "\x7ftrojan.lzh del\r\n"
    "ha\rck.zip a carriage return in the name\r\n"
    "trojan.zip a lone carriage return\r in the rest\r\n"
    "nodot at all\n"
    "hack.exe left out\n"
    "HACK.EXE left out too\n"
    "scan87.zip\n"
    "hack.zip a NUL\0 inside\r\n"
    "x\\trojan.zip directory part\r\n"
    "\r\r\r\n"
    "TROGAN.ZIP the sound of it\r\n"
    "HAK.ZIP close to it\r\n"
    "DSKFX2.ZIP close to nothing\r\n"
    "scan87.arj the last line, without a line end";
const std::string edges(edgebytes, sizeof edgebytes - 1);

// The report as reportsink prints it, with the run's break test at each
// warning: where each warning ends in the report, and, with stopat set, the
// run ended after that warning (from 0), or, for warnings made ahead, after
// the last of those that hold it, as a key pressed meanwhile ends it.
class printer final : public scansink {
 public:
  void heading(std::string_view path) override { r_.heading(path); }
  bool excluded(std::string_view name, const longname* longn, fault& f) override {
    return r_.excluded(name, longn, f);
  }
  bool take(const linehit& h, fault& f) override { return r_.take(h, f) && counted(1, f); }
  void unclosed(std::string_view path) override { r_.unclosed(path); }
  bool made(const madetext& m, fault& f) override {
    if (m.count == 0) return r_.made(m, f);
    r_.made({m.text.substr(0, m.warnat), 0, 0, 0}, f);
    return counted(m.count, f) && r_.made({m.text.substr(m.warnat), 0, 0, 0}, f);
  }

  std::vector<long> ends;
  long stopat = -1;

 private:
  bool counted(long n, fault& f) {
    outflush();
    ends.push_back(static_cast<long>(lseek(1, 0, SEEK_CUR)));
    warnings_ += n;
    if (stopat >= 0 && warnings_ > stopat) return setfault(f, 3, "BREAK");
    return true;
  }
  reportsink r_;
  long warnings_ = 0;
};

// What a walk printed, and how it ended.
struct printed {
  std::string out;
  std::string end;
  std::vector<long> ends;
};

// The walk on one thread, printed, or through spreadscan with the report
// made ahead.
printed print(const std::vector<listfile>& files, const scanconf& conf, int workers = -1,
              std::int64_t chunk = 1, long stopat = -1) {
  printed p;
  printer sink;
  sink.stopat = stopat;
  std::unique_ptr<spreadscan> scan;
  if (workers >= 0) scan = std::make_unique<spreadscan>(files, -1, conf, workers, chunk, true);
  testing::internal::CaptureStdout();
  for (const listfile& l : files) {
    fault f;
    bool go = scan ? scan->next(sink, f) : scanlist(l.path.c_str(), conf, sink, f);
    if (!go) {
      p.end = std::to_string(f.code) + " " + f.text;
      break;
    }
  }
  outflush();
  p.out = testing::internal::GetCapturedStdout();
  p.ends = sink.ends;
  return p;
}

class spreading : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "trellox_spread_" + std::to_string(std::random_device{}());
    clearexts();
    std::string p = write("PATS.DAT", "SCAN87,a hack\r\nHACK,another\r\n;x\r\nTROJAN,a trojan\r\n");
    fault f;
    ASSERT_TRUE(loadpatterns(p.c_str(), 3, false, f)) << f.text;
    readyscan();
    p = write("EXTS.DAT", "EXE\r\n");
    ASSERT_TRUE(loadexts(p.c_str(), false, f)) << f.text;
  }
  void TearDown() override {
    textsizes(0, 0);
    clearexts();
    for (const std::string& p : made) std::remove(p.c_str());
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string p = dir + name;
    std::ofstream(p, std::ios::binary) << bytes;
    made.push_back(p);
    return p;
  }
  listfile list(const std::string& name, const std::string& bytes) {
    return {write(name, bytes), name, static_cast<std::int64_t>(bytes.size())};
  }
  // Every walk of files through spreadscan, with 1, 2 and 7 workers and
  // each chunk size, against the walk alone, at every level.
  void same(const std::vector<listfile>& files, const std::vector<std::int64_t>& chunks) {
    for (int level = 1; level <= 3; ++level) {
      scanconf conf{level, true};
      walked want = alone(files, conf);
      for (int workers : {1, 2, 7})
        for (std::int64_t chunk : chunks) {
          SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(workers) +
                       " workers, chunks of " + std::to_string(chunk));
          walked got = spread(files, conf, workers, chunk);
          EXPECT_TRUE(got == want);
          EXPECT_EQ(got.c.said, want.c.said);
        }
    }
  }
  // The report of files made ahead by 1, 2 and 7 workers, each chunk
  // size, against the report on one thread, at every level, verbose.
  void printsame(const std::vector<listfile>& files, const std::vector<std::int64_t>& chunks) {
    for (int level = 1; level <= 3; ++level) {
      scanconf conf{level, true};
      printed want = print(files, conf);
      for (int workers : {1, 2, 7})
        for (std::int64_t chunk : chunks) {
          SCOPED_TRACE("level " + std::to_string(level) + ", " + std::to_string(workers) +
                       " workers, chunks of " + std::to_string(chunk));
          printed got = print(files, conf, workers, chunk);
          EXPECT_EQ(got.out, want.out);
          EXPECT_EQ(got.end, want.end);
        }
    }
  }
  std::string dir;
  std::vector<std::string> made;
};

std::vector<std::int64_t> upto(std::int64_t n) {
  std::vector<std::int64_t> v;
  for (std::int64_t c = 1; c <= n; ++c) v.push_back(c);
  return v;
}

TEST_F(spreading, partsateveryplacescanasthewhole) {
  // With chunks of 1 to 70 bytes a part begins at every byte of the
  // first lines, a carriage return and its line feed fall on either side
  // of an edge, and a part may hold no line start at all.
  same({list("EDGES.TXT", edges)}, upto(70));
}

TEST_F(spreading, textendswhereonescanendsit) {
  // A Ctrl-Z, and what the reader makes of what follows it, at every
  // place relative to a part's edge.
  using namespace std::string_literals;
  std::string z = "hack.zip 1\r\nhack.arj 2 \x1a more\r\nhack.lzh 3\r\n\x1a\r\n";
  same({list("Z1.TXT", z), list("Z2.TXT", "hack.zip 1\r\n\x1a\x1a\0\r\n \t\n"s),
        list("Z3.TXT", "hack.zip 1\r\nscan87.zip\x1a\r\ntrojan.zip 3\r\n")},
       upto(40));
}

TEST_F(spreading, walkofmanyfilelists) {
  // Filelists whole and cut, an empty one, and one that cannot be opened,
  // where the walk ends after its heading.
  std::vector<listfile> files = {list("A.TXT", edges), list("B.TXT", ""),
                                 list("C.TXT", "hack.zip x\r\n"),
                                 list("D.TXT", edges + "\n" + edges)};
  same(files, {1, 5, 64, 100000});
  files.push_back({dir + "MISSING.TXT", "MISSING.TXT", 100});
  files.push_back(list("E.TXT", edges));
  same(files, {3, 64});
}

TEST_F(spreading, longlinesinreaderpieces) {
  // Reader pieces of 8 bytes make most remainders arrive in pieces, and
  // one remainder is longer than a block of the log.
  textsizes(64, 8);
  std::string longrest(200000, 'r');
  longrest[100] = '\0';
  same({list("LONG.TXT", edges + "\nscan87.zip " + longrest + "\r\nhack.zip after\r\n" +
                             std::string(300, 'w') + ".zip\r\ntrojan.zip end")},
       {13, 1000, 70000});
}

TEST_F(spreading, longfirstwords) {
  // First words that run past pieces of 8 bytes, with backslashes, dots,
  // NUL bytes and extensions left out: their names are read back from the
  // filelist where a worker found them, once the caller has them.
  textsizes(64, 8);
  std::mt19937 r(17);
  std::vector<listfile> files;
  for (int n = 0; n < 3; ++n) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += firstword(r) + (i % 3 ? " rest\r\n" : "\r\n");
    files.push_back(list("W" + std::to_string(n) + ".TXT", text));
  }
  same(files, {97, 5000});
  EXPECT_GT(spread(files, {3, true}, 2, 97).c.longnames, 20);
}

TEST_F(spreading, filelistsofonepartclosedwheretheirnamesareread) {
  // Filelists of one part each, some with names too long to be held: those
  // stay open until the names are read back on the caller's thread, the
  // others are closed by their workers as soon as they are scanned.
  textsizes(64, 8);
  std::mt19937 r(43);
  std::vector<listfile> shortnames, mixed;
  for (int n = 0; n < 16; ++n) {
    std::string text;
    for (int i = 0; i < 12; ++i)
      text += (n % 4 == 0 ? firstword(r) : std::string(i % 2 ? "hak.zip" : "sk.exe")) + " rest\r\n";
    listfile l = list("L" + std::to_string(n) + ".TXT", text);
    mixed.push_back(l);
    if (n % 4 != 0) shortnames.push_back(l);
  }
  EXPECT_EQ(spread(shortnames, {3, true}, 2, 1 << 20).c.longnames, 0);
  EXPECT_GT(spread(mixed, {3, true}, 2, 1 << 20).c.longnames, 0);
  same(mixed, {1 << 20});
  printsame(mixed, {1 << 20});
}

TEST_F(spreading, randomfilelists) {
  // Lines made of names that hit and names that do not, blanks, tabs,
  // carriage returns, NUL bytes and now and then a Ctrl-Z.
  std::mt19937 rng(15);
  const char* words[] = {"scan87.zip", "HACK.ARJ", "trojan.lzh", "hak.zip",  "trogan.zip",
                         "plain.txt",  "nodot",    "a\\b.zip",   "hack.exe", "x.y"};
  const char* bits[] = {" ", "\t", "\r", "\0", "text", "\r\n", "\n", "\x1a", "  ", "."};
  std::vector<listfile> files;
  for (int n = 0; n < 6; ++n) {
    std::string text;
    int lines = static_cast<int>(rng() % 400);
    for (int i = 0; i < lines; ++i) {
      if (rng() % 3 != 0) text += words[rng() % 10];
      int k = static_cast<int>(rng() % 6);
      for (int j = 0; j < k; ++j) {
        const char* b = bits[rng() % 10];
        // The Ctrl-Z is rare: most filelists keep their text to the end.
        if (b[0] == '\x1a' && rng() % 8 != 0) continue;
        text.append(b, b[0] ? std::char_traits<char>::length(b) : 1);
      }
      text += rng() % 4 == 0 ? "\n" : "\r\n";
    }
    files.push_back(list("R" + std::to_string(n) + ".TXT", text));
  }
  same(files, {1, 13, 256, 4096});
}

TEST_F(spreading, runendsatthesamehit) {
  // The sink ends the run at its first, a middle and its last hit of a
  // filelist cut into many parts: the walk ends there, nothing after it is
  // handed over, and the workers still at work stop.
  std::string big;
  for (int i = 0; i < 200; ++i) big += edges + "\r\n";
  std::vector<listfile> files = {list("BIG.TXT", big), list("AFTER.TXT", edges)};
  scanconf conf{3, true};
  long hits = static_cast<long>(alone(files, conf).c.hits.size());
  for (long failat : {0L, 1L, hits / 3, hits / 2 + 1, hits - 1}) {
    walked want = alone(files, conf, failat);
    for (int workers : {1, 7})
      for (std::int64_t chunk : {16, 300, 5000}) {
        SCOPED_TRACE(std::to_string(failat) + ", " + std::to_string(workers) + " workers, " +
                     std::to_string(chunk));
        walked got = spread(files, conf, workers, chunk, failat);
        EXPECT_TRUE(got == want);
        EXPECT_EQ(got.c.said.back(), "end 3 BREAK");
      }
  }
}

// Lines that make a part hold no line start, or nothing but a piece of one
// long line, and hits on either side of them.
std::string longlines() {
  std::string text = "scan87.zip first\r\n";
  text += "hack.zip " + std::string(300, 'r') + "\r\n";
  text += std::string(500, 'x') + ".zip a long name\r\n";
  text += "trojan.zip after them\r\n\r\n";
  text += "hack.arj " + std::string(180, ' ') + "blanks\n";
  return text + "scan87.lzh the last";
}

TEST_F(spreading, reportmadeaheadisthereport) {
  // Parts at every place of the lines, parts inside one long line and parts
  // with no line feed, filelists whole and cut, one that cannot be opened:
  // the same bytes, line numbers included, and the same end.
  printsame({list("EDGES.TXT", edges), list("LONG.TXT", longlines())}, upto(70));
  std::vector<listfile> files = {list("A.TXT", edges), list("B.TXT", ""),
                                 list("C.TXT", longlines() + edges)};
  files.push_back({dir + "MISSING.TXT", "MISSING.TXT", 100});
  files.push_back(list("E.TXT", edges));
  printsame(files, {3, 64, 100000});
  // An output buffer smaller than most texts made ahead, which then go
  // out across its edges.
  outsizes(256);
  printsame(files, {3, 64, 100000});
  outsizes(0);
}

TEST_F(spreading, reportmadeaheadbesidewarningsofthereport) {
  // Reader pieces of 8 bytes: remainders that come in pieces and names too
  // long to be held, whose warnings the report's thread makes itself
  // between those made ahead.
  textsizes(64, 8);
  std::mt19937 r(29);
  std::string text = edges + "\n" + longlines() + "\n";
  for (int i = 0; i < 60; ++i) text += firstword(r) + (i % 3 ? " rest\r\n" : "\r\n");
  printsame({list("W.TXT", text)}, {7, 97, 5000});
}

TEST_F(spreading, reportofpatternlinesnotkept) {
  // A pattern line too long to be kept, read back at every warning, and
  // one changed since the table was loaded, which ends the run at its
  // first warning, in the middle of a filelist of many parts (code 11).
  // The patterns file is read in pieces, so that none of it stays held.
  textsizes(64, 64);
  std::string pats = "SCAN87,a hack\r\nHACK," + std::string(400, 'd') + "\r\nTROJAN,a trojan\r\n";
  std::string p = write("LONGPATS.DAT", pats);
  fault f;
  ASSERT_TRUE(loadpatterns(p.c_str(), 3, false, f)) << f.text;
  readyscan();
  std::string big;
  for (int i = 0; i < 20; ++i) big += edges + "\r\n";
  std::vector<listfile> files = {list("BIG.TXT", big), list("AFTER.TXT", edges)};
  printsame(files, {16, 300, 5000});
  pats.replace(pats.find("TROJAN"), 6, "TROJAM");
  write("LONGPATS.DAT", pats);
  forgetlines();
  printed gone = print(files, {3, false});
  EXPECT_EQ(gone.end, "11 Can't read TROJAN.ARJ");
  printsame(files, {16, 300, 5000});
}

TEST_F(spreading, reportendsatawarningwhenthesinkendsit) {
  // The run ended at a warning of a filelist cut into many parts, its
  // warnings made ahead: the report stops at the end of that warning or of
  // one after it, never inside one, and goes no further.
  std::string big;
  for (int i = 0; i < 200; ++i) big += edges + "\r\n";
  std::vector<listfile> files = {list("BIG.TXT", big), list("AFTER.TXT", edges)};
  scanconf conf{3, true};
  printed full = print(files, conf);
  long hits = static_cast<long>(full.ends.size());
  // With the usual output buffer, and with one smaller than most texts
  // made ahead, which then go out across its edges.
  for (std::size_t buffer : {0, 256})
    for (long stopat : {0L, 1L, hits / 3, hits - 1}) {
      outsizes(buffer);
      printed want = print(files, conf, -1, 1, stopat);
      for (int workers : {1, 7})
        for (std::int64_t chunk : {16, 300, 5000}) {
          SCOPED_TRACE("buffer " + std::to_string(buffer) + ", " + std::to_string(stopat) + ", " +
                       std::to_string(workers) + " workers, " + std::to_string(chunk));
          printed got = print(files, conf, workers, chunk, stopat);
          EXPECT_EQ(got.end, "3 BREAK");
          EXPECT_GE(got.out.size(), want.out.size());
          EXPECT_EQ(full.out.compare(0, got.out.size(), got.out), 0);
          EXPECT_NE(
              std::find(full.ends.begin(), full.ends.end(), static_cast<long>(got.out.size())),
              full.ends.end());
        }
      outsizes(0);
    }
}

TEST_F(spreading, reportlinenumberspastamillion) {
  // Warnings on either side of line 1 000 000, where a line number takes
  // seven columns instead of six, in parts made before the lines ahead of
  // them are known and in parts whose lines ahead are known at once.
  std::string text(999990, '\n');
  for (int i = 0; i < 20; ++i) text += i % 2 ? "hack.zip x\r\n" : "\r\nscan87.zip\r\n";
  printsame({list("MILLION.TXT", text), list("AFTER.TXT", edges)}, {4096, 100000, 1 << 20});
}

TEST_F(spreading, noworkersisscanlist) {
  std::vector<listfile> files = {list("A.TXT", edges), {dir + "MISSING.TXT", "MISSING.TXT", 1}};
  scanconf conf{3, true};
  EXPECT_TRUE(spread(files, conf, 0, 1) == alone(files, conf));
}

}  // namespace
