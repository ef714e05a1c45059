// The run as a whole, through the built binary: options, the usage screen,
// the walk, the end of the run and its exit codes, the self-check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "harness.h"

namespace {

const std::string patterns = "SCAN87,It's a hack !\r\n";
const std::string usageerr = dos("\n\nERROR :\nTake a look at the documentation !\n");

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(commandline, levelvalues) {
  // The values themselves are read in the process (tests/run); here the
  // level the binary reports, the default and a value it keeps 8 bits of.
  struct row {
    std::vector<std::string> args;
    const char* level;
  } rows[] = {
      {{"-V"}, "Level : 2"},
      {{"v", "L-130"}, "Level : 126"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.args.back());
    tempdir d;
    d.put("TRELX.DAT", patterns);
    runresult res = runtrellox(r.args, d.path);
    EXPECT_EQ(res.status, 0);
    EXPECT_TRUE(has(res.out, dos(std::string("\n") + r.level + "\n\n"))) << res.out;
  }
}

TEST(commandline, notanoption) {
  // No letter, an unknown letter, or a value split from its letter.
  std::vector<std::vector<std::string>> rows = {
      {"/?"}, {"-"}, {"123"}, {"-X"}, {"-F", "MYFILES.TXT"}, {"-V", "-Q", "-L3"}, {"\xe9"}};
  for (auto& args : rows) {
    SCOPED_TRACE(args.front());
    tempdir d;
    d.put("TRELX.DAT", patterns);
    runresult res = runtrellox(args, d.path);
    EXPECT_EQ(res.status, 20);
    EXPECT_EQ(res.err, usageerr);
    EXPECT_TRUE(has(res.out, dos("This program searches filenames in filelists\n")));
    EXPECT_FALSE(has(res.out, "Patterns (in file"));
  }
}

TEST(options, listfilesmustberegular) {
  // The patterns and extensions files are regular files or links to one;
  // anything else is refused at once, never read or waited on.
  struct row {
    std::vector<std::string> args;
    const char* message;  // empty: the run goes on
  } rows[] = {
      {{"-Ffifo"}, "Can't open FIFO"},
      {{"-Efifo"}, "Can't open fifo"},
      {{"-F/dev/zero"}, "Can't open /DEV/ZERO"},
      {{"-E/dev/zero"}, "Can't open /dev/zero"},
      {{"-Fsub"}, "Can't open SUB"},
      {{"-Esub"}, "Can't open sub"},
      {{"-Flink.dat", "-Elink.dat"}, ""},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.args.front());
    tempdir d;
    d.put("TRELX.DAT", patterns);
    ASSERT_EQ(mkfifo((d.path + "/fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(d.path + "/sub");
    std::filesystem::create_symlink("TRELX.DAT", d.path + "/link.dat");
    runresult res = runtrellox(r.args, d.path);
    if (*r.message) {
      EXPECT_EQ(res.status, 6);
      EXPECT_EQ(res.err, dos(std::string("\n\nERROR :\n") + r.message + "\n"));
    } else {
      EXPECT_EQ(res.status, 0);
      EXPECT_EQ(res.err, "");
    }
    EXPECT_TRUE(res.out.ends_with(endout()));
  }
}

TEST(walk, orderandskips) {
  struct row {
    std::vector<std::string> args;
    std::vector<std::string> scanned;  // headings, in order
  } rows[] = {
      // The patterns file is skipped when its path as written equals the
      // built path, case ignored; spelled another way it is scanned.
      {{}, {"B.TXT", "C.txt", "a.txt"}},
      {{"-F.\\TRELX.DAT"}, {"B.TXT", "C.txt", "TRELX.DAT", "a.txt"}},
      {{"-Dlists", "-Flists\\p.dat"}, {"LISTS\\z.txt"}},
      {{"-Dlists\\", "-Flists\\p.dat"}, {"LISTS\\z.txt"}},
      {{"-DLISTS", "-Flists/p.dat"}, {"LISTS\\p.dat", "LISTS\\z.txt"}},
      // Only the last extensions file is skipped.
      {{"-Ea.txt", "-EB.TXT"}, {"C.txt", "a.txt"}},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.args.empty() ? "none" : r.args.front());
    tempdir d;
    d.put("TRELX.DAT", patterns);
    d.put("a.txt", "x\r\n");
    d.put("B.TXT", "x\r\n");
    d.put("C.txt", "x\r\n");
    d.put(".hidden", "x\r\n");
    d.put("lists/p.dat", patterns);
    d.put("lists/z.txt", "x\r\n");
    std::filesystem::create_directory(d.path + "/sub");
    runresult res = runtrellox(r.args, d.path);
    EXPECT_EQ(res.status, 0) << res.err;
    std::string want = bannerout();
    for (auto& name : r.scanned) want += dos("\n\nFILELIST : " + name + "\n\n");
    want += endout();
    EXPECT_EQ(res.out, want);
    EXPECT_EQ(res.err, "");
  }
}

TEST(walk, failures) {
  struct row {
    std::vector<std::string> args;
    int status;
    const char* message;
  } rows[] = {
      {{"-Dnosuch"}, 6, "Can't open NOSUCH"},
      {{"-D\\nosuch\\"}, 6, "Can't open \\NOSUCH\\"},
      {{"-Fnone.dat"}, 6, "Can't open NONE.DAT"},
      {{"-Enone.ext"}, 6, "Can't open none.ext"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.args.front());
    tempdir d;
    d.put("TRELX.DAT", patterns);
    runresult res = runtrellox(r.args, d.path);
    EXPECT_EQ(res.status, r.status);
    EXPECT_EQ(res.err, dos(std::string("\n\nERROR :\n") + r.message + "\n"));
    EXPECT_TRUE(res.out.ends_with(endout()));
  }
}

TEST(walk, longlistdirectory) {
  // A lists directory path of any length is used whole, never cut.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  const std::string deep = std::string(60, 'a') + "/" + std::string(60, 'b');
  d.put(deep + "/list.txt", "SCAN87.ZIP 1 x\r\n");
  const std::string dir = std::string(60, 'A') + "\\" + std::string(60, 'B');
  runresult res = runtrellox({"-D" + std::string(60, 'a') + "\\" + std::string(60, 'b')}, d.path);
  EXPECT_EQ(res.status, 0) << res.err;
  EXPECT_TRUE(has(res.out, dos("\n\nFILELIST : " + dir + "\\list.txt\n\n   1 SCAN87.ZIP")))
      << res.out;
}

TEST(walk, emptydirectory) {
  tempdir d;
  d.put("TRELX.DAT", patterns);
  std::filesystem::create_directory(d.path + "/empty");
  runresult res = runtrellox({"-Dempty"}, d.path);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out, bannerout() + endout());
}

TEST(endofrun, unwritablereport) {
  // A report that cannot be written never ends as a success.
  for (outto where : {outto::devfull, outto::closed}) {
    SCOPED_TRACE(where == outto::devfull ? "/dev/full" : "closed");
    tempdir d;
    d.put("TRELX.DAT", patterns);
    d.put("list.txt", "SCAN87.ZIP 1 x\r\n");
    runresult res = runtrellox({}, d.path, "", where);
    EXPECT_EQ(res.status, 5);
    EXPECT_EQ(res.err, dos("\n\nERROR :\nCan't write the report\n"));
  }
}

TEST(start, closedstandarddescriptors) {
  // No file the run opens takes the place of a closed standard descriptor:
  // the patterns file is not read as the keyboard, and neither the report
  // nor the error block reaches the terminal through its console.
  const std::string list = "SCAN87.ZIP \x1b]0;renamed\x07\r\nSCAN87.ARJ 2\r\n";
  {
    // A pattern's line read back from a patterns file larger than the
    // reader's buffer moves the file's offset to bytes that are still
    // unread.
    SCOPED_TRACE("standard input closed");
    tempdir d;
    std::string big = patterns;
    while (big.size() < (1 << 20)) big += "; a comment line to make the file large\r\n";
    d.put("TRELX.DAT", big);
    d.put("list.txt", list);
    runresult res = runtrellox({}, d.path, "", outto::file, infrom::closed);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    EXPECT_TRUE(has(res.out, dos("2 warnings sent\n"))) << res.out;
  }
  struct row {
    const char* name;
    ptyopts opts;
    bool patterns;
    int status;
    const char* unseen;  // never on the terminal
  } rows[] = {
      {"standard output closed", {ptyout::closed}, true, 5, "FILELIST"},
      {"standard error closed", {ptyout::file, true}, false, 6, "Can't open"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    tempdir d;
    if (r.patterns) d.put("TRELX.DAT", patterns);
    d.put("list.txt", list);
    ptyrun p({}, d.path, r.opts);
    EXPECT_EQ(p.wait(), r.status) << p.screen;
    EXPECT_FALSE(has(p.screen, r.unseen)) << p.screen;
    EXPECT_FALSE(has(p.screen, "\x1b]0;")) << p.screen;
  }
}

TEST(endofrun, nonblockingreport) {
  // A non-blocking pipe that is full is waited for: the report, far larger
  // than the pipe, arrives whole, as it is written to a file.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  std::string list;
  for (int i = 0; i < 5000; ++i) list += "SCAN87.ZIP " + std::to_string(i) + " x\r\n";
  d.put("list.txt", list);
  runresult file = runtrellox({}, d.path);
  ASSERT_EQ(file.status, 0);
  ASSERT_GT(file.out.size(), 4u << 16);
  runresult slow = runtrellox({}, d.path, "", outto::slowpipe);
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.err, "");
  EXPECT_EQ(slow.out.size(), file.out.size());
  EXPECT_TRUE(slow.out == file.out);
}

TEST(endofrun, devnullrunsasadevice) {
  // The null device is a character device: nothing is counted, so no
  // warnings line, and the run ends normally.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("list.txt", "SCAN87.ZIP 1 x\r\n");
  runresult res = runtrellox({}, d.path, "", outto::devnull);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "");
}

