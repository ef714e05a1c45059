// Faults from the world outside, through the built binary: a filelist that
// cannot be opened, a binary file, a huge file, lines and first words of
// some hundred megabytes as filelists, NUL and Ctrl-Z bytes inside lines,
// odd entries in the lists directory, and a pause with no keyboard behind
// it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const std::string patterns = "SCAN87,It's a hack !\r\n";
const std::string patline = "SCAN87,It's a hack !\n";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string heading(const std::string& path) { return "\n\nFILELIST : " + path + "\n\n"; }

// A test 1 warning on SCAN87 for name at line, with the remainder rest and
// the pattern line read back, before the line ends become CR LF.
std::string warning(const std::string& name, long line, const std::string& rest,
                    const std::string& back = patline) {
  char first[80];
  std::snprintf(first, sizeof first, "   1 %-12s - SCAN87       (line %6ld) :\n", name.c_str(),
                line);
  return first + rest + back + "\n";
}

std::string summary(int count) { return std::to_string(count) + " warnings sent\n"; }

TEST(faults, unopenablefilelist) {
  // The run ends at the first filelist it cannot open, after its heading;
  // the filelists after it are not scanned. Run as root, a copy of the
  // binary is started as an unprivileged user, for whom mode 000 means no
  // access; the copy sits in a subfolder, which the walk passes over.
  tempdir d;
  chmod(d.path.c_str(), 0755);
  d.put("TRELX.DAT", patterns);
  d.put("A.TXT", "SCAN87.ZIP 1 x\r\n");
  d.put("B.TXT", "SCAN87.ZIP 2 y\r\n");
  chmod((d.path + "/A.TXT").c_str(), 0);
  runresult res;
  if (geteuid() == 0) {
    std::string bin = d.path + "/bin/trellox";
    fs::create_directory(d.path + "/bin");
    fs::copy_file(TRELLOX_BINARY, bin);
    res = runbin("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", bin},
                 d.path);
  } else {
    res = runtrellox({}, d.path);
  }
  EXPECT_EQ(res.status, 6);
  EXPECT_EQ(res.err, dos("\n\nERROR :\nCan't open A.TXT\n"));
  EXPECT_EQ(res.out, bannerout() + dos(heading("A.TXT")) + endout());
}

TEST(faults, binaryfilelist) {
  // Every byte value, NULs, overlong lines: the test program itself as a
  // filelist, at the highest level, verbose, with an extension table.
  tempdir d;
  d.put("TRELX.DAT", "SCAN87,hack\r\nELF,first bytes\r\nLIBC,runtime\r\nGTEST,tests\r\n");
  d.put("EXT.DAT", "SO\r\nC\r\n");
  fs::create_directory(d.path + "/lists");
  fs::copy_file("/proc/self/exe", d.path + "/lists/BINARY.EXE");
  runresult res = runtrellox({"-Dlists", "-EEXT.DAT", "-L3", "-V"}, d.path);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "");
  EXPECT_TRUE(has(res.out, dos(heading("LISTS\\BINARY.EXE"))));
  EXPECT_TRUE(res.out.ends_with(endout()));
}

// One filelist written twice, as LIST.TXT of 1 and of 300 megabytes in the
// folders small and huge, and each scanned on its own on one CPU with the
// peak resident memory of its run; the huge one again on every CPU.
struct sizedruns {
  runresult small, huge;
  long smallkb = 0, hugekb = 0, spreadkb = 0;
  std::size_t spreadout = 0;  // the hash of the report on every CPU
};

