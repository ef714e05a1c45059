// Opening a list file: found in any case, or code 6 with the path as it
// was given.
#include "lists/openlist.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(openlist, opensorsayswhy) {
  char name[] = "/tmp/lists-openlist-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  std::string dir = name;
  std::ofstream(dir + "/trelx.dat", std::ios::binary) << "PAT,detail\r\n";
  fault f;
  textfile* tf = nullptr;
  // The path asks for capitals after a backslash while the disk holds trelx.dat after a slash, so
  // the open succeeds through a lookup that bridges both differences.
  std::string dos = dir + "\\TRELX.DAT";
  ASSERT_TRUE(openlist(dos.c_str(), tf, f));
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(f.code, 0);
  linebuf lb;
  ASSERT_TRUE(fetchline(tf, lb));
  EXPECT_STREQ(lb.data, "PAT,detail\n");
  EXPECT_EQ(closetext(tf), 0);

  // A missing file and a directory are refused alike. tf was filled by the open above, so the
  // refusal must leave it null, and the message keeps the backslashes as given.
  const std::string refused[] = {dir + "\\LISTS\\NONE.TXT", dir};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(openlist(path.c_str(), tf, f));
    EXPECT_EQ(tf, nullptr);
    EXPECT_EQ(f.code, 6);
    EXPECT_EQ(f.text, "Can't open " + path);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
