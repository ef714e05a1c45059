// DOS paths on Linux: splitting a path into drive, directory, name and
// extension with the DOS rules, ASCII case folding, and turning a DOS path
// into the Linux path of the file it names, whatever case the names on
// disk have.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace {

constexpr std::size_t pathmax = 80;

bool isslash(char c) { return c == '\\' || c == '/'; }

bool isdots(const char* p, std::size_t n) {
  return (n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.');
}

unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Stores the n bytes at p into out, cut to max characters and zero-terminated.
void putpart(char* out, const char* p, std::size_t n, std::size_t max) {
  if (!out) return;
  if (n > max) n = max;
  std::memcpy(out, p, n);
  out[n] = '\0';
}

// The first name in dir (a Linux path, "" for the current directory) equal
// to name once ASCII case is folded, in byte order; empty when none is.
std::string findnocase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* ent = ::readdir(d)) {
    if (cmpnocase(ent->d_name, name.c_str()) != 0) continue;
    if (best.empty() || best.compare(ent->d_name) > 0) best = ent->d_name;
  }
  ::closedir(d);
  return best;
}

}  // namespace

int splitpath(const char* path, char* drive, char* dir, char* name, char* ext) {
  while (*path == ' ') ++path;
  std::size_t len = strnlen(path, pathmax);
  int flags = 0;

  std::size_t start = 0;  // where the directory begins
  if (len >= 2 && path[1] == ':') {
    flags |= pathdrive;
    start = 2;
  }
  putpart(drive, path, start, 2);

  std::size_t last = start;  // where the last component begins
  for (std::size_t i = start; i < len; i++) {
    if (isslash(path[i])) last = i + 1;
  }
  const char* comp = path + last;
  std::size_t complen = len - last;
  for (std::size_t i = 0; i < complen; i++) {
    if (comp[i] == '*' || comp[i] == '?') flags |= pathwild;
  }

  std::size_t dirend = last;  // the directory is path[start, dirend)
  std::size_t namelen = 0;
  std::size_t extat = len;  // the extension is path[extat, len)
  if (isdots(comp, complen)) {
    dirend = len;
  } else {
    const void* dot = std::memchr(comp, '.', complen);
    if (dot) {
      const char* lastdot = static_cast<const char*>(dot);
      for (const char* p = lastdot; p < comp + complen; p++) {
        if (*p == '.') lastdot = p;
      }
      extat = lastdot - path;
      flags |= pathext;
    }
    namelen = extat - last;
    if (isdots(comp, namelen)) {
      dirend = extat;
      namelen = 0;
    }
  }
  if (namelen > 0) flags |= pathname;
  if (dirend > start) flags |= pathdir;

  putpart(dir, path + start, dirend - start, 65);
  putpart(name, path + dirend, namelen, 8);
  putpart(ext, path + extat, len - extat, 4);
  return flags;
}

int cmpnocase(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  while (*p && fold(*p) == fold(*q)) {
    ++p;
    ++q;
  }
  return fold(*p) - fold(*q);
}

void upcase(char* text) {
  for (; *text; ++text) *text = static_cast<char>(fold(static_cast<unsigned char>(*text)));
}

std::string resolvepath(const char* dospath) {
  const char* p = dospath;
  std::string out;
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
    out.push_back('/');
    p += 2;
  } else if (isslash(*p)) {
    out.push_back('/');
  }
  while (isslash(*p)) ++p;

  struct stat st;
  while (*p) {
    const char* end = p;
    while (*end && !isslash(*end)) ++end;
    std::string comp(p, end - p);
    std::size_t dirlen = out.size();
    out += comp;
    // A name that is there as written is taken as it is; "." and ".." always.
    if (!isdots(comp.data(), comp.size()) && ::lstat(out.c_str(), &st) != 0) {
      std::string found = findnocase(out.substr(0, dirlen), comp);
      if (!found.empty()) out.replace(dirlen, std::string::npos, found);
    }
    p = end;
    if (!*p) break;
    out += '/';
    while (isslash(*p)) ++p;
  }
  return out;
}
