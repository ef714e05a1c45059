// Standard output and standard error as DOS text: line feeds become CR LF,
// file bytes are made visible on a device and kept on a file, a device gets
// every call at once, and a failed write is remembered.
#include "platform/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

// Runs body with descriptor fd written to a file and returns what reached
// the file; snap, when given, receives what had reached it before the
// final outflush.
std::string capture(int fd, const std::function<void()>& body, std::string* snap = nullptr) {
  scratch tmp;
  std::string p = tmp.path("out");
  fflush(stdout);
  fflush(stderr);
  int file = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(file, 0);
  int saved = dup(fd);
  dup2(file, fd);
  close(file);
  body();
  if (snap) *snap = slurp(p);
  outflush();
  dup2(saved, fd);
  close(saved);
  return slurp(p);
}

TEST(output, linefeedsbecomecrlf) {
  struct {
    const char* name;
    std::string text;
    std::string expected;
  } rows[] = {
      {"plain", "abc", "abc"},
      {"line feeds", "a\nb\n\n", "a\r\nb\r\n\r\n"},
      {"CR LF keeps its CR", "banner\r\n", "banner\r\r\n"},
      {"lone CR", "\r0\r1", "\r0\r1"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool device : {false, true}) {
      outinit(device);
      EXPECT_EQ(capture(1, [&] { outwrite(row.text.data(), row.text.size()); }), row.expected);
    }
  }
}

TEST(output, linefeedsstaywithoutcrlf) {
  const std::string text = "a\nb\r\n\x1b\n";
  struct {
    bool device;
    std::string expected;
  } rows[] = {{false, "a\nb\r\n\x1b\n"}, {true, "a\nb^M\n^[\n"}};
  outcrlf(false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.device ? "device" : "file");
    outinit(row.device);
    EXPECT_EQ(capture(1, [&] { outwrite("x\n", 2); }), "x\n");
    EXPECT_EQ(capture(1, [&] { outprintf("%d\n", 7); }), "7\n");
    EXPECT_EQ(capture(1, [&] { outfrom(text.data(), text.size()); }), row.expected);
  }
  EXPECT_EQ(capture(2, [] { errprintf("F:1: error: %s\n", "x"); }), "F:1: error: x\n");
  outcrlf(true);
  outinit(false);
  EXPECT_EQ(capture(1, [&] { outwrite("x\n", 2); }), "x\r\n");
}

TEST(output, filebytesshownvisiblyonadevice) {
  struct {
    const char* name;
    std::string text;
    std::string ondevice;
  } rows[] = {
      {"printable, tab, line feed", "Name\t1.ZIP x\n", "Name\t1.ZIP x\r\n"},
      {"escape sequence", "\x1b[2J\x1b]0;title\a", "^[[2J^[]0;title^G"},
      {"carriage return", "a\rb", "a^Mb"},
      {"C0 ends", std::string("\0\x01\x1f", 3), "^@^A^_"},
      {"backspace and form feed", "\b\f", "^H^L"},
      {"delete", "\x7f", "^?"},
      {"C1 controls", "\x9b\x80\x9f", "\\x9B\\x80\\x9F"},
      {"other high bytes", "\xa0\xc3\xa9\xff", "\xa0\xc3\xa9\xff"},
      {"Ctrl-Z", "\x1a", "^Z"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    outinit(true);
    EXPECT_EQ(capture(1, [&] { outfrom(row.text.data(), row.text.size()); }), row.ondevice);
    // Redirected, the report keeps every byte; only line feeds change.
    std::string asfile;
    for (char c : row.text) {
      if (c == '\n') asfile += '\r';
      asfile += c;
    }
    outinit(false);
    EXPECT_EQ(capture(1, [&] { outfrom(row.text.data(), row.text.size()); }), asfile);
  }
}

TEST(output, cp437charactersonautf8terminal) {
  // The upper half shows as the CP437 characters it stands for, 0x80-0x9F
  // included (letters there, not controls); control bytes stay visible.
  struct {
    const char* name;
    std::string text;
    std::string shown;
  } rows[] = {
      {"box drawing", "\xc9\xcd\xbb\n\xba \xba\n\xc8\xcd\xbc", "╔═╗\r\n║ ║\r\n╚═╝"},
      {"shades and blocks", "\xb0\xb1\xb2\xdb\xdc\xdf", "░▒▓█▄▀"},
      {"letters from 0x80", "Caf\x82 \x80\x81\x8e\x99\x9a", "Café ÇüÄÖÜ"},
      {"signs from 0x9B", "\x9b\x9c\x9d\x9e\x9f", "¢£¥₧ƒ"},
      {"Greek and mathematics", "\xe0\xe1\xe3\xec\xf1\xf8\xfb", "αßπ∞±°√"},
      {"the last byte, a no-break space", "\xff", "\u00a0"},
      {"escape sequences", "\x1b[2J\x1b]0;title\a", "^[[2J^[]0;title^G"},
      {"C0 and DEL", std::string("\0\x01\r\x1f\x7f", 5), "^@^A^M^_^?"},
      {"the old single-byte CSI",
       "\x9b"
       "31m",
       "¢31m"},
      {"printable ASCII and tab", "Name\t1.ZIP x", "Name\t1.ZIP x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    outinit(true, true);
    EXPECT_EQ(capture(1, [&] { outfrom(row.text.data(), row.text.size()); }), row.shown);
    std::string dos;
    for (char c : row.text) {
      if (c == '\n') dos += '\r';
      dos += c;
    }
    EXPECT_EQ(capture(1, [&] { outfromdos(dos.data(), dos.size()); }), row.shown);
  }
  outinit(false);
}

TEST(output, cp437agreeswiththesystemconverter) {
  // Every byte from 0x80 to 0xFF against the C library's own CP437 table.
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP437 converter";
  for (int c = 0x80; c <= 0xFF; c++) {
    SCOPED_TRACE(c);
    char in[1] = {static_cast<char>(c)};
    char out[8];
    char* inp = in;
    char* outp = out;
    std::size_t inleft = 1, outleft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<std::size_t>(-1));
    outinit(true, true);
    EXPECT_EQ(capture(1, [&] { outfrom(in, 1); }), std::string(out, outp - out));
  }
  iconv_close(cd);
  outinit(false);
}

TEST(output, dostextgoesoutasoutfromwouldwriteit) {
  // outfromdos is given what outfrom would make of a text on a file, each
  // line feed after a CR; on both kinds of output it must write what
  // outfrom writes for the text itself.
  struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"plain", "abc"},
      {"line feeds", "a\nb\n\n"},
      {"line feed first", "\nx"},
      {"file CR before a line feed", "banner\r\n"},
      {"CRs without line feeds", "\r0\r1\r"},
      {"control bytes around line ends", "\x1b[2J\n\x9b\r\n\x7f"},
      {"empty", ""},
      // Line ends fall on and around every buffer boundary.
      {"larger than the buffer",
       std::string(70000, 'x').replace(65535, 1, "\n").replace(3, 1, "\r")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string dos;
    for (char c : row.text) {
      if (c == '\n') dos += '\r';
      dos += c;
    }
    for (bool device : {false, true}) {
      SCOPED_TRACE(device ? "device" : "file");
      outinit(device);
      std::string asfrom = capture(1, [&] { outfrom(row.text.data(), row.text.size()); });
      EXPECT_EQ(capture(1, [&] { outfromdos(dos.data(), dos.size()); }), asfrom);
    }
  }
}

