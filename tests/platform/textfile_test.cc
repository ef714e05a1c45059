// The DOS text reader: carriage returns dropped but counted in positions,
// Ctrl-Z as the end of the file until a seek, NUL bytes kept, line pieces,
// whole lines of any length, long lines in bounded pieces, and seeking back
// into what is buffered.
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

// Every piece fetchpiece gives with buffer size n, until it gives none.
std::vector<std::string> pieces(textfile* tf, int n) {
  std::vector<std::string> out;
  std::vector<char> buf(n);
  while (char* got = fetchpiece(tf, buf.data(), n)) {
    EXPECT_EQ(got, buf.data());
    out.emplace_back(buf.data());
  }
  return out;
}

// Every line fetchline gives, until it gives none.
std::vector<std::string> wholes(textfile* tf) {
  std::vector<std::string> out;
  linebuf lb;
  while (fetchline(tf, lb)) {
    EXPECT_EQ(lb.data[lb.len], '\0');
    out.emplace_back(lb.data, lb.len);
  }
  return out;
}

// Every line fetchhead gives, each whole, until it gives none. Like a
// scanner, it then writes over each line, its zero byte included, before
// the next call.
std::vector<std::string> heads(textfile* tf) {
  std::vector<std::string> out;
  char* line;
  std::size_t len;
  while (head got = fetchhead(tf, line, len)) {
    EXPECT_EQ(got, headline);
    EXPECT_EQ(line[len], '\0');
    out.emplace_back(line, len);
    std::memset(line, '#', len + 1);
  }
  return out;
}

// Every line fetchhead and fetchpart give, its pieces joined, until none.
// Like a scanner, it writes over each piece before the next call. No piece
// is longer than 1 MiB.
std::vector<std::string> parts(textfile* tf) {
  std::vector<std::string> out;
  char* piece;
  std::size_t len;
  head got = fetchhead(tf, piece, len);
  bool more = got == headpiece;
  while (got != headnone) {
    std::string line;
    for (;;) {
      EXPECT_EQ(piece[len], '\0');
      EXPECT_LE(len, std::size_t{1} << 20);
      line.append(piece, len);
      std::memset(piece, '#', len + 1);
      if (!more || !fetchpart(tf, piece, len, more)) break;
    }
    EXPECT_FALSE(fetchpart(tf, piece, len, more));
    out.push_back(line);
    got = fetchhead(tf, piece, len);
    more = got == headpiece;
  }
  return out;
}

// Every line fetchhead gives, as heads does, with the position told before
// each in told.
std::vector<std::string> headsat(textfile* tf, std::vector<std::int64_t>& told) {
  std::vector<std::string> out;
  char* line;
  std::size_t len;
  for (;;) {
    std::int64_t at = tellpos(tf);
    if (!fetchhead(tf, line, len)) break;
    told.push_back(at);
    out.emplace_back(line, len);
    std::memset(line, '#', len + 1);
  }
  return out;
}

// A file of lines of every shape: CR LF, bare LF, CRs inside, empty lines,
// NUL bytes, and lines far longer than a stream's buffer.
std::string mixedlines(int count) {
  std::string bytes;
  unsigned r = 12345;
  for (int i = 0; i < count; i++) {
    r = r * 1103515245u + 12345u;
    if (i % 4000 == 7) {
      bytes += std::string(200000, 'L') + "\r" + std::string(100000, 'M') + "\r\n";
      continue;
    }
    std::string line = "name" + std::to_string(i) + ".zip";
    line.append((r >> 8) % 90, static_cast<char>('a' + i % 26));
    switch ((r >> 20) % 8) {
      case 0:
        bytes += line + "\n";
        break;
      case 1:
        bytes += line + "\r\r\n";
        break;
      case 2:
        bytes += "a\rb" + line + "\r\n";
        break;
      case 3:
        bytes += std::string("\0", 1) + line + "\r\n";
        break;
      case 4:
        bytes += "\r\n";
        break;
      case 5:
        bytes += line + "\r";
        break;
      default:
        bytes += line + "\r\n";
        break;
    }
  }
  return bytes;
}

// CR LF lines up to byte 262142 of a file, so that the next byte but one
// is the last of a 256 KiB read.
std::string readfill() {
  std::string bytes;
  for (int i = 0; i < 87380; i++) bytes += "x\r\n";
  return bytes + "ab";
}