std::string copybinary(const tempdir& d, const std::string& name) {
  std::string to = d.path + "/" + name;
  std::filesystem::copy_file(TRELLOX_BINARY, to);
  return to;
}

TEST(selfcheck, alteredcopywarnsandruns) {
  tempdir d;
  d.put("TRELX.DAT", patterns);
  std::string same = copybinary(d, "same");
  std::string altered = copybinary(d, "altered");
  {
    std::fstream f(altered, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto at = bytes.find("Take a look at the documentation");
    ASSERT_NE(at, std::string::npos);
    f.seekp(at);
    f.put('t');
  }
  runresult ok = runbin(same, {}, d.path);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");
  runresult bad = runbin(altered, {}, d.path);
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.err, dos("WARNING : the program file " + altered + " has been altered\n"));
  EXPECT_EQ(bad.out, ok.out);
}

TEST(console, redirectedreportcountsonterminal) {
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("list.txt", "SCAN87.ZIP 1 x\r\nSCAN87.ARJ 2 y\r\nscan87.lzh 3 z\r\n");
  ptyrun p({}, d.path, true);
  int status = p.wait();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(has(p.screen, "Trellox 0.7")) << p.screen;
  EXPECT_TRUE(has(p.screen, "Parsing parameters and config. files ...")) << p.screen;
  // The terminal itself turns each line feed into CR LF.
  EXPECT_TRUE(has(p.screen, "\rWait please ... Amount of warnings sent :\r\r\n0\r1")) << p.screen;
  // The last count stands on a line of its own: the shell's prompt goes below.
  EXPECT_TRUE(p.screen.ends_with("\r3\r\r\n")) << p.screen;
  std::string report = d.get(".report");
  EXPECT_TRUE(has(report, dos("3 warnings sent\n"))) << report;
}

