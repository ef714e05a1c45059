// Path splitting with the DOS rules, ASCII case folding, and DOS paths
// resolved against real directories whose names are in any case.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

// One expected split. A part the path lacks is an empty string, not null, so that EXPECT_STREQ can
// compare it, and flags holds the whole bit set that splitpath must return.
struct splitcase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* name;
  const char* ext;
  int flags;
};

// Each row goes through splitpath twice, once with buffers for the parts and once with none, and
// both calls must return the same flags. The rows pin the odd cases: "..." gives directory ".."
// and extension ".", leading spaces are skipped but a tab stays in the name, and a wildcard sets
// pathwild in the name or extension but not in the directory, as "D*R\FOO" shows.
TEST(splitpath, partsandflags) {
  const std::string longdir(70, 'D');
  const std::string dir76(76, 'E');
  // 76 + "\" + "FOO.TXT" is 84 characters: only the first 80 are looked
  // at, so the extension is never seen.
  const std::string over80 = dir76 + "\\FOO.TXT";
  const std::string longdirpath = longdir + "\\X.Y";
  // The directory of longdirpath is 70 letters and a backslash, 71 characters, of which the first
  // 65 are kept. The cut takes the backslash too, so the expected text is letters only.
  const std::string longdircut(longdir, 0, 65);
  const std::string over80cut = std::string(dir76 + "\\", 0, 65);
  // The rows hold bare pointers, so the built paths must be named strings that outlive the loop;
  // c_str() of a temporary would dangle.
  const splitcase rows[] = {
      {"FOO.", "", "", "FOO", ".", pathname | pathext},
      {"A:FOO", "A:", "", "FOO", "", pathdrive | pathname},
      {"DIR\\FOO", "", "DIR\\", "FOO", "", pathdir | pathname},
      {".\\FOO", "", ".\\", "FOO", "", pathdir | pathname},
      {".", "", ".", "", "", pathdir},
      {"..", "", "..", "", "", pathdir},
      {"...", "", "..", "", ".", pathdir | pathext},
      {"..TXT", "", ".", "", ".TXT", pathdir | pathext},
      {"", "", "", "", "", 0},
      {"FOO", "", "", "FOO", "", pathname},
      {".TXT", "", "", "", ".TXT", pathext},
      {"A.B.C", "", "", "A.B", ".C", pathname | pathext},
      {"ABCDEFGHIJ.LONGEXT", "", "", "ABCDEFGH", ".LON", pathname | pathext},
      {longdirpath.c_str(), "", longdircut.c_str(), "X", ".Y", pathdir | pathname | pathext},
      {over80.c_str(), "", over80cut.c_str(), "FOO", "", pathdir | pathname},
      {"LISTS\\*.*", "", "LISTS\\", "*", ".*", pathwild | pathext | pathname | pathdir},
      {"A?C", "", "", "A?C", "", pathwild | pathname},
      {"D*R\\FOO", "", "D*R\\", "FOO", "", pathdir | pathname},
      {"   C:\\X\\Y.Z", "C:", "\\X\\", "Y", ".Z", pathdrive | pathdir | pathname | pathext},
      {"\tFOO", "", "", "\tFOO", "", pathname},
      {"a/b/c.txt", "", "a/b/", "c", ".txt", pathdir | pathname | pathext},
      {"a/b\\", "", "a/b\\", "", "", pathdir},
      {"\\", "", "\\", "", "", pathdir},
      {"AB:C", "", "", "AB:C", "", pathname},
      {"C:", "C:", "", "", "", pathdrive},
      {"C:.", "C:", ".", "", "", pathdrive | pathdir},
      {"C:..\\X.", "C:", "..\\", "X", ".", pathdrive | pathdir | pathname | pathext},
      {"DIR\\.", "", "DIR\\.", "", "", pathdir},
  };
  for (const splitcase& row : rows) {
    SCOPED_TRACE(row.path);
    // Each size is the longest part plus its zero byte: "C:" is 2, a directory 65, a name 8, and
    // an extension 4 with its dot.
    char drive[3], dir[66], name[9], ext[5];
    // With the buffer full of 'x', a missing or misplaced zero byte shows up as extra characters
    // in the comparison.
    std::memset(dir, 'x', sizeof dir);
    EXPECT_EQ(splitpath(row.path, drive, dir, name, ext), row.flags);
    EXPECT_STREQ(drive, row.drive);
    EXPECT_STREQ(dir, row.dir);
    EXPECT_STREQ(name, row.name);
    EXPECT_STREQ(ext, row.ext);
    // Parts that are not wanted may be left out.
    EXPECT_EQ(splitpath(row.path, nullptr, nullptr, nullptr, nullptr), row.flags);
  }
}

