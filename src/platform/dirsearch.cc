// Directory search for a DOS wildcard pattern: the directory is found and
// opened once and read whole at the first call, its plain files are sorted
// by name, and the search hands them out one by one. Nothing found is ever
// opened here, so a FIFO in the directory cannot make the walk hang.
#include "platform/dirsearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"

namespace {

bool isslash(char c) { return c == '\\' || c == '/'; }

// True when name is one the wildcard asks for. "*.*" and "*" ask for every
// name, with a dot in it or not, as on DOS.
bool wanted(const std::string& wild, const char* name) {
  if (wild == "*.*" || wild == "*") return true;
  return ::fnmatch(wild.c_str(), name, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
}

// A regular file, or a link that leads to one; size gets its size.
bool plainfile(int dirfd, const char* name, std::int64_t& size) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return true;
}

}  // namespace

dirfind::~dirfind() {
  if (dir >= 0) ::close(dir);
}

int firstfile(const char* pattern, dirfind& e) {
  e.names.clear();
  e.sizes.clear();
  e.next = 0;
  e.name.clear();
  e.size = 0;
  if (e.dir >= 0) ::close(e.dir);
  e.dir = -1;

  std::size_t len = std::strlen(pattern);
  std::size_t cut = len >= 2 && pattern[1] == ':' ? 2 : 0;
  for (std::size_t i = 0; i < len; i++) {
    if (isslash(pattern[i])) cut = i + 1;
  }
  std::string dir = resolvepath(std::string(pattern, cut).c_str());
  std::string wild(pattern + cut);

  e.dir = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (e.dir < 0) return -2;
  int listfd = ::dup(e.dir);
  DIR* d = listfd >= 0 ? ::fdopendir(listfd) : nullptr;
  if (!d) {
    if (listfd >= 0) ::close(listfd);
    return -2;
  }
  std::vector<std::pair<std::string, std::int64_t>> found;
  std::int64_t size;
  while (const dirent* ent = ::readdir(d)) {
    if (ent->d_name[0] == '.' || !wanted(wild, ent->d_name)) continue;
    if (plainfile(::dirfd(d), ent->d_name, size)) found.emplace_back(ent->d_name, size);
  }
  ::closedir(d);
  // std::string compares as unsigned bytes: the order is the same on every
  // file system and every run. Names in a directory are unique.
  std::sort(found.begin(), found.end());
  for (auto& [name, bytes] : found) {
    e.names.push_back(std::move(name));
    e.sizes.push_back(bytes);
  }
  return nextfile(e);
}

int nextfile(dirfind& e) {
  if (e.next >= e.names.size()) return -1;
  e.size = e.sizes[e.next];
  e.name = e.names[e.next++];
  return 0;
}
