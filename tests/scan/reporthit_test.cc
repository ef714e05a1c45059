// The hit report as printed: the first line's columns, line numbers past
// six digits, the pattern text, the record's own line read back, bytes from
// files on a terminal, a remainder that comes in pieces or held whole, a
// table loaded again, a line that cannot be read back; and the report as
// the scanner's sink.
#include "scan/reporthit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "platform/output.h"
#include "printed.h"
#include "scan/scanlist.h"
#include "scan/sink.h"

namespace {

using namespace std::string_literals;

// The patterns file that warnings read back; record i is line i.
const std::string patterns =
    "DISKFIX,Trojan horse: erases the FAT\r\n"
    "ESC\x1b,x\r\n"
    "*BOMB,a star first\r\n"
    "NUK*EM,a star inside\r\n"
    "X,one letter\r\n"
    "LAST,no line end";

// A remainder's tail made of the given pieces. As the reader's buffer
// may, it writes over scribble (when given) once its first piece is read.
class piecetail final : public linetail {
 public:
  explicit piecetail(std::vector<std::string> pieces, std::string* scribble = nullptr)
      : pieces_(std::move(pieces)), scribble_(scribble) {}
  bool next(const char*& data, std::size_t& len) override {
    if (scribble_) std::fill(scribble_->begin(), scribble_->end(), '#');
    if (at_ == pieces_.size()) return false;
    data = pieces_[at_].data();
    len = pieces_[at_].size();
    ++at_;
    return true;
  }