template <typename writer>
sizedruns runsized(writer&& write, const std::vector<std::string>& args = {}) {
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("EXT.DAT", "EXE\r\n");
  fs::create_directory(d.path + "/small");
  fs::create_directory(d.path + "/huge");
  write(d.path + "/small/LIST.TXT", 1);
  write(d.path + "/huge/LIST.TXT", 300);
  sizedruns runs;
  // A child's peak counts what this process holds when it forks, so the
  // huge report of one run is let go of before the next.
  auto with = [&](std::vector<std::string> v) {
    v.insert(v.end(), args.begin(), args.end());
    return v;
  };
  std::string spread = runpeak(TRELLOX_BINARY, with({"-Dhuge"}), d.path, runs.spreadkb).out;
  runs.spreadout = std::hash<std::string>{}(spread);
  std::string().swap(spread);
  runs.small =
      runpeak(taskset, with({"-c", cpulist(1), TRELLOX_BINARY, "-Dsmall"}), d.path, runs.smallkb);
  runs.huge =
      runpeak(taskset, with({"-c", cpulist(1), TRELLOX_BINARY, "-Dhuge"}), d.path, runs.hugekb);
  return runs;
}

// Memory stays bounded whatever the input: on one CPU a huge filelist costs
// what a small one does; on every CPU a few MiB more for each.
void bounded(const sizedruns& runs) {
  EXPECT_GT(runs.smallkb, 0);
  EXPECT_LE(runs.hugekb, runs.smallkb + 4096) << "peak resident memory in KiB";
  EXPECT_EQ(runs.spreadout, std::hash<std::string>{}(runs.huge.out));
  EXPECT_LE(runs.spreadkb, runs.smallkb + 4096 + 2048 * cpusnow()) << "peak resident memory in KiB";
  if (cpusnow() <= 15) {
    EXPECT_LT(runs.spreadkb, 64 << 10);
  }
}

// Checks the two runs of runs on one CPU: exit status 0, nothing on
// standard error, and what check says of the report, given the folder as
// the report names it and the bytes of each long run its filelist holds.
template <typename checker>
void eachrun(const sizedruns& runs, checker&& check) {
  struct row {
    const char* name;
    const runresult& res;
    const char* dir;
    int mb;
  } rows[] = {{"small", runs.small, "SMALL", 1}, {"huge", runs.huge, "HUGE", 300}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.res.status, 0);
    EXPECT_EQ(r.res.err, "");
    check(r.res.out, std::string(r.dir), static_cast<std::size_t>(r.mb) << 20);
  }
}

// A filelist of chunks copies of about a megabyte of ordinary lines, then
// one line that warns, then a few ordinary lines. Returns the number of the
// line that warns.
long writehuge(const std::string& path, int chunks) {
  const std::string line = "NORMAL.ZIP    1024 01-01-95 An ordinary upload of no interest\r\n";
  const long perchunk = (1 << 20) / static_cast<long>(line.size());
  std::string chunk;
  for (long i = 0; i < perchunk; ++i) chunk += line;
  std::ofstream f(path, std::ios::binary);
  for (int i = 0; i < chunks; ++i) f << chunk;
  f << "SCAN87.ZIP 1 the one\r\n";
  for (int i = 0; i < 10; ++i) f << line;
  return chunks * perchunk + 1;
}

TEST(faults, hugefilelist) {
  // The scanner keeps one line at a time: a file of some hundred megabytes
  // gives its one warning with no more memory than a file of one megabyte.
  long smallline = 0, hugeline = 0;
  auto write = [&](const std::string& path, int mb) {
    long& line = mb == 1 ? smallline : hugeline;
    line = writehuge(path, mb);
  };
  sizedruns runs = runsized(write);

  struct row {
    const char* name;
    const runresult& res;
    const char* dir;
    long line;
  } rows[] = {{"small", runs.small, "SMALL", smallline}, {"huge", runs.huge, "HUGE", hugeline}};
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.res.status, 0);
    EXPECT_EQ(r.res.err, "");
    std::string want = heading(std::string(r.dir) + "\\LIST.TXT") +
                       warning("SCAN87.ZIP", r.line, "1 the one\n") + summary(1);
    EXPECT_EQ(r.res.out, bannerout() + dos(want) + endout());
  }
  bounded(runs);
}

