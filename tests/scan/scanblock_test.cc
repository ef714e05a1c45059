// The scan by blocks of raw lines against the plain loop that takes a line
// at a time from the reader and walks each first word byte by byte: on
// filelists of every odd shape (carriage returns anywhere, lines with and
// without line feeds, NUL bytes, Ctrl-Z with and without data after it,
// first words of every length and byte, lines longer than a piece), at
// read buffers of a few bytes up to the usual size, they must hand the
// sink the same events, hits and remainders whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lists/exts.h"
#include "lists/patterns.h"
#include "platform/bytescan.h"
#include "platform/textfile.h"
#include "scan/scanlist.h"

namespace {

// Every event the scanner hands over, one text each, remainders whole.
class recorder final : public scansink {
 public:
  void heading(std::string_view path) override { said.push_back("heading " + std::string(path)); }
  bool excluded(std::string_view name, const longname* longn, fault&) override {
    std::string whole(name);
    if (longn) readname(*longn, false, [&](const char* d, std::size_t n) { whole.append(d, n); });
    said.push_back("excluded " + whole);
    return true;
  }
  bool take(const linehit& h, fault&) override {
    heldhit held = hold(h);
    said.push_back("hit " + std::to_string(held.test) + " " + std::to_string(held.index) + " " +
                   held.name + " " + std::to_string(held.lineno) + " [" + held.rest + "]");
    return true;
  }
  void unclosed(std::string_view path) override { said.push_back("unclosed " + std::string(path)); }
  std::vector<std::string> said;
};

using rng = std::mt19937;

int pick(rng& r, int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }

// A first word: names that hit the patterns below, in any case, and words
// of every length and byte that the fast walk must leave to the slow one.
std::string word(rng& r) {
  static const char* const names[] = {"scan87.zip",    "SCAN87.ARJ", "hack.exe",   "Tr0jan.lzh",
                                      "gyke.com",      "zyke.zip",   "scan87",     "x.scan87",
                                      "dir\\hack.zip", "hack.zip:x", "ha\rck.zip", "sca"};
  static const char odd[] = "abcXYZ09.-_!~#$&\\/:*?\"<>|+,;\x7f\x80\xe9\x01\x1a";
  switch (pick(r, 6)) {
    case 0:
    case 1:
      return names[pick(r, 12)];
    case 2: {
      std::string w;
      for (int n = pick(r, 24); n > 0; --n) w += odd[pick(r, sizeof odd - 1)];
      return w;
    }
    case 3: {
      // Around the 16 bytes the fast walk looks at.
      std::string w(13 + pick(r, 6), 'a' + static_cast<char>(pick(r, 26)));
      w[static_cast<std::size_t>(pick(r, static_cast<int>(w.size())))] = '.';
      return w;
    }
    case 4:
      return std::string("hack") + '\0' + "x.zip";
    default:
      return "";
  }
}

// One line of a filelist, its line end of any kind.
std::string line(rng& r, std::size_t longline) {
  static const char* const leads[] = {"", "", "", " ", "\t", "\x7f", "  ", "\r", " \r", "\v"};
  static const char* const ends[] = {"\r\n", "\r\n", "\n", "\r\r\n", "\n\r", ""};
  std::string s = pick(r, 30) == 0 ? std::string(1, '\0') : leads[pick(r, 10)];
  s += word(r);
  switch (pick(r, 8)) {
    case 0:
      break;
    case 1:
      s += std::string(longline, 'r');
      break;
    case 2:
      s += " a\rb\0c"[pick(r, 6)];
      s += "desc";
      break;
    default:
      s += "   12345 03-12-94 Disk repair utility";
      break;
  }
  if (pick(r, 20) == 0) s += '\x1a';
  return s + ends[pick(r, 6)];
}

// A filelist: lines, now and then a Ctrl-Z with data after it, and at its
// end sometimes padding after a Ctrl-Z, a line without line feed or a lone
// carriage return.
std::string filelist(rng& r, std::size_t longline) {
  std::string s;
  for (int n = pick(r, 40); n > 0; --n) s += line(r, longline);
  switch (pick(r, 5)) {
    case 0:
      s += "\x1a\r\n\x1a\0 \t";
      break;
    case 1:
      s += "scan87.zip last";
      break;
    case 2:
      s += "\r";
      break;
    default:
      break;
  }
  return s;
}

class scanblocktest : public testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "trellox_scanblock_" + std::to_string(std::random_device{}());
    clearexts();
    std::string p = write("PATS.DAT", "SCAN87,a\r\nHACK,b\r\nTR?JAN,c\r\n[ZG]YKE,d\r\n");
    fault f;
    ASSERT_TRUE(loadpatterns(p.c_str(), 3, false, f)) << f.text;
    readyscan();
  }
  void TearDown() override {
    textsizes(0, 0);
    clearexts();
    for (const std::string& p : made) std::remove(p.c_str());
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir + name;
    std::ofstream(p, std::ios::binary) << text;
    made.push_back(p);
    return p;
  }
  // The events of both scans of path, which must agree, the scan by blocks
  // finding its line feeds each way the build and the processor have.
  std::vector<std::string> agree(const std::string& path, const scanconf& conf) {
    recorder plain;
    fault fp;
    bool okp = scanlistplain(path.c_str(), conf, plain, fp);
    for (vectors way : {vectors::plain, vectors::sse2, vectors::avx2}) {
      if (!usevectors(way)) continue;
      SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(way));
      recorder bulk;
      fault fb;
      bool okb = scanlist(path.c_str(), conf, bulk, fb);
      EXPECT_EQ(okb, okp);
      EXPECT_EQ(fb.code, fp.code);
      EXPECT_EQ(bulk.said, plain.said);
    }
    usevectors(vectors::widest);
    return plain.said;
  }
  std::string dir;
  std::vector<std::string> made;
};

