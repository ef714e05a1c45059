// Test helpers: a scratch directory that is removed with everything in it,
// and a file's bytes read back whole.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

/// A fresh directory under /tmp for one test; removed when the test ends.
class scratch {
 public:
  scratch() {
    char tmpl[] = "/tmp/trellox-platform-XXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    dir_ = made ? made : "/nonexistent";
  }
  ~scratch() { nftw(dir_.c_str(), removeone, 16, FTW_DEPTH | FTW_PHYS); }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  /// The directory itself.
  const std::string& dir() const { return dir_; }

  /// name inside the directory ("/" separated).
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  /// Creates (or replaces) name with exactly the given bytes.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << p;
    return p;
  }

  /// Creates a subdirectory.
  std::string subdir(const std::string& name) const {
    std::string p = path(name);
    EXPECT_EQ(mkdir(p.c_str(), 0755), 0) << p;
    return p;
  }

 private:
  static int removeone(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }
  std::string dir_;
};

/// The whole content of the file at p.
inline std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
