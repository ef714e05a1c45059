// The keyboard with standard input a pipe or closed: bytes waiting are keys,
// a key looked at is not lost, and at the end of input nothing waits and no
// key can come, but not while a key read ahead is still held. The break
// test reads every pending key.
#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace {

// Standard input replaced by the read end of a pipe for one test.
class keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = dup(0);
    ASSERT_GE(saved, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    writer = fds[1];
    kbdinit();
  }
  void TearDown() override {
    closewriter();
    dup2(saved, 0);
    close(saved);
  }
  void type(const char* keys) {
    ASSERT_EQ(write(writer, keys, std::strlen(keys)), static_cast<ssize_t>(std::strlen(keys)));
  }
  void closewriter() {
    if (writer >= 0) close(writer);
    writer = -1;
  }
  int saved = -1;
  int writer = -1;
};

TEST_F(keyboard, pipebytesarekeysuntilitsend) {
  type("ab");
  closewriter();
  EXPECT_TRUE(keypending());
  EXPECT_EQ(readkey(), 'a');
  EXPECT_TRUE(keypending());
  // The input is at its end, but the key read ahead is still to come.
  EXPECT_FALSE(keysover());
  EXPECT_EQ(readkey(), 'b');
  EXPECT_FALSE(keypending());
  EXPECT_TRUE(keysover());
  EXPECT_EQ(readkey(), -1);
  EXPECT_FALSE(keypending());
  // A new run starts with its input not known to be over.
  kbdinit();
  EXPECT_FALSE(keysover());
}

TEST_F(keyboard, lookingdoesnottakethekey) {
  EXPECT_FALSE(keypending());
  type("\xe0");
  EXPECT_TRUE(keypending());
  EXPECT_TRUE(keypending());
  EXPECT_EQ(readkey(), 0xE0);
  // The writer is still open: nothing pending, but not at the end either.
  EXPECT_FALSE(keypending());
  EXPECT_FALSE(keysover());
  type("z");
  EXPECT_TRUE(keypending());
  EXPECT_EQ(readkey(), 'z');
  type("y");
  EXPECT_EQ(readkey(), 'y');
}

TEST_F(keyboard, closedinputneverwaits) {
  close(0);
  kbdinit();
  EXPECT_FALSE(keypending());
  EXPECT_TRUE(keysover());
  EXPECT_EQ(readkey(), -1);
}

TEST_F(keyboard, keybreakreadseverypendingkey) {
  EXPECT_FALSE(keybreak());
  type("xyz");
  EXPECT_TRUE(keybreak());
  EXPECT_FALSE(keypending());
  type("q");
  EXPECT_EQ(readkey(), 'q');
}

}  // namespace