TEST(console, errorwithredirectedreportmarksconsole) {
  tempdir d;
  ptyrun p({}, d.path, true);
  EXPECT_EQ(p.wait(), 6);
  EXPECT_TRUE(has(p.screen, "Parsing parameters and config. files ...ERROR")) << p.screen;
}

TEST(console, errorontheterminalpausesforakey) {
  tempdir d;  // no patterns file: the run ends with code 6
  ptyrun p({}, d.path, false);
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...")) << p.screen;
  EXPECT_TRUE(p.waitsforkey()) << "the pause did not wait";
  p.type("k");
  EXPECT_EQ(p.wait(), 6);
  EXPECT_TRUE(has(p.screen, "Can't open TRELX.DAT")) << p.screen;
  EXPECT_TRUE(has(p.screen, "END")) << p.screen;
}

TEST(console, usageontheterminalpausestwice) {
  tempdir d;
  ptyrun p({"-?"}, d.path, false);
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...")) << p.screen;
  EXPECT_FALSE(has(p.screen, "  V : Verbose mode"));
  p.type("a");
  ASSERT_TRUE(p.waitfor("Take a look at the documentation !")) << p.screen;
  auto second = p.screen.find("Take a look at the documentation !");
  ASSERT_TRUE(p.waitfor("Hit a key to continue ...", 20, second)) << p.screen;
  p.type("b");
  EXPECT_EQ(p.wait(), 20);
  EXPECT_TRUE(has(p.screen, "  V : Verbose mode"));
}

}  // namespace