TEST(output, devicegetseverycallatonce) {
  std::string before;
  outinit(true);
  std::string after = capture(
      1,
      [] {
        outwrite("one\n", 4);
        outprintf("%d %s\n", 42, "two");
        outfrom("three", 5);
      },
      &before);
  EXPECT_EQ(before, "one\r\n42 two\r\nthree");
  EXPECT_EQ(after, before);

  outinit(false);
  after = capture(
      1, [] { outprintf("held %d\n", 1); }, &before);
  EXPECT_EQ(before, "");
  EXPECT_EQ(after, "held 1\r\n");
}

TEST(output, largetextsacrossthebuffer) {
  // Line feeds fall on and around every buffer boundary.
  std::string text;
  std::string expected;
  for (int i = 0; i < 70000; i++) {
    const char* piece = i % 3 == 0 ? "\n" : "x";
    text += piece;
    expected += i % 3 == 0 ? "\r\n" : "x";
  }
  outinit(false);
  std::string got = capture(1, [&] {
    for (int i = 0; i < 4; i++) outwrite(text.data(), text.size());
  });
  EXPECT_EQ(got, expected + expected + expected + expected);

  std::string longfmt(5000, 'f');
  outinit(false);
  EXPECT_EQ(capture(1, [&] { outprintf("<%s>\n", longfmt.c_str()); }), "<" + longfmt + ">\r\n");
}

// The calls of the tables above, as one run of output.
void tablecalls(const std::function<void()>& after) {
  const std::string texts[] = {
      "abc",
      "a\nb\n\n",
      "banner\r\n",
      "\r0\r1",
      "",
      "Name\t1.ZIP x\n",
      "\x1b[2J\x1b]0;title\a",
      std::string("\0\x01\x1f", 3),
      "\x9b\x80\x9f\xa0\xc3\xa9\xff\x7f\x1a",
      "\nx",
      "\x1b[2J\n\x9b\r\n\x7f",
      std::string(150, 'x') + "\n" + std::string(70, '\n') + "y",
  };
  for (const std::string& t : texts) {
    outwrite(t.data(), t.size());
    after();
    outfrom(t.data(), t.size());
    after();
    std::string dos;
    for (char c : t) {
      if (c == '\n') dos += '\r';
      dos += c;
    }
    outfromdos(dos.data(), dos.size());
    after();
    // Put straight into the buffer where it has the room.
    if (char* p = outroom(dos.size())) {
      std::memcpy(p, dos.data(), dos.size());
      outtake(p + dos.size());
    } else {
      outfromdos(dos.data(), dos.size());
    }
    after();
    outprintf("<%s> %d\n", t.c_str(), 42);
    after();
  }
}