class textfiletest : public ::testing::Test {
 protected:
  textfile* open(const std::string& bytes) {
    std::string p = tmp.write("list.txt", bytes);
    textfile* tf = opentext(p.c_str());
    EXPECT_NE(tf, nullptr);
    opened.push_back(tf);
    return tf;
  }
  void TearDown() override {
    for (textfile* tf : opened) EXPECT_EQ(closetext(tf), 0);
  }
  scratch tmp;
  std::vector<textfile*> opened;
};

using lines = std::vector<std::string>;

TEST_F(textfiletest, wholelinesasdostext) {
  struct {
    const char* name;
    std::string bytes;
    lines expected;
  } rows[] = {
      {"crlf", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"lone and doubled CR", "a\rb\r\r\nc\r", {"ab\n", "c"}},
      {"last line without line feed", "one\ntwo", {"one\n", "two"}},
      {"empty lines", "\n\r\n\n", {"\n", "\n", "\n"}},
      {"empty file", "", {}},
      {"only CRs", "\r\r\r", {}},
      {"NUL bytes kept",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"one\n", "tw"}},
      {"Ctrl-Z at the start",
       "\x1A"
       "abc\n",
       {}},
      {"Ctrl-Z after CR LF", "one\r\n\x1A", {"one\n"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(wholes(open(row.bytes)), row.expected);
  }
}

TEST_F(textfiletest, fetchpiecepieces) {
  struct {
    const char* name;
    std::string bytes;
    int n;
    lines expected;
  } rows[] = {
      {"limit cuts a line", "abcdefghij\nk\n", 5, {"abcd", "efgh", "ij\n", "k\n"}},
      {"line feed fits exactly", "abc\nd", 5, {"abc\n", "d"}},
      {"line feed just past the limit", "abcd\n", 5, {"abcd", "\n"}},
      {"CRs are not counted", "ab\r\rcd\r\n", 3, {"ab", "cd", "\n"}},
      {"Ctrl-Z inside a piece",
       "abc\x1A"
       "def\n",
       80,
       {"abc"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pieces(open(row.bytes), row.n), row.expected);
  }
}

TEST_F(textfiletest, fetchpiecestoresnulbytes) {
  textfile* tf = open(std::string("a\0bc\r\n\0\n", 8));
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  ASSERT_NE(fetchpiece(tf, buf, 4), nullptr);
  EXPECT_EQ(std::string(buf, 4), std::string("a\0b\0", 4));
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_EQ(std::string(buf, 3), std::string("c\n\0", 3));
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_EQ(std::string(buf, 3), std::string("\0\n\0", 3));
  EXPECT_EQ(fetchpiece(tf, buf, sizeof buf), nullptr);
}

TEST_F(textfiletest, positionscountcarriagereturns) {
  textfile* tf = open("ab\r\ncd\r\n\r\nx");
  char buf[80];
  std::vector<std::int64_t> told;
  told.push_back(tellpos(tf));
  while (fetchpiece(tf, buf, sizeof buf)) told.push_back(tellpos(tf));
  EXPECT_EQ(told, (std::vector<std::int64_t>{0, 4, 8, 10, 11}));
}

TEST_F(textfiletest, ctrlzstopsuntilseek) {
  textfile* tf = open("one\r\n\x1Atwo\r\n\x1Athree\r\n");
  char buf[80];
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "one\n");
  EXPECT_EQ(fetchpiece(tf, buf, sizeof buf), nullptr);
  linebuf lb;
  EXPECT_FALSE(fetchline(tf, lb));
  EXPECT_FALSE(readfailed(tf));
  // The stop stands before the Ctrl-Z.
  EXPECT_TRUE(stoppedatctrlz(tf));
  EXPECT_EQ(tellpos(tf), 5);
  // Seeking clears the stop: what lies before it reads again, and past it
  // the rest of the file can be reached.
  ASSERT_EQ(seekpos(tf, 0), 0);
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "one\n");
  EXPECT_EQ(fetchpiece(tf, buf, sizeof buf), nullptr);
  ASSERT_EQ(seekpos(tf, 6), 0);
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "two\n");
  // The next Ctrl-Z stops the file again.
  EXPECT_EQ(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_EQ(tellpos(tf), 11);
  ASSERT_EQ(seekpos(tf, 12), 0);
  EXPECT_EQ(wholes(tf), lines{"three\n"});
  // The end of the file is no Ctrl-Z.
  EXPECT_FALSE(stoppedatctrlz(tf));
  // Back before the first stop, it holds again.
  ASSERT_EQ(seekpos(tf, 2), 0);
  EXPECT_EQ(wholes(tf), lines{"e\n"});
}

