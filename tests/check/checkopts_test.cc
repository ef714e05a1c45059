// The command line of trellox-check: options anywhere, values attached or
// next, long names cut short, and every wrong command line with its message.
#include "check/checkopts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using args = std::vector<std::string>;

// Every row must be accepted. A row that names no level or format expects level 2 and fmttext, so
// those are the defaults pinned here.
TEST(checkopts, settings) {
  struct row {
    args in;
    int level;
    args exts;
    checkformat format;
    std::string patfile;
    args lists;
  };
  // The first argument that is no option is the patterns file and the rest are lists, wherever the
  // options stand. A repeated level replaces the one before, so -L3 -L1 gives 1, while each
  // extensions file is added in the order given. After "--" nothing is an option, so "-L3" there
  // becomes the patterns file; a lone "-" is a plain argument too. In "-EL" the L is the value of
  // E, not the start of a level.
  const std::vector<row> rows = {
      {{"P.DAT"}, 2, {}, fmttext, "P.DAT", {}},
      {{"P.DAT", "a", "b"}, 2, {}, fmttext, "P.DAT", {"a", "b"}},
      {{"-L3", "P.DAT"}, 3, {}, fmttext, "P.DAT", {}},
      {{"-L", "1", "P.DAT"}, 1, {}, fmttext, "P.DAT", {}},
      {{"--level=3", "P.DAT"}, 3, {}, fmttext, "P.DAT", {}},
      {{"--level", "3", "P.DAT"}, 3, {}, fmttext, "P.DAT", {}},
      {{"--lev=1", "P.DAT"}, 1, {}, fmttext, "P.DAT", {}},
      {{"P.DAT", "lists", "-L3"}, 3, {}, fmttext, "P.DAT", {"lists"}},
      {{"-E", "X.DAT", "-EY.DAT", "--extensions=Z", "--ext", "W", "P"},
       2,
       {"X.DAT", "Y.DAT", "Z", "W"},
       fmttext,
       "P",
       {}},
      {{"--format=tsv", "P"}, 2, {}, fmttsv, "P", {}},
      {{"--format", "json", "P"}, 2, {}, fmtjson, "P", {}},
      {{"--fo=text", "P"}, 2, {}, fmttext, "P", {}},
      {{"-L3", "-L1", "P"}, 1, {}, fmttext, "P", {}},
      {{"--", "-L3", "-x"}, 2, {}, fmttext, "-L3", {"-x"}},
      {{"P", "--", "--help"}, 2, {}, fmttext, "P", {"--help"}},
      {{"-", "P"}, 2, {}, fmttext, "-", {"P"}},
      {{"-EL", "P"}, 2, {"L"}, fmttext, "P", {}},
      {{"--e", "X", "P"}, 2, {"X"}, fmttext, "P", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.in));
    // Made anew for each row, so that no extensions file or level of an earlier row can show up in
    // this one.
    checkopts o;
    std::string error;
    ASSERT_TRUE(readcheckopts(r.in, o, error)) << error;
    EXPECT_EQ(o.level, r.level);
    EXPECT_EQ(o.extfiles, r.exts);
    EXPECT_EQ(o.format, r.format);
    EXPECT_EQ(o.patfile, r.patfile);
    EXPECT_EQ(o.lists, r.lists);
    // This matters for the row with "--help" after "--", where the word must land in lists and
    // leave the flag unset.
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
  }
}

TEST(checkopts, helpandversion) {
  // None but one of these names a patterns file, so asking for help lifts that demand. In "-hL3"
  // the h takes no value and further letters may follow it.
  const std::vector<args> help = {{"--help"}, {"-h"}, {"--he"}, {"P.DAT", "--help"}, {"-hL3"}};
  for (const args& in : help) {
    SCOPED_TRACE(testing::PrintToString(in));
    checkopts o;
    std::string error;
    ASSERT_TRUE(readcheckopts(in, o, error)) << error;
    EXPECT_TRUE(o.help);
  }
  checkopts o;
  std::string error;
  ASSERT_TRUE(readcheckopts({"--vers"}, o, error)) << error;
  EXPECT_TRUE(o.version);
}

TEST(checkopts, wrongcommandlines) {
  struct row {
    args in;
    const char* error;
  };
  // An empty value differs from a missing one: "--level=" is an invalid level '', while "--level"
  // at the end lacks its argument. The whole value must match, so "3x" is refused although it
  // starts with a valid digit.
  const std::vector<row> rows = {
      {{}, "no patterns file given"},
      {{"-L3"}, "no patterns file given"},
      {{"--foo", "P"}, "option '--foo' is not known"},
      {{"-x", "P"}, "invalid option -- 'x'"},
      {{"-V", "P"}, "invalid option -- 'V'"},
      {{"P", "-L"}, "option requires an argument -- 'L'"},
      {{"P", "--level"}, "option '--level' requires an argument"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"-L4", "P"}, "invalid level '4': it is 1, 2 or 3"},
      {{"-L0", "P"}, "invalid level '0': it is 1, 2 or 3"},
      {{"--level=", "P"}, "invalid level '': it is 1, 2 or 3"},
      {{"-L", "3x", "P"}, "invalid level '3x': it is 1, 2 or 3"},
      {{"--format=xml", "P"}, "invalid format 'xml': it is text, tsv or json"},
      {{"P", "-E"}, "option requires an argument -- 'E'"},
      {{"P", "--format"}, "option '--format' requires an argument"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.in));
    checkopts o;
    std::string error;
    // A row that fails here does not end the loop, so the remaining rows are still tried.
    EXPECT_FALSE(readcheckopts(r.in, o, error));
    EXPECT_EQ(error, r.error);
  }
}

}  // namespace