// A filelist whose lines run on for mb megabytes without a line feed: one
// of NUL bytes only, one whose first word goes on in NUL bytes past its
// name, one with a name and a remainder of 'A', then a short line.
void writelonglines(const std::string& path, int mb) {
  const std::string nuls(1 << 20, '\0');
  const std::string as(1 << 20, 'A');
  std::ofstream f(path, std::ios::binary);
  for (int i = 0; i < mb; ++i) f << nuls;
  f << "\r\nSCAN87.ZIP" << '\0';
  for (int i = 0; i < mb; ++i) f << nuls;
  f << " after the NULs\r\nSCAN87.ZIP ";
  for (int i = 0; i < mb; ++i) f << as;
  f << " end of it\r\nSCAN87.ARJ 4 last\r\n";
}

TEST(faults, longlines) {
  // A line is one line however long, but it is never held whole: lines of
  // some hundred megabytes cost no more memory than lines of one, and the
  // remainder of such a line still goes out whole.
  sizedruns runs = runsized(writelonglines);
  eachrun(runs, [](const std::string& out, const std::string& dir, std::size_t run) {
    // The remainder of line 3 is the run of 'A', then " end of it".
    std::string third = warning("SCAN87.ZIP", 3, "", "");
    third.pop_back();  // its first line only
    std::string head = bannerout() + dos(heading(dir + "\\LIST.TXT") +
                                         warning("SCAN87.ZIP", 2, "after the NULs\n") + third);
    std::string tail =
        dos(" end of it\n" + patline + "\n" + warning("SCAN87.ARJ", 4, "4 last\n") + summary(3)) +
        endout();
    ASSERT_EQ(out.size(), head.size() + run + tail.size());
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_EQ(out.find_first_not_of('A', head.size()), head.size() + run);
    EXPECT_EQ(out.substr(head.size() + run), tail);
  });
  bounded(runs);
}

// A filelist whose first words run on for mb megabytes: a name that warns,
// printed whole; a name left out for its extension, its verbose line
// printing it whole as written; a directory part before a short name; a
// name that a NUL byte ends, the word going on past it; then a short line.
void writelongwords(const std::string& path, int mb) {
  const std::string as(1 << 20, 'a');
  const std::string bs(1 << 20, 'b');
  const std::string dirs = std::string((1 << 20) - 1, 'd') + "\\";
  const std::string nuls(1 << 20, '\0');
  std::ofstream f(path, std::ios::binary);
  f << "scan87";
  for (int i = 0; i < mb; ++i) f << as;
  f << ".zip 1 the first\r\n";
  for (int i = 0; i < mb; ++i) f << bs;
  f << ".EXE 2 left out\r\n";
  for (int i = 0; i < mb; ++i) f << dirs;
  f << "SCAN87.ARJ 3 dirs\r\nSCAN87.LZH" << '\0';
  for (int i = 0; i < mb; ++i) f << nuls;
  f << " 4 after the NUL\r\nSCAN87.ZIP 5 last\r\n";
}

// Whether text is made of parts in order: each either a text that stands
// there as it is or a run of n copies of one byte.
struct part {
  std::string text;
  char c = 0;
  std::size_t n = 0;
};
bool madeof(const std::string& text, const std::vector<part>& parts) {
  std::size_t at = 0;
  for (const part& p : parts) {
    if (p.n == 0) {
      if (text.compare(at, p.text.size(), p.text) != 0) return false;
      at += p.text.size();
    } else {
      if (text.size() < at + p.n || text.find_first_not_of(p.c, at) < at + p.n) return false;
      at += p.n;
    }
  }
  return at == text.size();
}