TEST_F(textfiletest, skiplinereadspasttherestoftheline) {
  std::string longline(400000, 'y');
  textfile* tf = open("first line\r\nsecond\n" + longline + "\nthird\nlast");
  char buf[4];
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "fir");
  skipline(tf);
  EXPECT_EQ(tellpos(tf), 12);
  skipline(tf);
  skipline(tf);
  EXPECT_EQ(wholes(tf), (lines{"third\n", "last"}));
  skipline(tf);
  EXPECT_EQ(tellpos(tf), 12 + 7 + 400001 + 6 + 4);
}

TEST_F(textfiletest, longlinesarewhole) {
  // Lines longer than the stream's buffer, one with carriage returns spread
  // through it, one ended by the end of the file.
  std::string plain;
  for (int i = 0; i < 300000; i++) plain += static_cast<char>('a' + i % 26);
  std::string withcr;
  std::string withcrtext;
  for (int i = 0; i < 300000; i++) {
    char c = static_cast<char>('A' + i % 26);
    withcr += c;
    withcrtext += c;
    if (i % 1000 == 999) withcr += '\r';
  }
  textfile* tf = open(plain + "\n" + withcr + "\r\nshort\n" + plain);
  linebuf lb;
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_EQ(lb.len, 300001u);
  EXPECT_EQ(std::string(lb.data, lb.len), plain + "\n");
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_EQ(std::string(lb.data, lb.len), withcrtext + "\n");
  // A line that fits reuses the buffer.
  const char* kept = lb.data;
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_EQ(lb.data, kept);
  EXPECT_STREQ(lb.data, "short\n");
  EXPECT_EQ(lb.len, 6u);
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_EQ(std::string(lb.data, lb.len), plain);
  EXPECT_FALSE(fetchline(tf, lb));
  EXPECT_EQ(lb.len, 0u);
}

TEST_F(textfiletest, seekroundtripacrossbuffers) {
  // About 1.2 MB, several buffers' worth: seeking back leaves the buffer.
  std::string bytes;
  for (int i = 0; i < 60000; i++) bytes += "line " + std::to_string(i) + " of the list\r\n";
  bytes +=
      "\x1A"
      "after\r\n";
  textfile* tf = open(bytes);
  std::vector<std::int64_t> told;
  lines got;
  linebuf lb;
  for (;;) {
    std::int64_t at = tellpos(tf);
    if (!fetchline(tf, lb)) break;
    told.push_back(at);
    got.emplace_back(lb.data, lb.len);
  }
  ASSERT_EQ(got.size(), 60000u);
  EXPECT_EQ(got[59999], "line 59999 of the list\n");
  for (std::size_t i = told.size(); i-- > 0;) {
    if (i % 997 != 0 && i != told.size() - 1) continue;
    SCOPED_TRACE(i);
    ASSERT_EQ(seekpos(tf, told[i]), 0);
    ASSERT_TRUE(fetchline(tf, lb));
    EXPECT_EQ(std::string(lb.data, lb.len), got[i]);
  }
}

TEST_F(textfiletest, seekinsidethebufferneedsnoread) {
  textfile* tf = open("pattern one\r\npattern two\r\n");
  std::vector<std::int64_t> told;
  char buf[80];
  do told.push_back(tellpos(tf));
  while (fetchpiece(tf, buf, sizeof buf));
  // What is on disk now is never read: the small file is held whole.
  tmp.write("list.txt", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  ASSERT_EQ(seekpos(tf, told[1]), 0);
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "pattern two\n");
  ASSERT_EQ(seekpos(tf, told[0]), 0);
  linebuf lb;
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_STREQ(lb.data, "pattern one\n");
}

TEST_F(textfiletest, buffersizedoesnotchangewhatisread) {
  std::string bytes;
  for (int i = 0; i < 5000; i++) bytes += "entry " + std::to_string(i) + "\r\n";
  textfile* plain = open(bytes);
  textsizes(8192, 0);
  textfile* sized = open(bytes);
  textsizes(0, 0);
  EXPECT_EQ(wholes(sized), wholes(plain));
}

TEST_F(textfiletest, opensdospathsinanycase) {
  tmp.subdir("lists");
  tmp.write("lists/new.txt", "found\r\n");
  textfile* tf = opentext((tmp.dir() + "\\LISTS\\NEW.TXT").c_str());
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(wholes(tf), lines{"found\n"});
  EXPECT_EQ(closetext(tf), 0);
}

