// Faults carry the exit code and the exact message, however long.
#include "platform/fault.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(fault, setfaultformatsanylength) {
  fault f;
  EXPECT_FALSE(setfault(f, 7, "Illegal filename %s (line %u)", "A|B", 12u));
  EXPECT_EQ(f.code, 7);
  EXPECT_EQ(f.text, "Illegal filename A|B (line 12)");
  std::string name(3000, 'N');
  EXPECT_FALSE(setfault(f, 11, "Can't read %s", name.c_str()));
  EXPECT_EQ(f.code, 11);
  EXPECT_EQ(f.text, "Can't read " + name);
}

}  // namespace