TEST(faults, longfirstwords) {
  // A first word is never held whole: first words of some hundred
  // megabytes cost no more memory than words of one, and a name that long
  // still goes out whole, read back from the filelist, in its warning and
  // in the verbose line of a name left out for its extension.
  sizedruns runs = runsized(writelongwords, {"-V", "-EEXT.DAT"});
  eachrun(runs, [](const std::string& out, const std::string& dir, std::size_t run) {
    std::string verbose =
        "Files using following extensions will be ignored :\nEXE \n\n"
        "Patterns (in file TRELX.DAT) :\n*SCAN87*.*\n\nLevel : 2\n\n";
    std::vector<part> want = {
        {bannerout() + dos(verbose + heading(dir + "\\LIST.TXT") + "   1 SCAN87")},
        {"", 'A', run},
        {dos(".ZIP - SCAN87       (line      1) :\n1 the first\n" + patline +
             "\nNot scanned (extension) : ")},
        {"", 'b', run},
        {dos(".EXE\n" + warning("SCAN87.ARJ", 3, "3 dirs\n") +
             warning("SCAN87.LZH", 4, "4 after the NUL\n") + warning("SCAN87.ZIP", 5, "5 last\n") +
             summary(4)) +
         endout()},
    };
    EXPECT_TRUE(madeof(out, want)) << out.substr(0, 600);
  });
  bounded(runs);
}

TEST(faults, longpatternline) {
  // A pattern's line is read back in pieces as it is printed: a line of
  // a hundred megabytes costs no more memory than a short one, and is
  // printed whole at every warning. The runs are measured with no copy of
  // a line or of a report held here (a child's peak counts what its parent
  // held when it was started): each report is kept as its hash.
  struct run {
    int kib = 0;  // the length of the pattern's line
    int status = -1;
    std::string err;
    std::size_t outsize = 0, outhash = 0;
    long kb = 0;
  } runs[2];
  runs[0].kib = 64;
  runs[1].kib = 100 << 10;
  for (run& r : runs) {
    tempdir d;
    {
      std::ofstream f(d.path + "/TRELX.DAT", std::ios::binary);
      f << "SCAN87,";
      const std::string kib(1 << 10, 'd');
      for (int i = 0; i < r.kib; ++i) f << kib;
      f << "\r\n";
    }
    d.put("lists/A.TXT", "SCAN87.ZIP 1 x\r\nSCAN87.ARJ 2 y\r\n");
    runresult res = runpeak(TRELLOX_BINARY, {"-Dlists"}, d.path, r.kb);
    r.status = res.status;
    r.err = res.err;
    r.outsize = res.out.size();
    r.outhash = std::hash<std::string>{}(res.out);
  }
  for (run& r : runs) {
    SCOPED_TRACE(r.kib);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string back =
        "SCAN87," + std::string(static_cast<std::size_t>(r.kib) << 10, 'd') + "\n";
    std::string want = bannerout() +
                       dos(heading("LISTS\\A.TXT") + warning("SCAN87.ZIP", 1, "1 x\n", back) +
                           warning("SCAN87.ARJ", 2, "2 y\n", back) + summary(2)) +
                       endout();
    EXPECT_EQ(r.outsize, want.size());
    EXPECT_EQ(r.outhash, std::hash<std::string>{}(want));
  }
  EXPECT_GT(runs[0].kb, 0);
  EXPECT_LE(runs[1].kb, runs[0].kb + 4096) << "peak resident memory in KiB";
}