// The rules of DOS text at the places where the scan by blocks could differ
// from a line at a time.
TEST_F(scanblocktest, dostextrules) {
  struct row {
    const char* what;
    std::string list;
    std::vector<std::string> hits;
  } rows[] = {
      {"carriage return inside the word", "SC\rAN87.ZIP x\r\n", {"hit 1 0 SCAN87.ZIP 1 [x\n]"}},
      {"carriage returns before the line feed",
       "scan87.zip x\r\r\n",
       {"hit 1 0 SCAN87.ZIP 1 [x\n]"}},
      {"carriage returns inside the remainder",
       "scan87.zip a\rb\r\r\n",
       {"hit 1 0 SCAN87.ZIP 1 [ab\n]"}},
      {"carriage return right after the word",
       "scan87.zip\rx y\r\n",
       {"hit 1 0 SCAN87.ZIPX 1 [y\n]"}},
      {"the word ends at the line's carriage return",
       "scan87.zip\r\n",
       {"hit 1 0 SCAN87.ZIP 1 []"}},
      {"a blank before the line's carriage return",
       "scan87.zip \r\n",
       {"hit 1 0 SCAN87.ZIP 1 [\n]"}},
      {"carriage return first",
       "\rscan87.zip x\n \rscan87.zip y\n \r\tscan87.zip z\n",
       {"hit 1 0 SCAN87.ZIP 1 [x\n]", "hit 1 0 SCAN87.ZIP 2 [y\n]"}},
      {"last line without line feed", "a\r\nscan87.zip x", {"hit 1 0 SCAN87.ZIP 2 [x]"}},
      {"last line with a lone carriage return", "a\nscan87.zip\r", {"hit 1 0 SCAN87.ZIP 2 []"}},
      {"a last piece of carriage returns is no line",
       "scan87.zip\n\r\r",
       {"hit 1 0 SCAN87.ZIP 1 []"}},
      {"empty lines count", "\n\r\n\r\r\nscan87.zip\n", {"hit 1 0 SCAN87.ZIP 4 []"}},
      {"Ctrl-Z with data after it", "x\x1ay\nscan87.zip\n", {"hit 1 0 SCAN87.ZIP 2 []"}},
      {"Ctrl-Z then padding ends the list",
       "scan87.zip\n\x1a\n\0 \tscan87.arj\n",
       {"hit 1 0 SCAN87.ZIP 1 []"}},
      {"NUL inside the word", std::string("scan87.zip\0x y\n", 15), {"hit 1 0 SCAN87.ZIP 1 [y\n]"}},
      {"a word of 16 bytes", "abcdefg.scan87.z r\n", {"hit 1 0 ABCDEFG.SCAN87.Z 1 [r\n]"}},
      {"leading DEL", "\x7fscan87.zip r\n", {"hit 1 0 SCAN87.ZIP 1 [r\n]"}},
      {"leading NUL", std::string("\0scan87.zip r\n", 14), {}},
      {"two leading blanks", "  scan87.zip r\n", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string path = write("LIST.TXT", r.list);
    std::vector<std::string> said = agree(path, {1, false});
    std::vector<std::string> want = {"heading " + path};
    want.insert(want.end(), r.hits.begin(), r.hits.end());
    EXPECT_EQ(said, want);
  }
}

// Every byte of a line that hits, from its word to its line feed, at the
// edge of a window of 64 bytes and of a stretch of 4 KiB, where the line
// feeds of one pass end and the next pass begins.
TEST_F(scanblocktest, linesacrosstheedgesofapass) {
  struct row {
    const char* what;
    std::string line;
    std::string hit;  // for the line as line 2
  } rows[] = {
      {"CR LF", "scan87.zip x\r\n", "hit 1 0 SCAN87.ZIP 2 [x\n]"},
      {"the word ending at the CR", "scan87.zip\r\n", "hit 1 0 SCAN87.ZIP 2 []"},
      {"a CR first", "\rscan87.zip x\n", "hit 1 0 SCAN87.ZIP 2 [x\n]"},
      {"a CR inside the word", "sc\ran87.zip x\r\n", "hit 1 0 SCAN87.ZIP 2 [x\n]"},
      {"a blank first", " scan87.zip x\r\n", "hit 1 0 SCAN87.ZIP 2 [x\n]"},
      {"a word of 16 bytes", "abcdefg.scan87.z r\r\n", "hit 1 0 ABCDEFG.SCAN87.Z 2 [r\n]"},
      {"a word longer than 16 bytes", "abcdefghi.scan87.zip r\n",
       "hit 1 0 ABCDEFGHI.SCAN87.ZIP 2 [r\n]"},
      {"the last line, no line feed", "scan87.zip x", "hit 1 0 SCAN87.ZIP 2 [x]"},
      {"a Ctrl-Z, then data", "scan87.zip x\x1ay\r\n", "hit 1 0 SCAN87.ZIP 2 [x\x1ay\n]"},
      {"a Ctrl-Z, then padding", std::string("scan87.zip x\r\n\x1a\r\n\0 ", 19),
       "hit 1 0 SCAN87.ZIP 2 [x\n]"},
  };
  for (const row& r : rows) {
    for (std::size_t edge : {64, 4096, 8192}) {
      for (std::size_t at = edge - 24; at <= edge + 1; ++at) {
        SCOPED_TRACE(testing::Message() << r.what << ", line 2 at " << at);
        // Line 1 has no name: no dot in its first word.
        std::string list = "a ";
        list.append(at - 3, 'a');
        list += '\n';
        list += r.line;
        std::string path = write("LIST.TXT", list);
        EXPECT_EQ(agree(path, {1, false}), (std::vector<std::string>{"heading " + path, r.hit}));
      }
    }
  }
}

TEST_F(scanblocktest, agreeswiththeplainloop) {
  rng r(14);
  const std::size_t sizes[] = {1, 2, 3, 5, 8, 15, 16, 17, 63, 64, 65, 70, 200, 4096, 0};
  for (int k = 0; k < 60 && !HasFailure(); ++k) {
    bool small = k % 3 != 0;
    // Lines longer than a piece of 300 bytes, or than the usual buffer.
    std::size_t longline = small ? 400 : 300 * 1024;
    std::size_t piece = small ? 300 : 0;
    std::string path = write("LIST.TXT", filelist(r, longline));
    if (k % 4 == 1) {
      std::string e = write("EXTS.DAT", "ZIP\r\nlzh\r\n");
      fault f;
      ASSERT_TRUE(loadexts(e.c_str(), false, f));
    } else {
      clearexts();
    }
    for (std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "list " << k << " buffer " << size);
      textsizes(size, piece);
      for (int level : {1, 3}) agree(path, {level, k % 2 == 0});
      textsizes(0, 0);
    }
  }
}