// The punctuation and high-byte pairs differ by 0x20, just as 'A' and 'a' do: "[" is 0x5B and "{"
// is 0x7B. Folding by that bit alone, without a check for letters, would wrongly make them equal.
TEST(caserules, cmpnocasefoldsasciionly) {
  struct {
    const char* a;
    const char* b;
    bool equal;
  } rows[] = {
      {"abc", "ABC", true},    {"TrElX.DaT", "trelx.dat", true},
      {"", "", true},          {"abc", "abd", false},
      {"abc", "ab", false},    {"ab", "abc", false},
      {"[", "{", false},       {"@", "`", false},
      {"\xe4", "\xc4", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    // Only zero or nonzero is checked, not the sign. The second call swaps the arguments, so a
    // prefix such as "ab" must differ from "abc" whichever comes first.
    EXPECT_EQ(cmpnocase(row.a, row.b) == 0, row.equal);
    EXPECT_EQ(cmpnocase(row.b, row.a) == 0, row.equal);
  }
}

TEST(caserules, upcasechangesonlyatoz) {
  // An array, not a pointer to a literal, because upcase writes in place.
  char text[] = "abz AZ {`@[} 09 \xe4\xff.txt";
  upcase(text);
  EXPECT_STREQ(text, "ABZ AZ {`@[} 09 \xe4\xff.TXT");
}

class resolvepathtest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.subdir("lists");
    tmp.write("lists/new.txt", "x");
    tmp.write("Trelx.dat", "x");
    tmp.subdir("Mixed");
    // Needs a file system that tells case apart; elsewhere this name already exists and mkdir
    // fails.
    tmp.subdir("mixed");
    tmp.write("Mixed/a", "x");
    tmp.write("mixed/b", "x");
  }
  // A new fixture object is made for each test, so every test starts with an empty directory of
  // its own.
  scratch tmp;
};

TEST_F(resolvepathtest, findsnamesinanycase) {
  const std::string d = tmp.dir();
  // In byte order 'M' (0x4D) comes before 'm' (0x6D), so "MIXED" resolves to "Mixed", while
  // "mixed" matches exactly and wins. After the missing "NODIR", the rest keeps its case and only
  // the separators change.
  struct {
    std::string dos;
    std::string real;
  } rows[] = {
      {d + "\\LISTS\\NEW.TXT", d + "/lists/new.txt"},
      {d + "/lists/new.txt", d + "/lists/new.txt"},
      {d + "\\\\Lists\\\\New.Txt", d + "/lists/new.txt"},
      {d + "\\TRELX.DAT", d + "/Trelx.dat"},
      {"C:" + d + "\\LISTS\\NEW.TXT", d + "/lists/new.txt"},
      {"c:" + d + "/lists", d + "/lists"},
      {d + "\\LISTS\\", d + "/lists/"},
      // The first of several matches in byte order, unless one is exact.
      {d + "\\MIXED\\A", d + "/Mixed/a"},
      {d + "\\mixed\\B", d + "/mixed/b"},
      // What cannot be found stays as written.
      {d + "\\LISTS\\MISSING.TXT", d + "/lists/MISSING.TXT"},
      {d + "\\NODIR\\NEW.TXT", d + "/NODIR/NEW.TXT"},
      {d + "\\LISTS\\..\\TRELX.DAT", d + "/lists/../Trelx.dat"},
      {"C:\\", "/"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dos);
    EXPECT_EQ(resolvepath(row.dos.c_str()), row.real);
  }
}

TEST_F(resolvepathtest, firstcasevariantinbyteorder) {
  // Of several names that differ from the one asked for only in case, the
  // first in byte order is taken, whatever order the directory lists them
  // in: the same variants made in rising and in falling order.
  const std::vector<std::string> variants = {"ABC.TXT", "ABc.txt", "Abc.TXT",
                                             "aBC.txt", "abC.TXT", "abc.txt"};
  for (bool rising : {true, false}) {
    SCOPED_TRACE(rising ? "made in rising order" : "made in falling order");
    // Each order gets its own directory. Writing the same names again in one directory would only
    // replace the contents of existing files, not create the entries in the other order.
    std::string dir = rising ? "rise" : "fall";
    tmp.subdir(dir);
    for (std::size_t i = 0; i < variants.size(); i++)
      tmp.write(dir + "/" + variants[rising ? i : variants.size() - 1 - i], "x");
    const struct {
      const char* asked;
      const char* found;
    } rows[] = {
        {"abc.TXT", "ABC.TXT"},  // no exact match: the first variant
        {"abc.txt", "abc.txt"},  // an exact match wins
        {"aBc.TxT", "ABC.TXT"},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.asked);
      EXPECT_EQ(resolvepath((tmp.path(dir) + "\\" + r.asked).c_str()),
                tmp.path(dir) + "/" + r.found);
    }
  }
}

TEST_F(resolvepathtest, relativepathstaysrelative) {
  // With a null buffer getcwd allocates the result, which is freed below once the directory is
  // restored.
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  ASSERT_EQ(chdir(tmp.dir().c_str()), 0);
  // The results are taken while the scratch directory is current, since relative names are looked
  // up there, and are compared only after the return.
  std::string got1 = resolvepath("LISTS\\NEW.TXT");
  std::string got2 = resolvepath(".\\TRELX.DAT");
  std::string got3 = resolvepath("NOPE");
  // The working directory belongs to the whole process, so it must be put back for the tests that
  // run later.
  ASSERT_EQ(chdir(here), 0);
  free(here);
  EXPECT_EQ(got1, "lists/new.txt");
  EXPECT_EQ(got2, "./Trelx.dat");
  EXPECT_EQ(got3, "NOPE");
}

}  // namespace