TEST(output, tinybuffersgivethesamebytes) {
  // Every size from 1 to 70 bytes writes what the usual buffer writes, on
  // a file and on a device, and never holds more than its size.
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "file");
    outinit(device);
    std::string expected = capture(1, [] { tablecalls([] {}); });
    for (std::size_t size = 1; size <= 70; size++) {
      SCOPED_TRACE(size);
      outsizes(size);
      std::string got = capture(1, [&] { tablecalls([&] { EXPECT_LE(outheld(), size); }); });
      outsizes(0);
      EXPECT_EQ(got, expected);
    }
  }
  outinit(false);
}

TEST(output, doscopyateverydistancefromtheend) {
  // A buffer that already holds k bytes is given texts of every length
  // around its room and half its room, all line feeds or every other byte
  // one: each must go out whole, its line feeds as CR LF, and the buffer
  // must never hold more than its size. For the tiny sizes, and the last 70
  // bytes of the usual one.
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 70; size++) sizes.push_back(size);
  sizes.push_back(0);
  outinit(false);
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::size_t real = size != 0 ? size : 64 * 1024;
    std::string expected;
    outsizes(size);
    std::string got = capture(1, [&] {
      for (std::size_t k = real > 70 ? real - 70 : 0; k <= real; k++) {
        std::string fill(k, 'f');
        const std::size_t room = real - k;
        for (std::size_t n = 0; n <= room + 2; n++) {
          // Filling the usual buffer costs 64 KiB a text: there only the
          // lengths next to half the room and to the room are tried.
          bool edge = n + 1 >= room / 2 && n <= room / 2 + 1;
          if (size == 0 && !edge && n + 1 < room) continue;
          for (int shape = 0; shape < 2; shape++) {
            std::string text, dos;
            for (std::size_t j = 0; j < n; j++) {
              bool lf = shape == 0 || j % 2 == 1;
              text += lf ? '\n' : 't';
              dos += lf ? "\r\n" : "t";
            }
            outflush();
            outwrite(fill.data(), fill.size());
            outwrite(text.data(), text.size());
            EXPECT_LE(outheld(), real);
            expected += fill + dos;
          }
        }
      }
    });
    outsizes(0);
    EXPECT_TRUE(got == expected) << "output differs, " << got.size() << " bytes against "
                                 << expected.size();
  }
}

TEST(output, crlfcopyofeverylengthandlinefeed) {
  // Texts of every length up to 50 bytes, with no line feed, one at each
  // place, and two at each pair of places, read from a block of their
  // length and copied into one of twice it (the sanitizers see a byte
  // read or written past them): each comes out
  // with its line feeds as CR LF, and the end returned is that text's end.
  for (std::size_t n = 0; n <= 50; n++) {
    std::vector<std::vector<std::size_t>> shapes = {{}};
    for (std::size_t i = 0; i < n; i++) {
      shapes.push_back({i});
      for (std::size_t j = i + 1; j < n; j++) shapes.push_back({i, j});
    }
    for (const auto& at : shapes) {
      std::string text, dos;
      for (std::size_t k = 0; k < n; k++) {
        bool lf = std::find(at.begin(), at.end(), k) != at.end();
        char c = static_cast<char>('a' + k % 26);
        text += lf ? '\n' : c;
        dos += lf ? std::string("\r\n") : std::string(1, c);
      }
      std::unique_ptr<char[]> in(new char[n]);
      std::memcpy(in.get(), text.data(), n);
      std::unique_ptr<char[]> out(new char[2 * n]);
      char* end = putcrlf(out.get(), in.get(), n);
      ASSERT_EQ(std::string(out.get(), end - out.get()), dos) << n << " bytes";
    }
  }
}

TEST(output, failedwriteisremembered) {
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  fflush(stdout);
  int saved = dup(1);
  dup2(full, 1);
  outinit(true);
  outwrite("lost\n", 5);
  bool failed = outfailed();
  outwrite("dropped\n", 8);
  outflush();
  bool stillfailed = outfailed();
  // Nothing is put into the buffer once a write has failed.
  outinit(false);
  outwrite("lost\n", 5);
  char* before = outroom(5);
  outflush();
  char* after = outroom(5);
  dup2(saved, 1);
  close(saved);
  close(full);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(stillfailed);
  EXPECT_NE(before, nullptr);
  EXPECT_EQ(after, nullptr);

  outinit(false);
  EXPECT_FALSE(outfailed());
}

TEST(output, errprintfisdostextandunbuffered) {
  std::string before;
  std::string got = capture(
      2, [] { errprintf("\n\nERROR :\n%s\n", "Can't open X"); }, &before);
  EXPECT_EQ(before, "\r\n\r\nERROR :\r\nCan't open X\r\n");
  EXPECT_EQ(got, before);
}

}  // namespace