TEST(faults, nulandctrlz) {
  // A NUL byte ends the listed name but not the line: the remainder keeps
  // it, and the next lines are scanned and counted. In a filelist a Ctrl-Z
  // ends the file only when nothing but padding follows it, and then in
  // that filelist only; anywhere else it is a byte of its line. In the
  // patterns file any Ctrl-Z ends the file.
  struct row {
    const char* name;
    std::string pats;
    std::string list;  // A.TXT; B.TXT after it always warns once
    std::string body;  // what A.TXT gives after its heading
    int count;         // warnings in the whole run
  } rows[] = {
      {"nul in the name", patterns,
       "SCAN87.ZIP\0junk 1 x\r\nDISK\0SCAN87.ZIP 2\r\nSCAN87.ARJ 3 y\r\n"s,
       warning("SCAN87.ZIP", 1, "1 x\n") + warning("SCAN87.ARJ", 3, "3 y\n"), 3},
      {"nul in the remainder", patterns, "SCAN87.ZIP a\0b\r\nSCAN87.ARJ c\r\n"s,
       warning("SCAN87.ZIP", 1, "a\0b\n"s) + warning("SCAN87.ARJ", 2, "c\n"), 3},
      {"nul first", patterns, "\0SCAN87.ZIP 1\r\nSCAN87.ARJ 2\r\n"s,
       warning("SCAN87.ARJ", 2, "2\n"), 2},
      {"ctrl-z inside a line", patterns,
       "SCAN87.ZIP before\x1aSCAN87.ARJ after\r\nSCAN87.LZH 2\r\n",
       warning("SCAN87.ZIP", 1, "before\x1aSCAN87.ARJ after\n") + warning("SCAN87.LZH", 2, "2\n"),
       3},
      {"ctrl-z first on a line", patterns, "SCAN87.ZIP 1\r\n\x1aSCAN87.ARJ 2\r\nSCAN87.LZH 3\r\n",
       warning("SCAN87.ZIP", 1, "1\n") + warning("\x1aSCAN87.ARJ", 2, "2\n") +
           warning("SCAN87.LZH", 3, "3\n"),
       4},
      {"ctrl-z and padding to the end", patterns, "SCAN87.ZIP 1\x1a\r\n\x1a\0 \t\r\n"s,
       warning("SCAN87.ZIP", 1, "1"), 2},
      {"ctrl-z before padding and more", patterns,
       "SCAN87.ZIP 1\x1a\r\n\x1a\0 \t\r\nSCAN87.ARJ 2\r\n"s,
       warning("SCAN87.ZIP", 1, "1\x1a\n") + warning("SCAN87.ARJ", 3, "2\n"), 3},
      {"ctrl-z in the patterns file", "SCAN87,It's\x1a a hack\r\nDISKFIX,never read\r\n",
       "SCAN87.ZIP 1\r\nDISKFIX.ZIP 2\r\n", warning("SCAN87.ZIP", 1, "1\n", "SCAN87,It's"), 2},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    tempdir d;
    d.put("TRELX.DAT", r.pats);
    d.put("A.TXT", r.list);
    d.put("B.TXT", "SCAN87.ZIP tail\r\n");
    runresult res = runtrellox({}, d.path);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    // A Ctrl-Z ends the pattern's line read back, line end and all.
    const std::string back = r.pats == patterns ? patline : "SCAN87,It's";
    std::string want = heading("A.TXT") + r.body + heading("B.TXT") +
                       warning("SCAN87.ZIP", 1, "tail\n", back) + summary(r.count);
    EXPECT_EQ(res.out, bannerout() + dos(want) + endout());
  }
}

TEST(faults, oddentriesinlistsdir) {
  // Only regular files are filelists (a link to one counts): a FIFO is
  // never opened, so nothing waits for a writer.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("lists/A.TXT", "SCAN87.ZIP 1 x\r\n");
  d.put("lists/SUB/IN.TXT", "SCAN87.ZIP 2 y\r\n");
  ASSERT_EQ(mkfifo((d.path + "/lists/FIFO").c_str(), 0644), 0);
  fs::create_symlink("nowhere", d.path + "/lists/DANGLING");
  fs::create_symlink("A.TXT", d.path + "/lists/LINK.TXT");
  runresult res = runtrellox({"-Dlists"}, d.path);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "");
  std::string want = heading("LISTS\\A.TXT") + warning("SCAN87.ZIP", 1, "1 x\n") +
                     heading("LISTS\\LINK.TXT") + warning("SCAN87.ZIP", 1, "1 x\n") + summary(2);
  EXPECT_EQ(res.out, bannerout() + dos(want) + endout());
}

TEST(faults, unreadablefilelist) {
  // A read that fails ends the run as a filelist that cannot be opened,
  // after the report so far; the filelists after it are not scanned. The
  // process's own memory, through a link, fails its first read.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("lists/A.TXT", "SCAN87.ZIP 1 x\r\n");
  fs::create_symlink("/proc/self/mem", d.path + "/lists/B.TXT");
  d.put("lists/C.TXT", "SCAN87.ZIP 3 z\r\n");
  runresult res = runtrellox({"-Dlists"}, d.path);
  EXPECT_EQ(res.status, 6);
  EXPECT_EQ(res.err, dos("\n\nERROR :\nCan't read LISTS\\B.TXT\n"));
  std::string want = heading("LISTS\\A.TXT") + warning("SCAN87.ZIP", 1, "1 x\n") +
                     heading("LISTS\\B.TXT") + summary(1);
  EXPECT_EQ(res.out, bannerout() + dos(want) + endout());
}

