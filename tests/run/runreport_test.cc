// The report of a run: a warning is printed, then the break test ends the
// run when a key is pending, and only a redirected report counts the
// warnings that stand.
#include "run/runreport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "lists/patterns.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "run/endrun.h"
#include "scan/scanlist.h"

namespace {

class runreporttest : public testing::Test {
 protected:
  void SetUp() override {
    path = testing::TempDir() + "trellox_runreport_" + std::to_string(std::random_device{}());
    std::ofstream(path, std::ios::binary) << "DISKFIX,Trojan horse\r\n";
    fault f;
    ASSERT_TRUE(loadpatterns(path.c_str(), 1, false, f)) << f.text;
    readyscan();
    // Standard input is a pipe whose keys the test types.
    saved = dup(0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    writer = fds[1];
    kbdinit();
    outinit(false);
  }
  void TearDown() override {
    close(writer);
    dup2(saved, 0);
    close(saved);
    ttyout = false;
    std::remove(path.c_str());
  }
  // Hands the run's report one warning; returns what it printed.
  std::string take(bool& ok, fault& f) {
    testing::internal::CaptureStdout();
    ok = report.take({0, 1, 2, "DISKFIX.ZIP", "rest\n", nullptr}, f);
    outflush();
    return testing::internal::GetCapturedStdout();
  }
  runreport report;
  std::string path;
  int saved = -1;
  int writer = -1;
};

const std::string warning =
    "   1 DISKFIX.ZIP  - DISKFIX      (line      2) :\r\nrest\r\nDISKFIX,Trojan horse\r\n\r\n";

TEST_F(runreporttest, countsonlyaredirectedreport) {
  for (bool tty : {false, true}) {
    SCOPED_TRACE(tty ? "on the console" : "redirected");
    ttyout = tty;
    std::uint64_t before = warnings;
    bool ok = false;
    fault f;
    EXPECT_EQ(take(ok, f), warning);
    EXPECT_TRUE(ok);
    EXPECT_EQ(warnings, before + (tty ? 0 : 1));
  }
}

TEST_F(runreporttest, akeyendstherunafterthewarning) {
  ASSERT_EQ(write(writer, "xy", 2), 2);
  std::uint64_t before = warnings;
  bool ok = true;
  fault f;
  EXPECT_EQ(take(ok, f), warning);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.code, 3);
  EXPECT_EQ(f.text, "BREAK");
  // The keys are gone, and the warning that was printed is not counted.
  EXPECT_FALSE(keypending());
  EXPECT_EQ(warnings, before);
  // With no key pending the break test passes.
  EXPECT_TRUE(chkbreak(f));
}

TEST_F(runreporttest, warningsmadeaheadarewrittenandcountedtogether) {
  // Three warnings made ahead, the first ending at 10, the last at 30, a
  // line of a name left out after them: written whole and counted on a
  // redirected report; with a key waiting, written up to the end of the
  // first, which is not counted.
  const std::string text = "warning 1\n" + std::string(20, 'w') + "left out\n";
  madetext m{text, 10, 30, 3};
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "a key waiting" : "no key");
    if (key) {
      ASSERT_EQ(write(writer, "x", 1), 1);
    }
    ttyout = false;
    std::uint64_t before = warnings;
    fault f;
    testing::internal::CaptureStdout();
    bool ok = report.made(m, f);
    outflush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, !key);
    EXPECT_EQ(out, key ? text.substr(0, 10) : text);
    EXPECT_EQ(warnings, before + (key ? 0 : 3));
    EXPECT_EQ(f.text, key ? "BREAK" : "");
  }
}

}  // namespace
