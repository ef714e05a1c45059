// The directory search: plain files only (links to them included), hidden
// names left out, in byte order, and a directory that cannot be opened
// told apart from one without files.
#include "platform/dirsearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scratch.h"

namespace {

// Every name the search gives, or {"-2"} when the directory cannot be opened.
std::vector<std::string> found(const std::string& pattern) {
  std::vector<std::string> out;
  dirfind e;
  int got = firstfile(pattern.c_str(), e);
  if (got == -2) return {"-2"};
  // Any nonzero result ends the loop, so the checks below make sure that it was the proper end,
  // -1, and that asking again still gives -1.
  for (; got == 0; got = nextfile(e)) out.push_back(e.name);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(nextfile(e), -1);
  return out;
}

class dirsearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"b.txt", "A.TXT", "a.txt", "Zeta", "a_long_name_of_a_filelist.newfiles", "NOEXT",
          ".hidden", "\xe4rger.lst"})
      tmp.write(name, "x\n");
    tmp.subdir("sub");
    tmp.write("sub/inner.txt", "x\n");
    // dir.txt, pipe.txt and dangling.txt all fit *.TXT by name, so only their kind can keep them
    // out of the results.
    tmp.subdir("dir.txt");
    ASSERT_EQ(mkfifo(tmp.path("pipe.txt").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere.txt", tmp.path("dangling.txt").c_str()), 0);
    ASSERT_EQ(symlink("b.txt", tmp.path("link.txt").c_str()), 0);
    ASSERT_EQ(symlink("sub", tmp.path("linkdir").c_str()), 0);
  }
  scratch tmp;
};

using names = std::vector<std::string>;

TEST_F(dirsearch, plainfilesinbyteorder) {
  // Capitals come before small letters, a.txt before a_long_name... because "." (0x2E) is below
  // "_" (0x5F), and the name starting with 0xE4 comes last, which holds only if bytes compare as
  // unsigned.
  const names all = {
      "A.TXT", "NOEXT",    "Zeta",        "a.txt", "a_long_name_of_a_filelist.newfiles",
      "b.txt", "link.txt", "\xe4rger.lst"};
  const std::string d = tmp.dir();
  // Either slash parts the directory from the pattern, a leading "C:" changes nothing, SUB finds
  // sub, and *.* takes NOEXT though it has no dot. No match gives an empty list; a missing
  // directory, or a plain file in its place, gives -2.
  struct {
    std::string pattern;
    names expected;
  } rows[] = {
      {d + "\\*.*", all},
      {d + "/*", all},
      {"C:" + d + "\\*.*", all},
      {d + "\\*.TXT", {"A.TXT", "a.txt", "b.txt", "link.txt"}},
      {d + "\\?.txt", {"A.TXT", "a.txt", "b.txt"}},
      {d + "\\Z*", {"Zeta"}},
      {d + "\\SUB\\*.*", {"inner.txt"}},
      {d + "\\nothing*", {}},
      {d + "\\missing\\*.*", {"-2"}},
      {d + "\\b.txt\\*.*", {"-2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(found(row.pattern), row.expected);
  }
}

TEST_F(dirsearch, emptydirectorypartisthecurrentdirectory) {
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  ASSERT_EQ(chdir(tmp.path("sub").c_str()), 0);
  names got = found("*.*");
  names viadots = found(".\\*.*");
  ASSERT_EQ(chdir(here), 0);
  free(here);
  EXPECT_EQ(got, names{"inner.txt"});
  EXPECT_EQ(viadots, names{"inner.txt"});
}

TEST_F(dirsearch, emptydirectorygivesnone) {
  tmp.subdir("empty");
  dirfind e;
  EXPECT_EQ(firstfile((tmp.dir() + "\\EMPTY\\*.*").c_str(), e), -1);
}

TEST_F(dirsearch, newsearchstartsafresh) {
  dirfind e;
  ASSERT_EQ(firstfile((tmp.dir() + "\\*.*").c_str(), e), 0);
  ASSERT_EQ(nextfile(e), 0);
  // The first search still has six of its eight files to give; the same dirfind must drop them, or
  // the last nextfile would return one instead of -1.
  ASSERT_EQ(firstfile((tmp.dir() + "\\SUB\\*.*").c_str(), e), 0);
  EXPECT_EQ(e.name, "inner.txt");
  EXPECT_EQ(nextfile(e), -1);
}

TEST_F(dirsearch, sizesofthefilesfound) {
  // A link gives the size of the file it leads to.
  tmp.write("big.txt", std::string(70000, 'x'));
  tmp.write("empty.txt", "");
  dirfind e;
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (int r = firstfile((tmp.dir() + "\\*.txt").c_str(), e); r == 0; r = nextfile(e))
    got.emplace_back(e.name, e.size);
  // link.txt counts 2 bytes, those of b.txt; the link itself would measure 5, the length of its
  // target's name.
  std::vector<std::pair<std::string, std::int64_t>> want = {{"A.TXT", 2},     {"a.txt", 2},
                                                            {"b.txt", 2},     {"big.txt", 70000},
                                                            {"empty.txt", 0}, {"link.txt", 2}};
  EXPECT_EQ(got, want);
}

// Entries looked at by several threads: the same files and sizes, in the
// same order, whatever the number of threads and the stretches they take,
// with every kind of entry among them.
TEST_F(dirsearch, entrieslookedatbyseveralthreads) {
  tmp.subdir("many");
  std::vector<std::pair<std::string, std::int64_t>> want;
  for (int i = 0; i < 700; ++i) {
    // Four digits throughout keep creation order equal to byte order, so want needs no sorting.
    std::string name = "f" + std::to_string(1000 + i);
    std::string path = tmp.path("many/" + name);
    // The first test that fits decides the kind: 38 leaves 3 when divided by 7 and 5 by 11, and
    // becomes a directory, not a pipe.
    if (i % 7 == 3) {
      tmp.subdir("many/" + name);
    } else if (i % 11 == 5) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (i % 13 == 6) {
      // f1000 is the plain file made for i = 0, which has no bytes, hence the size 0.
      ASSERT_EQ(symlink("f1000", path.c_str()), 0);
      want.emplace_back(name, 0);
    } else if (i % 17 == 8) {
      ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
    } else {
      tmp.write("many/" + name, std::string(static_cast<std::size_t>(i), 'x'));
      want.emplace_back(name, i);
    }
  }
  // 1000 threads are more than the 700 entries, so the search must also cope with more threads
  // than work.
  for (int threads : {1, 2, 3, 4, 16, 1000}) {
    SCOPED_TRACE(threads);
    dirfind e;
    std::vector<std::pair<std::string, std::int64_t>> got;
    for (int r = firstfile((tmp.dir() + "\\many\\*.*").c_str(), e, threads); r == 0;
         r = nextfile(e))
      got.emplace_back(e.name, e.size);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