TEST(faults, entrynamestakenastheyare) {
  // An entry of the lists directory is opened inside it by its exact name:
  // a backslash or a drive in a Linux file name is a byte of the name, and
  // never leads to a file elsewhere. The heading shows the path as built.
  tempdir d;
  std::string dosdir = d.path;
  for (char& c : dosdir) c = c == '/' ? '\\' : c;
  const std::string drive = "C:" + dosdir + "\\secret\\s.txt";
  d.put("secret/s.txt", "SCAN87.ZIP elsewhere\r\n");
  d.put("up.txt", "SCAN87.ZIP elsewhere\r\n");
  d.put(drive, "SCAN87.ZIP drive\r\n");
  d.put("a\\b.txt", "SCAN87.ZIP backslash\r\n");
  d.put("lists/x\\..\\..\\up.txt", "SCAN87.ZIP dots\r\n");
  d.put("lists/x/inner.txt", "");
  struct row {
    std::vector<std::string> args;
    std::string want;  // after the banner, before the END block
  } rows[] = {
      {{"-Ftrelx.dat"},
       heading(drive) + warning("SCAN87.ZIP", 1, "drive\n") + heading("a\\b.txt") +
           warning("SCAN87.ZIP", 1, "backslash\n") + heading("up.txt") +
           warning("SCAN87.ZIP", 1, "elsewhere\n") + summary(3)},
      {{"-Dlists", "-Ftrelx.dat"},
       heading("LISTS\\x\\..\\..\\up.txt") + warning("SCAN87.ZIP", 1, "dots\n") + summary(1)},
  };
  d.put("trelx.dat", patterns);
  for (auto& r : rows) {
    SCOPED_TRACE(r.args.front());
    runresult res = runtrellox(r.args, d.path);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    EXPECT_EQ(res.out, bannerout() + dos(r.want) + endout());
  }
}

TEST(faults, pauseatendofinput) {
  // Standard output on the null device runs as on a terminal, so an error
  // pauses for a key; with standard input at its end no key can come, and
  // the pause returns. Keys typed before the pause are thrown away first.
  for (const char* in : {"", "keys typed early"}) {
    SCOPED_TRACE(in);
    tempdir d;  // no patterns file: the run ends with code 6
    runresult res = runtrellox({}, d.path, in, outto::devnull);
    EXPECT_EQ(res.status, 6);
    EXPECT_EQ(res.err, dos("\n\nERROR :\nCan't open TRELX.DAT\n"));
  }
}

TEST(faults, endlessinput) {
  // Standard input that never runs dry: the break test after a warning and
  // the pause after an error each take what is waiting, and the run ends.
  struct row {
    const char* name;
    infrom from;
    outto where;
    bool pats;
    int status;
    const char* message;
  } rows[] = {
      {"zero device, warning", infrom::zero, outto::file, true, 3, "BREAK"},
      {"endless pipe, warning", infrom::endless, outto::file, true, 3, "BREAK"},
      {"zero device, pause", infrom::zero, outto::devnull, false, 6, "Can't open TRELX.DAT"},
      {"endless pipe, pause", infrom::endless, outto::devnull, false, 6, "Can't open TRELX.DAT"},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    tempdir d;
    if (r.pats) d.put("TRELX.DAT", patterns);
    d.put("A.TXT", "SCAN87.ZIP 1 x\r\nSCAN87.ARJ 2 y\r\n");
    runresult res = runtrellox({}, d.path, "", r.where, r.from);
    EXPECT_EQ(res.status, r.status);
    EXPECT_EQ(res.err, dos(std::string("\n\nERROR :\n") + r.message + "\n"));
  }
}

}  // namespace
