// The run on one CPU, on two and on every CPU the tests may use: the same
// report, the same error block and the same exit status, byte for byte, for
// filelists cut into many parts, a key pressed in the middle of one, a
// filelist that cannot be opened after one, and a report that cannot be
// written at all or is cut short in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

const std::string patterns =
    "SCAN87,It's a hack !\r\nTROJAN,a trojan\r\n;comment\r\nHACK?,a hack\r\nDISK*FIX,disk\r\n";

// A filelist of about mb megabytes: lines that hit now and then among
// ordinary ones, CR LF and bare LF ends, names left out for their
// extension, remainders with NUL bytes, and a last line without a line end.
std::string biglist(int mb, unsigned seed) {
  std::mt19937 rng(seed);
  const char* names[] = {"NORMAL.ZIP", "scan87.zip", "TROJAN.ARJ", "HACKS.LZH",    "DISKXFIX.ZIP",
                         "trogan.zip", "README",     "SETUP.EXE",  "x\\hack1.zip", "PLAIN.TXT"};
  std::string text;
  while (text.size() < static_cast<std::size_t>(mb) << 20) {
    unsigned pick = rng() % 64;
    text += names[pick < 10 ? pick : 0];
    text += "    1024 01-01-95 an upload";
    if (rng() % 97 == 0) text += std::string(1, '\0') + "with a NUL";
    text += rng() % 5 == 0 ? "\n" : "\r\n";
  }
  return text + "scan87.arj the end";
}

// The run in d with args on the first cpus CPUs, standard input from in.
runresult on(int cpus, const tempdir& d, const std::vector<std::string>& args,
             const std::string& bin = TRELLOX_BINARY, const std::string& in = "") {
  std::vector<std::string> all = {"-c", cpulist(cpus), bin};
  all.insert(all.end(), args.begin(), args.end());
  return runbin(taskset, all, d.path, in);
}

// Every run against the run on one CPU; returns that one.
runresult sameeverywhere(const tempdir& d, const std::vector<std::string>& args,
                         const std::string& bin = TRELLOX_BINARY, const std::string& in = "") {
  runresult one = on(1, d, args, bin, in);
  for (int cpus : {2, cpusnow()}) {
    SCOPED_TRACE(std::to_string(cpus) + " CPUs");
    runresult got = on(cpus, d, args, bin, in);
    EXPECT_EQ(got.status, one.status);
    EXPECT_EQ(got.err, one.err);
    EXPECT_TRUE(got.out == one.out)
        << "reports of " << got.out.size() << " and " << one.out.size() << " bytes";
  }
  return one;
}

TEST(spread, samereportoneverycpu) {
  tempdir d;
  d.put("TRELX.DAT", patterns);
  d.put("EXT.DAT", "EXE\r\n");
  d.put("LISTS/A.TXT", biglist(5, 1));
  d.put("LISTS/B.TXT", "scan87.zip small\r\n");
  d.put("LISTS/C.TXT", "");
  d.put("LISTS/D.TXT",
        biglist(3, 2) + "\r\nSCAN87.ZIP before\x1a after\r\nSCAN87.ARJ after it\r\n");
  for (const char* level : {"-L1", "-L3"}) {
    SCOPED_TRACE(level);
    runresult one = sameeverywhere(d, {"-DLISTS", "-EEXT.DAT", "-V", level});
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("warnings sent"), std::string::npos);
    EXPECT_NE(one.out.find("Not scanned (extension) : SETUP.EXE"), std::string::npos);
  }
}

TEST(spread, keypressedinthemiddleofalargefilelist) {
  // The keys are waiting from the start: the run ends with BREAK after the
  // first warning, which stands in the middle of a filelist of many parts.
  tempdir d;
  d.put("TRELX.DAT", patterns);
  std::string quiet;
  while (quiet.size() < (4u << 20)) quiet += "NORMAL.ZIP    1024 01-01-95 an upload\r\n";
  d.put("LISTS/A.TXT", quiet + "SCAN87.ZIP the first\r\n" + quiet + "SCAN87.ARJ never\r\n");
  d.put("LISTS/B.TXT", "SCAN87.LZH never\r\n");
  runresult r = sameeverywhere(d, {"-DLISTS"}, TRELLOX_BINARY, "x");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("SCAN87.ZIP"), std::string::npos);
  EXPECT_EQ(r.out.find("SCAN87.ARJ"), std::string::npos);
}

TEST(spread, faultsendtherunwhereonecpuends) {
  tempdir d;
  chmod(d.path.c_str(), 0755);
  d.put("TRELX.DAT", patterns);
  d.put("LISTS/A.TXT", biglist(4, 3));
  d.put("LISTS/B.TXT", "SCAN87.ZIP not read\r\n");
  d.put("LISTS/C.TXT", "SCAN87.ZIP not read\r\n");
  chmod((d.path + "/LISTS/B.TXT").c_str(), 0);
  // A filelist that cannot be opened, after one of many parts: mode 000
  // means no access to an unprivileged user; as root, a copy of the binary
  // runs as one.
  runresult r;
  if (geteuid() == 0) {
    std::string bin = d.path + "/bin/trellox";
    fs::create_directory(d.path + "/bin");
    fs::copy_file(TRELLOX_BINARY, bin);
    std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", bin,
                                     "-DLISTS"};
    r = sameeverywhere(d, args, "/usr/bin/setpriv");
  } else {
    r = sameeverywhere(d, {"-DLISTS"});
  }
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err, dos("\n\nERROR :\nCan't open LISTS\\B.TXT\n"));
  // A report that cannot be written, every filelist readable.
  chmod((d.path + "/LISTS/B.TXT").c_str(), 0644);
  for (int cpus : {1, 2, cpusnow()}) {
    SCOPED_TRACE(cpus);
    runresult full = runbin(taskset, {"-c", cpulist(cpus), TRELLOX_BINARY, "-DLISTS"}, d.path, "",
                            outto::devfull);
    EXPECT_EQ(full.status, 5);
  }
  // A report cut short in the middle of the text of the warnings made
  // ahead: the largest file the run may write ends it with its signal, or,
  // the signal ignored, as a write that fails. Either way the report holds
  // exactly its bytes up to the limit.
  runresult whole = on(1, d, {"-DLISTS"});
  ASSERT_EQ(whole.status, 0);
  const std::size_t limit = whole.out.size() / 2 + 7;
  struct {
    const char* name;
    const char* before;  // the shell's command before the run
    int status;
    const char* err;
  } rows[] = {
      {"the limit's signal", "", 128 + SIGXFSZ, ""},
      {"the signal ignored", "trap '' XFSZ; ", 5, "\n\nERROR :\nCan't write the report\n"},
  };
  for (const auto& row : rows) {
    for (int cpus : {1, 2, cpusnow()}) {
      SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(cpus) + " CPUs");
      std::string shell =
          std::string(row.before) + "exec prlimit --fsize=" + std::to_string(limit) + " \"$@\"";
      runresult r = runbin(
          "/bin/sh", {"-c", shell, "sh", taskset, "-c", cpulist(cpus), TRELLOX_BINARY, "-DLISTS"},
          d.path);
      EXPECT_EQ(r.status, row.status);
      EXPECT_EQ(r.err, dos(row.err));
      EXPECT_TRUE(r.out == whole.out.substr(0, limit))
          << "a report of " << r.out.size() << " bytes against " << limit;
    }
  }
}

}  // namespace