TEST_F(textfiletest, whatcannotbeopened) {
  tmp.subdir("adir");
  EXPECT_EQ(opentext(tmp.path("adir").c_str()), nullptr);
  EXPECT_EQ(opentext(tmp.path("missing.txt").c_str()), nullptr);
  EXPECT_EQ(opentext(""), nullptr);
}

TEST_F(textfiletest, failedreadiskept) {
  // Reading the first page of the process's own memory fails with EIO.
  textfile* tf = opentext("/proc/self/mem");
  ASSERT_NE(tf, nullptr);
  char buf[80];
  EXPECT_EQ(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_TRUE(readfailed(tf));
  linebuf lb;
  EXPECT_FALSE(fetchline(tf, lb));
  EXPECT_EQ(closetext(tf), 0);
}

TEST_F(textfiletest, headsgivewhatfetchlinegives) {
  struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"crlf", "ab\r\ncd\r\n"},
      {"lone and doubled CR", "a\rb\r\r\nc\r"},
      {"bare line feeds", "one\ntwo\nthree"},
      {"empty lines", "\n\r\n\n"},
      {"empty file", ""},
      {"only CRs", "\r\r\r"},
      {"CR before the end of the file", "ab\r\ncd\r"},
      {"NUL bytes", std::string("a\0b\n\0\n", 6)},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n"},
      {"Ctrl-Z after a bare line feed", "one\n\x1Atwo\n"},
      {"Ctrl-Z at the start",
       "\x1A"
       "abc\n"},
      {"lines across buffers", mixedlines(20000)},
      {"Ctrl-Z after many buffers", mixedlines(9000) + "\x1A" + mixedlines(10)},
      // The first read ends between byte 262143, a CR, and what follows it.
      {"CR LF across the end of a read", readfill() + "c\r\nnext\r\n"},
      {"lone CR at the end of a read", readfill() + "c\rd\r\nnext\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lines expected = wholes(open(row.bytes));
    EXPECT_EQ(heads(open(row.bytes)), expected);
    textsizes(32767, 0);
    textfile* sized = open(row.bytes);
    textsizes(0, 0);
    EXPECT_EQ(heads(sized), expected);
  }
}

TEST_F(textfiletest, tinysizesgivethesamelines) {
  // Buffers and pieces of every size from 1 to 70 bytes: lines, pieces,
  // the pieces of long lines and the positions told are those of the usual
  // sizes, whatever falls on the edges of a read or a piece.
  std::string shapes;
  const char* ends[] = {"\n", "\r\n", "\r\n\n", "\r\r\n", "\rx\r\n", "x\ry\n", "\r"};
  for (int n = 0; n < 75; n++) {
    for (const char* end : ends) shapes += std::string(n, static_cast<char>('a' + n % 26)) + end;
  }
  struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"every line end after every length", shapes},
      {"NUL bytes", std::string("a\0b\n\0\n", 6) + std::string(100, '\0')},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n"},
      {"Ctrl-Z after a bare line feed", "one\n\x1Atwo\n"},
      {"Ctrl-Z after a long line", std::string(150, 'z') + "\x1A" + "after\n"},
      {"only CRs", std::string(90, '\r')},
      {"no line end at the end", "first\r\n" + std::string(100, 'e')},
      {"empty file", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = tmp.write("list.txt", row.bytes);
    // Streams opened on the file, closed at the end of each size.
    std::vector<textfile*> streams;
    auto fresh = [&] {
      textfile* tf = opentext(path.c_str());
      EXPECT_NE(tf, nullptr);
      streams.push_back(tf);
      return tf;
    };
    auto closeall = [&] {
      for (textfile* tf : streams) EXPECT_EQ(closetext(tf), 0);
      streams.clear();
    };
    const lines whole = wholes(fresh());
    const lines bits = pieces(fresh(), 40);
    std::vector<std::int64_t> told;
    textfile* usual = fresh();
    for (linebuf lb; told.push_back(tellpos(usual)), fetchline(usual, lb);) {
    }
    closeall();
    for (std::size_t size = 1; size <= 70; size++) {
      SCOPED_TRACE(size);
      textsizes(size, 0);
      EXPECT_EQ(heads(fresh()), whole);
      EXPECT_EQ(pieces(fresh(), 40), bits);
      textfile* tf = fresh();
      std::vector<std::int64_t> at;
      for (linebuf lb; at.push_back(tellpos(tf)), fetchline(tf, lb);) {
      }
      EXPECT_EQ(at, told);
      // Back to every line start, the line as it was.
      linebuf lb;
      for (std::size_t i = 0; i + 1 < told.size(); i++) {
        ASSERT_EQ(seekpos(tf, told[i]), 0);
        ASSERT_TRUE(fetchline(tf, lb));
        EXPECT_EQ(std::string(lb.data, lb.len), whole[i]);
      }
      textsizes(size, size);
      EXPECT_EQ(wholes(fresh()), whole);
      EXPECT_EQ(parts(fresh()), whole);
      textsizes(0, size);
      EXPECT_EQ(parts(fresh()), whole);
      textsizes(0, 0);
      closeall();
    }
  }
}

