// Opening a list file, or saying why it cannot be opened.
#include "lists/openlist.h"

bool openlist(const char* path, textfile*& stream, fault& f, const dirfind* entry) {
  return entry ? openlistat(path, entry->dir, entry->name.c_str(), stream, f)
               : openlistat(path, -1, nullptr, stream, f);
}

bool openlistat(const char* path, int dir, const char* name, textfile*& stream, fault& f) {
  stream = dir >= 0 ? opentextat(dir, name) : opentext(path);
  if (!stream) return setfault(f, 6, "Can't open %s", path);
  return true;
}