 private:
  std::vector<std::string> pieces_;
  std::string* scribble_;
  std::size_t at_ = 0;
};

class reporthittest : public testing::Test {
 protected:
  void SetUp() override {
    // No key can be pending: the break test always passes.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    path = testing::TempDir() + "trellox_reporthit_" + std::to_string(std::random_device{}());
    load(patterns);
    outinit(false);
  }
  void TearDown() override {
    outinit(false);
    std::remove(path.c_str());
  }
  // Writes the patterns file, loads it and readies the scan.
  void load(const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fault f;
    ASSERT_TRUE(loadpatterns(path.c_str(), 3, false, f)) << f.text;
    readyscan();
  }
  // Reports h; returns what it printed.
  std::string report(const linehit& h, bool& ok, fault& f) {
    return printed([&] { ok = reporthit(h, f); });
  }
  std::string path;
};

TEST_F(reporthittest, printsthewarning) {
  const std::string diskfix = "DISKFIX,Trojan horse: erases the FAT\r\n\r\n";
  const struct {
    int index;
    const char* name;
    std::int64_t lineno;
    int test;
    const char* rest;
    std::string expected;
  } rows[] = {
      {0, "DISKFIX.ZIP", 2, 1, "  234 03-12-94 Disk repair utility\n",
       "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\n"
       "  234 03-12-94 Disk repair utility\r\n" +
           diskfix},
      {0, "DISCFIXER.ZIP", 6, 3, " 700 03-15-94 Yet another fixer\n",
       "   3 DISCFIXER.ZIP - DISKFIX      (line      6) :\r\n"
       " 700 03-15-94 Yet another fixer\r\n" +
           diskfix},
      // Line numbers take more columns when they need them and never wrap.
      {0, "A.ZIP", 1234567, 2, "",
       "   2 A.ZIP        - DISKFIX      (line 1234567) :\r\n" + diskfix},
      {0, "A.ZIP", 5000000000LL, 1, "",
       "   1 A.ZIP        - DISKFIX      (line 5000000000) :\r\n" + diskfix},
      {0, "A.ZIP", 999999, 1, "", "   1 A.ZIP        - DISKFIX      (line 999999) :\r\n" + diskfix},
      {0, "A.ZIP", INT64_MAX, 1, "",
       "   1 A.ZIP        - DISKFIX      (line 9223372036854775807) :\r\n" + diskfix},
      // A name of exactly twelve characters fills its field.
      {0, "DISKFIXA.ZIP", 7, 1, "",
       "   1 DISKFIXA.ZIP - DISKFIX      (line      7) :\r\n" + diskfix},
      // A remainder without a line end: the pattern line follows on the same line.
      {0, "A.ZIP", 9, 1, "no end",
       "   1 A.ZIP        - DISKFIX      (line      9) :\r\nno end" + diskfix},
      // The pattern text stops at the first star after its first character.
      {2, "ABOMB.ZIP", 1, 1, "",
       "   1 ABOMB.ZIP    - *BOMB        (line      1) :\r\n*BOMB,a star first\r\n\r\n"},
      {3, "NUKFOOEM.ZIP", 1, 1, "",
       "   1 NUKFOOEM.ZIP - NUK          (line      1) :\r\nNUK*EM,a star inside\r\n\r\n"},
      {4, "X.ZIP", 1, 1, "",
       "   1 X.ZIP        - X            (line      1) :\r\nX,one letter\r\n\r\n"},
      // The last line of the file has no line end, so no empty line follows it.
      {5, "LAST.ZIP", 3, 1, "x\n",
       "   1 LAST.ZIP     - LAST         (line      3) :\r\nx\r\nLAST,no line end\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.index << " " << r.name << " " << r.lineno);
    bool ok = false;
    fault f;
    std::string out = report({r.index, r.test, r.lineno, r.name, r.rest, nullptr}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(out, r.expected);
  }
}

TEST_F(reporthittest, numbersasprintfwritesthem) {
  // The test number in its 4 columns and the line number in its 6, at
  // every power of ten and next to it, up to the limits of their types.
  std::vector<std::int64_t> values = {0, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1};
  for (std::int64_t p = 1; p <= INT64_MAX / 10; p *= 10) {
    for (std::int64_t v : {10 * p - 1, 10 * p, 10 * p + 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (std::int64_t v : values) {
    SCOPED_TRACE(v);
    int test = v > INT32_MAX || v < INT32_MIN ? 1 : static_cast<int>(v);
    char want[160];
    std::snprintf(want, sizeof want, "%4d %-12s - %-12s (line %6lld) :\r\n", test, "A.ZIP",
                  "DISKFIX", static_cast<long long>(v));
    bool ok = false;
    fault f;
    std::string out = report({0, test, v, "A.ZIP", "", nullptr}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), want);
  }
}

TEST_F(reporthittest, terminalseesfilebytesvisibly) {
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
    EXPECT_EQ(report({1, 1, 1, "EVIL\x1b.ZIP", rest, nullptr}, ok, f), r.expected);
    EXPECT_TRUE(ok);
  }
}

TEST_F(reporthittest, remainderinpiecesorheld) {
  // A remainder that goes on in a tail is printed as it comes; the same
  // hit held, its tail read into it, prints the same bytes.
  const std::vector<std::string> pieces = {"de\x1b", "", "f\ng"};
  const std::string start = "   2 SCAN.ZIP     - DISKFIX      (line     12) :\r\n"s + "abc";
  const struct {
    bool device;
    std::string expected;
  } rows[] = {
      {false, start + "de\x1b"
                      "f\r\ng"
                      "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
      {true, start + "de^["
                     "f\r\ng"
                     "DISKFIX,Trojan horse: erases the FAT\r\n\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.device ? "terminal" : "redirected");
    outinit(r.device);
    bool ok = false;
    fault f;
    piecetail tail(pieces);
    linehit h{0, 2, 12, "SCAN.ZIP", "abc", &tail};
    EXPECT_EQ(report(h, ok, f), r.expected);
    EXPECT_TRUE(ok);

    piecetail again(pieces);
    h.tail = &again;
    heldhit held = hold(h);
    EXPECT_EQ(held.rest,
              "abcde\x1b"
              "f\ng");
    EXPECT_EQ(report(held.view(), ok, f), r.expected);
    EXPECT_TRUE(ok);
  }
}

// "L" and the number: the pattern of line i in a patterns file made up.
std::string tagof(std::size_t i) { return "L" + std::to_string(i); }

TEST_F(reporthittest, shortlineskeptlonglinesreadbackeverytime) {
  // Lines of up to 256 bytes, line feed included, are kept after their
  // first warning; longer ones are read back at every warning. Either way
  // every warning shows its line whole, whatever was read in between.
  const std::size_t lens[] = {255, 256, 257, 5000, 256};
  std::string file;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(lens); i++) {
    std::string line = tagof(i) + ",";
    line.resize(lens[i] - 1, 'x');
    lines.push_back(line);
    // The last line has no line end.
    file += i + 1 < std::size(lens) ? line + "\r\n" : line + "x";
  }
  lines.back() += 'x';
  load(file);
  for (int round = 0; round < 2; round++) {
    for (std::size_t i = 0; i < lines.size(); i++) {
      SCOPED_TRACE(testing::Message() << "round " << round << " line " << i);
      std::string tag = tagof(i);
      std::string name = tag + ".ZIP";
      bool ok = false;
      fault f;
      std::string out = report({static_cast<int>(i), 1, 1, name, "r\n", nullptr}, ok, f);
      EXPECT_TRUE(ok);
      std::string end = i + 1 < lines.size() ? "\r\n\r\n" : "\r\n";
      EXPECT_EQ(out, "   1 " + tag + ".ZIP       - " + tag + "           (line      1) :\r\nr\r\n" +
                         lines[i] + end);
    }
  }
}

TEST_F(reporthittest, atableloadedagainshowsitsownlines) {
  // The same pattern at the same place of a file with other text: once the
  // new table is ready, its warnings show the new line, not the one kept.
  for (const char* detail : {"the first text", "the second text"}) {
    SCOPED_TRACE(detail);
    load(std::string("HACK,") + detail + "\r\n");
    bool ok = false;
    fault f;
    std::string out = report({0, 1, 1, "HACK.ZIP", "", nullptr}, ok, f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "   1 HACK.ZIP     - HACK         (line      1) :\r\nHACK," +
                       std::string(detail) + "\r\n\r\n");
  }
}

TEST_F(reporthittest, linethatcannotbereadback) {
  // The patterns file is cut while the run goes on; its first line lies
  // beyond what the reader still holds, so the warning must read it again.
  load("DISKFIX,x\r\n" + std::string(600 * 1024, ';') + "\r\n");
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  bool ok = true;
  fault f;
  std::string out = report({0, 1, 2, "DISKFIX.ZIP", "rest\n", nullptr}, ok, f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read DISKFIX.ZIP");
  EXPECT_EQ(out, "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\nrest\r\n");

  // A remainder with a tail is printed whole first, and the message still
  // names the name, which reading the tail wrote over.
  std::string name = "DISKFIX.ARJ";
  piecetail tail({"more\n"}, &name);
  f = fault{};
  out = report({0, 1, 3, name, "rest ", &tail}, ok, f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read DISKFIX.ARJ");
  EXPECT_EQ(out, "   1 DISKFIX.ARJ  - DISKFIX      (line      3) :\r\nrest more\r\n");
}

TEST_F(reporthittest, patternsfilechangedduringtherun) {
  // The patterns file is written again while the run goes on; its first
  // line lies beyond what the reader still holds, so the warning reads it
  // again. Only the line that gave the pattern is shown: the same token
  // after the same space characters. Anything else ends the run, short
  // line or long.
  const std::string far = "\r\n" + std::string(600 * 1024, ';') + "\r\n";
  const std::string longdetail(3000, 'd');
  struct row {
    const char* name;
    std::string before, after;
    bool ok;
    std::string shown;  // the line shown, when ok
  } rows[] = {
      {"another pattern", "DISKFIX,x", "TROJAN,other", false, ""},
      {"the token cut", "DISKFIX,x", "DISK,x", false, ""},
      {"the token moved", "  DISKFIX,x", " DISKFIX,x", false, ""},
      {"a comment now", "DISKFIX,x", ";DISKFIX,x", false, ""},
      {"a long line replaced", "DISKFIX," + longdetail, "TROJAN," + longdetail, false, ""},
      {"the detail changed", "DISKFIX,x", "DISKFIX,new text", true, "DISKFIX,new text"},
      {"a long line kept", "DISKFIX," + longdetail, "DISKFIX," + longdetail, true,
       "DISKFIX," + longdetail},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    load(r.before + far);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << r.after + far;
    bool ok = !r.ok;
    fault f;
    std::string out = report({0, 1, 2, "DISKFIX.ZIP", "rest\n", nullptr}, ok, f);
    std::string first = "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\nrest\r\n";
    EXPECT_EQ(ok, r.ok);
    if (r.ok) {
      EXPECT_EQ(out, first + r.shown + "\r\n\r\n");
    } else {
      EXPECT_EQ(f.code, 11);
      EXPECT_EQ(f.text, "Can't read DISKFIX.ZIP");
      EXPECT_EQ(out, first);
    }
  }
}

// A filelist written for names too long for the scanner to hold, and the
// names as the scanner would hand them over: where the file holds them.
struct longlist {
  std::string path;
  textfile* tf = nullptr;
  explicit longlist(const std::string& p, const std::string& bytes) : path(p) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    tf = opentext(path.c_str());
  }
  ~longlist() {
    closetext(tf);
    std::remove(path.c_str());
  }
  // The name of len bytes of text from the skip-th byte of text on, and
  // the checksum of name as the scan read it.
  longname at(std::uint64_t skip, std::uint64_t len, const std::string& name) const {
    std::uint64_t sum = namebasis;
    for (char c : name) sum = namesum(sum, static_cast<unsigned char>(c));
    return {tf, {0, skip, len}, sum, path};
  }
};

TEST_F(reporthittest, longnamesreadbackfromthefilelist) {
  // A name too long to be held is read back from its filelist as it is
  // printed, uppercased, its carriage returns dropped as the reader drops
  // them, and padded to its field when it is short. One that is no longer
  // what the scan read, or is no longer there, ends the run before any of
  // its warning goes out: its filelist cannot be read (code 6).
  const std::string big(3000, 'b');
  longlist list(path + ".LST", "x\\scan\r87.zip 1\r\n\\" + big + ".Zip 2\r\n");
  const std::string diskfix = "DISKFIX,Trojan horse: erases the FAT\r\n\r\n";
  struct row {
    const char* name;
    longname n;
    bool ok;
    std::string expected;
  } rows[] = {
      {"short", list.at(2, 10, "scan87.zip"), true,
       "   1 SCAN87.ZIP   - DISKFIX      (line      4) :\r\nrest\r\n" + diskfix},
      {"long", list.at(16, 3004, big + ".Zip"), true,
       "   1 " + std::string(3000, 'B') + ".ZIP - DISKFIX      (line      4) :\r\nrest\r\n" +
           diskfix},
      {"changed", list.at(2, 10, "scan88.zip"), false, ""},
      {"shorter now", list.at(16, 4000, big + ".Zip 2\n" + std::string(993, 'b')), false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    bool ok = !r.ok;
    fault f;
    linehit h{0, 1, 4, "", "rest\n", nullptr};
    h.longn = &r.n;
    std::string out = report(h, ok, f);
    EXPECT_EQ(ok, r.ok);
    EXPECT_EQ(out, r.expected);
    if (!r.ok) {
      EXPECT_EQ(f.code, 6);
      EXPECT_EQ(f.text, "Can't read " + list.path);
    }
    // A name left out for its extension is read back as written.
    reportsink sink;
    f = fault{};
    out = printed([&] { ok = sink.excluded({}, &r.n, f); });
    EXPECT_EQ(ok, r.ok);
    if (r.ok) {
      std::string written;
      readname(r.n, false, [&](const char* d, std::size_t n) { written.append(d, n); });
      EXPECT_EQ(out, "Not scanned (extension) : " + written + "\r\n");
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(f.code, 6);
    }
  }
}

TEST_F(reporthittest, longnamethatcannotbeshownitsline) {
  // The pattern's line cannot be read back: the message names the name,
  // which is read back from its filelist when the message is written, even
  // once the filelist's stream is closed.
  load("DISKFIX,x\r\n" + std::string(600 * 1024, ';') + "\r\n");
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  const std::string big(5000, 'd');
  fault f;
  {
    longlist list(path + ".LST", "  " + big + ".zip 1\r\n");
    longname n = list.at(2, 5004, big + ".zip");
    bool ok = true;
    linehit h{0, 1, 2, "", "rest\n", nullptr};
    h.longn = &n;
    report(h, ok, f);
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read ");
  ASSERT_TRUE(f.more);
  std::string named;
  EXPECT_TRUE(f.more->pieces([&](const char* d, std::size_t n) { named.append(d, n); }));
  EXPECT_EQ(named, std::string(5000, 'D') + ".ZIP");
}

TEST_F(reporthittest, sinkprintsheadingsandnamesleftout) {
  const struct {
    bool device;
    std::string expected;
  } rows[] = {
      {false,
       "\r\n\r\nFILELIST : L\x1bST.TXT\r\n\r\nNot scanned (extension) : X\x1b\x9b.EXE\r\n"
       "WARNING : can't read L\x1bST.TXT\r\n"},
      {true,
       "\r\n\r\nFILELIST : L^[ST.TXT\r\n\r\nNot scanned (extension) : X^[\\x9B.EXE\r\n"
       "WARNING : can't read L^[ST.TXT\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.device ? "terminal" : "redirected");
    outinit(r.device);
    reportsink sink;
    fault f;
    std::string out = printed([&] {
      sink.heading("L\x1bST.TXT");
      EXPECT_TRUE(sink.excluded("X\x1b\x9b.EXE", nullptr, f));
      sink.unclosed("L\x1bST.TXT");
    });
    EXPECT_EQ(out, r.expected);
  }
}

}  // namespace