TEST_F(textfiletest, piecesgivewhatfetchlinegives) {
  // Lines around and far past the size of a piece, with carriage returns
  // inside them and at the ends of pieces, NUL bytes and Ctrl-Z.
  const std::size_t mb = 1 << 20;
  std::string crs;
  for (int i = 0; i < 3000000; i++) crs += i % 7 == 0 ? '\r' : static_cast<char>('a' + i % 26);
  struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"short lines", mixedlines(20000)},
      {"a piece and its line feed", std::string(mb, 'x') + "\nnext\n"},
      {"a piece then CR LF", std::string(mb, 'x') + "\r\nnext\n"},
      {"a piece less one, then CR LF", std::string(mb - 1, 'x') + "\r\nnext\n"},
      {"a piece and a byte", std::string(mb + 1, 'x') + "\nnext\n"},
      {"carriage returns throughout", crs + "\r\n" + crs},
      {"a piece of CRs first", std::string(mb + 5, '\r') + "ab\r\nnext\r\n"},
      {"only CRs to the end", "first\n" + std::string(3 * mb, '\r')},
      {"NUL bytes", std::string(3 * mb + 3, '\0') + "\n" + std::string(2 * mb, '\0')},
      {"Ctrl-Z in a long line", std::string(2 * mb, 'x') + "\x1A" + "after\n"},
      {"ends at the end of a piece", std::string(2 * mb, 'x')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lines expected = wholes(open(row.bytes));
    EXPECT_EQ(parts(open(row.bytes)), expected);
  }
}

TEST_F(textfiletest, lineendsanywhereagainstblocksandreads) {
  // Line ends are looked for in blocks of 64 bytes: every kind of line end,
  // lone and doubled CRs among them, comes at every place in a block and
  // against the end of the first read (byte 262144). Then plain lines up to
  // a Ctrl-Z or to the end of the file, which come at every place in a
  // block too; bytes past either are never a line end.
  std::string shapes;
  const char* ends[] = {"\n", "\r\n", "\r\n\n", "\r\r\n", "\rx\r\n", "x\ry\n", "\r"};
  for (int n = 0; n < 70; n++) {
    for (const char* end : ends) shapes += std::string(n, static_cast<char>('a' + n % 26)) + end;
  }
  for (int shift = 0; shift < 64; shift++) {
    SCOPED_TRACE(shift);
    std::string bytes(shift, 'p');
    while (bytes.size() < 262144 + shapes.size()) bytes += shapes;
    bytes += "\n" + std::string(shift, 't') + "\r\nlast\r\n";
    for (const std::string& tail : {std::string("\x1A"
                                                "after\r\n") +
                                        shapes,
                                    std::string("end")}) {
      lines expected = wholes(open(bytes + tail));
      EXPECT_EQ(heads(open(bytes + tail)), expected);
      EXPECT_EQ(parts(open(bytes + tail)), expected);
    }
  }
}

TEST_F(textfiletest, skippartreadspasttherestofaline) {
  // After the first piece of a long line, skippart goes on to the next
  // line; after a line that ended, it reads nothing.
  const std::string longline = std::string(3 << 20, 'x') + "\r\n";
  textfile* tf = open(longline + "short\r\n" + longline + "last\n");
  char* piece;
  std::size_t len;
  ASSERT_EQ(fetchhead(tf, piece, len), headpiece);
  skippart(tf);
  ASSERT_EQ(fetchhead(tf, piece, len), headline);
  EXPECT_STREQ(piece, "short\n");
  skippart(tf);
  ASSERT_EQ(fetchhead(tf, piece, len), headpiece);
  skippart(tf);
  ASSERT_EQ(fetchhead(tf, piece, len), headline);
  EXPECT_STREQ(piece, "last\n");
  EXPECT_EQ(fetchhead(tf, piece, len), headnone);
}

