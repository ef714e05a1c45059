// Faults carry the exit code and the exact message; openlist gives code 6
// with the path as it was given.
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch.h"

namespace {

TEST(Fault, SetfaultFormatsAnyLength) {
  fault f;
  EXPECT_FALSE(setfault(f, 7, "Illegal filename %s (line %u)", "A|B", 12u));
  EXPECT_EQ(f.code, 7);
  EXPECT_EQ(f.text, "Illegal filename A|B (line 12)");
  std::string name(3000, 'N');
  EXPECT_FALSE(setfault(f, 11, "Can't read %s", name.c_str()));
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read " + name);
}

TEST(Fault, OpenlistOpensOrSaysWhy) {
  scratch tmp;
  tmp.write("trelx.dat", "PAT,detail\r\n");
  fault f;
  textfile* tf = nullptr;
  std::string dos = tmp.dir() + "\\TRELX.DAT";
  ASSERT_TRUE(openlist(dos.c_str(), tf, f));
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(f.code, 0);
  char buf[80];
  ASSERT_NE(fetchline(tf, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "PAT,detail\n");
  EXPECT_EQ(closetext(tf), 0);

  std::string missing = tmp.dir() + "\\LISTS\\NONE.TXT";
  EXPECT_FALSE(openlist(missing.c_str(), tf, f));
  EXPECT_EQ(tf, nullptr);
  EXPECT_EQ(f.code, 6);
  EXPECT_EQ(f.text, "Can't open " + missing);

  EXPECT_FALSE(openlist(tmp.dir().c_str(), tf, f));
  EXPECT_EQ(f.text, "Can't open " + tmp.dir());
}

}  // namespace
