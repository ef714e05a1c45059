// The argument reader in the process: the level of an L value, the
// settings each option gives, an extensions file read at once, and what
// ends the run instead (an argument that is no option, a refused
// extensions file).
#include "run/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lists/exts.h"
#include "run/usage.h"

namespace {

// The settings that the arguments give, read in order; none may fail.
settings readall(const std::vector<std::string>& args) {
  settings s;
  for (const std::string& a : args) {
    fault f;
    EXPECT_TRUE(readarg(a.c_str(), s, f)) << a << ": " << f.text;
  }
  return s;
}

TEST(options, levelvalues) {
  struct row {
    std::vector<std::string> args;
    int level;
  } rows[] = {
      {{}, 2},
      {{"-L"}, 0},
      {{"-Lx"}, 0},
      {{"-L258"}, 2},
      {{"-L-1"}, -1},
      {{"--l3"}, 3},
      {{"/L3"}, 3},
      {{"3L3"}, 3},
      {{"-L 3"}, 3},
      {{"-L\t\v-2"}, -2},
      {{"-L+5"}, 5},
      {{"-L3", "-L1"}, 1},
      {{"-L3x7"}, 3},
      {{"L-130"}, 126},
      {{"-L4294967297"}, 1},  // the low 8 bits of a number that wraps
      {{"-L-128"}, -128},
      {{"-L128"}, -128},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.empty() ? "none" : r.args.back());
    EXPECT_EQ(readall(r.args).level, r.level);
  }
}

TEST(options, settingsofeachoption) {
  settings s = readall({"-Dlists\\new", "-fmy.dat", "v", "-L3"});
  EXPECT_EQ(s.listdir, "LISTS\\NEW");
  EXPECT_EQ(s.patfile, "MY.DAT");
  EXPECT_TRUE(s.verbose);
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.extfile, "");

  settings none = readall({});
  EXPECT_EQ(none.listdir, "");
  EXPECT_EQ(none.patfile, "TRELX.DAT");
  EXPECT_FALSE(none.verbose);
  // An empty value is a value: -F alone names an empty patterns file.
  EXPECT_EQ(readall({"-F"}).patfile, "");
}

TEST(options, extensionsreadatonce) {
  char name[] = "/tmp/run-options-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  std::string dir = name;
  std::ofstream(dir + "/a.ext", std::ios::binary) << "ZIP\r\n";
  std::ofstream(dir + "/b.ext", std::ios::binary) << "arj\r\n";
  clearexts();
  // The last file read is the one the walk skips, kept as given.
  settings s = readall({"-E" + dir + "/a.ext", "-e" + dir + "/b.ext"});
  EXPECT_EQ(s.extfile, dir + "/b.ext");
  EXPECT_EQ(extcount, 2);
  EXPECT_TRUE(extfind("ARJ", 3));

  fault f;
  std::string missing = "-E" + dir + "/none.ext";
  EXPECT_FALSE(readarg(missing.c_str(), s, f));
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + dir + "/none.ext");
  clearexts();
  std::filesystem::remove_all(dir);
}

TEST(options, notanoption) {
  // No letter, an unknown letter, or a value split from its letter.
  const char* rows[] = {"/?", "-", "123", "-X", "MYFILES.TXT", "-Q", "\xe9", ""};
  for (const char* arg : rows) {
    SCOPED_TRACE(arg);
    settings s;
    fault f;
    EXPECT_FALSE(readarg(arg, s, f));
    EXPECT_EQ(f.code, usagecode);
    EXPECT_EQ(f.text, "Take a look at the documentation !");
  }
  EXPECT_EQ(usagecode, 20);
}

}  // namespace