TEST_F(textfiletest, headskeeprawpositions) {
  // Seeking back to a line handed out in place, and written over by the
  // caller, gives the line as the file holds it; so does every position
  // told along the way, across buffers and long lines.
  std::string bytes = "a\rb\r\nplain\nlast\r\n" + mixedlines(12000);
  textfile* tf = open(bytes);
  std::vector<std::int64_t> told;
  lines got = headsat(tf, told);
  char* line;
  std::size_t len;
  EXPECT_EQ(tellpos(tf), static_cast<std::int64_t>(bytes.size()));
  ASSERT_EQ(got, wholes(open(bytes)));
  linebuf lb;
  for (std::size_t i = told.size(); i-- > 0;) {
    if (i % 301 != 0 && i > 3) continue;
    SCOPED_TRACE(i);
    ASSERT_EQ(seekpos(tf, told[i]), 0);
    ASSERT_TRUE(fetchline(tf, lb));
    EXPECT_EQ(std::string(lb.data, lb.len), got[i]);
  }
  // Back to the start, lines read in place again.
  ASSERT_EQ(seekpos(tf, 0), 0);
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "ab\n");
}

TEST_F(textfiletest, headsmixwithotherreads) {
  // The zero byte that ends a line handed out in place stands on the next line's first byte
  // until the next call, whichever call that is.
  textfile* tf = open("ab\ncd\nef\ngh\r\nij\nkl\nmn\x1Aop\n");
  char* line;
  std::size_t len;
  char buf[80];
  linebuf lb;
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "ab\n");
  line[len] = 'X';
  ASSERT_NE(fetchpiece(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "cd\n");
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "ef\n");
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_STREQ(lb.data, "gh\n");
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "ij\n");
  skipline(tf);
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "mn");
  // The Ctrl-Z under the zero byte still stops the file, and a seek past
  // it reads on.
  EXPECT_FALSE(fetchhead(tf, line, len));
  EXPECT_EQ(tellpos(tf), 21);
  ASSERT_EQ(seekpos(tf, 22), 0);
  ASSERT_TRUE(fetchhead(tf, line, len));
  EXPECT_EQ(std::string(line, len), "op\n");
  EXPECT_FALSE(fetchhead(tf, line, len));
}

TEST_F(textfiletest, seekpastheadsneedsnoread) {
  textfile* tf = open("pattern one\r\npattern two\r\n");
  char* line;
  std::size_t len;
  ASSERT_TRUE(fetchhead(tf, line, len));
  std::int64_t second = tellpos(tf);
  linebuf lb;
  ASSERT_TRUE(fetchline(tf, lb));
  // What is on disk now is never read: the second line was not handed out
  // in place, so the buffer still holds it as the file did.
  tmp.write("list.txt", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  ASSERT_EQ(seekpos(tf, second), 0);
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_STREQ(lb.data, "pattern two\n");
}

TEST_F(textfiletest, failedreadendsheads) {
  textfile* tf = opentext("/proc/self/mem");
  ASSERT_NE(tf, nullptr);
  char* line;
  std::size_t len;
  EXPECT_FALSE(fetchhead(tf, line, len));
  EXPECT_TRUE(readfailed(tf));
  EXPECT_EQ(closetext(tf), 0);
}

}  // namespace