// A block handed over by the caller, as another thread would: lines scanned
// where they stand, numbered from the number given, nothing read past the
// bytes after the block that the caller keeps as they are.
TEST_F(scanblocktest, blocksfromthecaller) {
  std::string block = "x.y 1\r\nscan87.zip 2\r\n\r\nhack.arj 4\nlast.zip";
  std::string padded = block + std::string(blockslack, '\xff');
  recorder rec;
  fault f;
  std::int64_t lineno = 100;
  ASSERT_TRUE(scanlines(padded.data(), block.size(), lineno, {1, false}, rec, f));
  EXPECT_EQ(lineno, 105);
  // A last line of one byte counts; one of carriage returns alone does not.
  for (const char* last : {"x", "\r\r"}) {
    std::string b = std::string("a\n") + last + std::string(blockslack, '\0');
    std::int64_t n = 0;
    recorder none;
    ASSERT_TRUE(scanlines(b.data(), 2 + std::strlen(last), n, {1, false}, none, f));
    EXPECT_EQ(n, last[0] == 'x' ? 2 : 1) << last;
  }
  EXPECT_EQ(rec.said, (std::vector<std::string>{"hit 1 0 SCAN87.ZIP 102 [2\n]",
                                                "hit 1 1 HACK.ARJ 104 [4\n]"}));
  EXPECT_EQ(padded.substr(block.size()), std::string(blockslack, '\xff'));
}

}  // namespace
