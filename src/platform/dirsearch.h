// Directory search: the plain files of a directory, in byte order of their
// names, so that every run walks the same order. Hidden names (a leading
// "."), directories and anything that is not a regular file (or a link to
// one) are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The state of one search. name holds the current entry's name and size
/// its size in bytes when the directory was read; dir is the directory
/// searched, open until the next search or the end of e, so that its
/// entries are opened inside it by their exact names (opentextat).
struct dirfind {
  std::vector<std::string> names;
  std::vector<std::int64_t> sizes;
  std::size_t next = 0;
  std::string name;
  std::int64_t size = 0;
  int dir = -1;
  dirfind() = default;
  dirfind(const dirfind&) = delete;
  dirfind& operator=(const dirfind&) = delete;
  ~dirfind();
};

/// Starts a search for pattern, a DOS path whose last component is a
/// wildcard such as "LISTS\\*.*"; the directory is found once, by the path
/// rules. Returns 0 with the first entry in e.name, -1 when no file
/// matches, -2 when the directory cannot be opened. With threads above 1,
/// the entries are looked at by up to that many threads at once.
int firstfile(const char* pattern, dirfind& e, int threads = 1);

/// Gives the next entry in e.name: 0, or -1 when none is left.
int nextfile(dirfind& e);