namespace {

// The lines a filelist gives by the plain rule: the file ends at the first
// Ctrl-Z that nothing but padding follows; carriage returns are dropped.
// Adds count filelists of up to 120 of the bytes that matter to the reader,
// drawn from seed; with padded, mostly padding.
void addlists(std::vector<std::string>& files, unsigned seed, int count, bool padded) {
  unsigned r = seed;
  const char alphabet[] = {'a', '\x1A', '\0', '\r', '\n', ' ', '\t', 'b'};
  for (int k = 0; k < count; ++k) {
    std::string f;
    r = r * 1103515245u + 12345u;
    int n = static_cast<int>((r >> 16) % 120);
    for (int i = 0; i < n; ++i) {
      r = r * 1103515245u + 12345u;
      unsigned pick = (r >> 16) % (padded ? 16 : 8);
      f += alphabet[pick < 8 ? pick : 1 + pick % 6];
    }
    files.push_back(f);
  }
}

// The bytes of a filelist up to the Ctrl-Z that ends it: one that only
// padding follows.
std::string padrulebytes(const std::string& bytes) {
  auto padding = [](char c) {
    return c == '\x1A' || c == '\0' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1A') continue;
    std::size_t j = i + 1;
    while (j < bytes.size() && padding(bytes[j])) ++j;
    if (j == bytes.size()) return bytes.substr(0, i);
  }
  return bytes;
}

std::vector<std::string> padrulelines(const std::string& bytes) {
  auto padding = [](char c) {
    return c == '\x1A' || c == '\0' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
  };
  std::size_t end = bytes.size();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1A') continue;
    std::size_t j = i + 1;
    while (j < bytes.size() && padding(bytes[j])) ++j;
    if (j == bytes.size()) {
      end = i;
      break;
    }
  }
  std::vector<std::string> out;
  std::string line;
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\r') continue;
    line += bytes[i];
    if (bytes[i] == '\n') {
      out.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

TEST_F(textfiletest, ctrlzendsafilelistonlybeforepadding) {
  // Fixed cases, then files of the bytes that matter drawn at random, read
  // with buffers of every small size, so that the padding after a Ctrl-Z
  // runs past what is held; all against the plain rule.
  std::vector<std::string> files = {
      "a\x1A"
      "b\r\nc\r\n",
      std::string("a\r\n\x1A\r\n\0 \t\x1A", 9),
      "a\x1A",
      "a\x1A\x1A\r\nb",
      "\x1A\x1A\x1A",
      "x\x1A" + std::string(300, ' ') + "y\r\n",
      "x\x1A" + std::string(300, '\0') + "\r\n",
  };
  // Mostly padding, so that the Ctrl-Zs have long runs of it after them.
  addlists(files, 7, 300, true);
  for (std::size_t size : {0, 1, 2, 3, 5, 16, 64, 70}) {
    SCOPED_TRACE(size);
    for (const std::string& f : files) {
      textsizes(size, 0);
      textfile* tf = opentext(tmp.write("list.txt", f).c_str());
      textsizes(0, 0);
      ASSERT_NE(tf, nullptr);
      padstops(tf);
      EXPECT_EQ(heads(tf), padrulelines(f)) << testing::PrintToString(f);
      EXPECT_EQ(closetext(tf), 0);
    }
  }
}

// Blocks of whole raw lines: joined they are the filelist's bytes up to its
// end under the padding rule, each but the last ends in a line feed, the
// bytes after each can be read, and a line longer than a piece is left to
// fetchhead, which then hands it out in pieces.
TEST_F(textfiletest, blocksholdwholerawlines) {
  std::vector<std::string> files = {
      "a\r\nb\r\n",
      "a\nb",
      "a\x1A"
      "b\r\nc\r\n",
      std::string("a\r\n\x1A\r\n\0 \t\x1A", 9),
      "\r\r\r",
      "x" + std::string(40, 'l') + "\r\ny\n",
      "",
  };
  addlists(files, 11, 200, false);
  for (std::size_t size : {0, 1, 2, 3, 5, 16, 64, 70}) {
    for (const std::string& f : files) {
      SCOPED_TRACE(testing::Message() << size << " " << testing::PrintToString(f));
      // Pieces of 30 bytes: the line of 40 goes to fetchhead.
      textsizes(size, 30);
      textfile* tf = opentext(tmp.write("list.txt", f).c_str());
      textsizes(0, 0);
      ASSERT_NE(tf, nullptr);
      padstops(tf);
      std::string joined, raw = padrulebytes(f);
      char* data;
      std::size_t len;
      for (;;) {
        block b = fetchblock(tf, data, len);
        if (b == blocknone) break;
        if (b == blocklong) {
          // What fetchhead gives is the line with its carriage returns
          // dropped; the raw bytes stand in the file at this place.
          std::size_t at = joined.size();
          std::size_t nl = raw.find('\n', at);
          std::size_t end = nl == std::string::npos ? raw.size() : nl + 1;
          EXPECT_GE(end - at, 30u);
          std::string want;
          for (std::size_t i = at; i < end; ++i)
            if (raw[i] != '\r') want += raw[i];
          char* line;
          std::string got;
          if (head h = fetchhead(tf, line, len)) {
            got.assign(line, len);
            bool more = h == headpiece;
            char* piece;
            while (more && fetchpart(tf, piece, len, more)) got.append(piece, len);
          }
          EXPECT_EQ(got, want);
          joined += raw.substr(at, end - at);
          continue;
        }
        ASSERT_GT(len, 0u);
        std::string part(data, len);
        joined += part;
        if (joined.size() < raw.size()) {
          EXPECT_EQ(part.back(), '\n');
        }
        volatile char after = data[len + blockslack - 1];
        (void)after;
        std::memset(data, '#', len);
      }
      EXPECT_EQ(joined, raw);
      EXPECT_FALSE(readfailed(tf));
      EXPECT_EQ(closetext(tf), 0);
    }
  }
}

TEST_F(textfiletest, partstreamsreadwhatthewholereads) {
  // Part streams over one open file, each from the start of a line, give
  // the lines the stream of the whole file gives from there, with the same
  // positions, whatever end of their part they are told; they read without
  // moving each other, and one moved on to another place reads as a new
  // one would.
  std::string bytes = "a\rb\r\nplain\n" + mixedlines(9000);
  textfile* whole = open(bytes);
  std::vector<std::int64_t> starts;
  lines all = headsat(whole, starts);
  char* line;
  std::size_t len;
  std::size_t from[] = {0, 1, 2, starts.size() / 3, starts.size() - 1};
  std::vector<textfile*> parts;
  // Every other one is told of a part's end a little way on: past it, it
  // reads in small reads, and gives the same.
  for (std::size_t i : from)
    parts.push_back(parts.size() % 2 ? opentextpart(whole, starts[i], starts[i] + 37)
                                     : opentextpart(whole, starts[i]));
  std::vector<std::size_t> next(std::begin(from), std::end(from));
  for (int round = 0; round < 200; ++round)
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (next[p] == all.size()) continue;
      SCOPED_TRACE(next[p]);
      ASSERT_EQ(tellpos(parts[p]), starts[next[p]]);
      head got = fetchhead(parts[p], line, len);
      ASSERT_NE(got, headnone);
      if (got == headline) {
        EXPECT_EQ(std::string(line, len), all[next[p]]);
      } else {
        skippart(parts[p]);
      }
      ++next[p];
    }
  movepart(parts[0], whole, starts[5], starts[6]);
  EXPECT_EQ(heads(parts[0]).front(), all[5]);
  for (textfile* p : parts) EXPECT_EQ(closetext(p), 0);
}

TEST_F(textfiletest, skiplinetostopsatitsend) {
  std::string longline(300000, 'y');
  std::string bytes = "first\r\n" + longline + "\r\nthird\nlast";
  const std::int64_t third = 7 + 300002;
  struct row {
    std::int64_t from, end;
    bool found;
    std::int64_t at;  // where the stream then stands
  } rows[] = {
      {0, 100, true, 7},
      {0, 7, true, 7},
      {0, 6, false, 6},
      {6, 7, true, 7},
      {7, 200000, false, 200000},
      {7, third, true, third},
      {8, third - 1, false, third - 1},
      {third, 1000000, true, third + 6},
      {third + 6, 1000000, false, third + 10},
      {third + 1, INT64_MAX, true, third + 6},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " " + std::to_string(r.end));
    textfile* tf = open(bytes);
    textfile* part = opentextpart(tf, r.from);
    EXPECT_EQ(skiplineto(part, r.end), r.found);
    EXPECT_EQ(tellpos(part), r.at);
    EXPECT_EQ(closetext(part), 0);
  }
  // A Ctrl-Z ends the text before the line feed.
  textfile* tf = open(
      "ab\x1a"
      "c\ndef\n");
  EXPECT_FALSE(skiplineto(tf, 100));
  EXPECT_EQ(tellpos(tf), 2);
}

TEST_F(textfiletest, astoppedstreamreadsnomore) {
  // Told to stop, a stream gives what it holds and then ends, within a
  // long line too, and skipping the rest of that line ends at once.
  textsizes(64, 16);
  std::string longline(100000, 'y');
  textfile* tf = open("first\r\n" + longline + "\r\nlast\r\n");
  textsizes(0, 0);
  std::atomic<bool> stop{false};
  textstop(tf, &stop);
  char* line;
  std::size_t len;
  ASSERT_EQ(fetchhead(tf, line, len), headline);
  EXPECT_EQ(std::string(line, len), "first\n");
  ASSERT_EQ(fetchhead(tf, line, len), headpiece);
  stop = true;
  skippart(tf);
  EXPECT_LT(tellpos(tf), 7 + 1000);
  EXPECT_EQ(fetchhead(tf, line, len), headnone);
  EXPECT_FALSE(readfailed(tf));
}

}  // namespace
