// Opening a list file, or saying why it cannot be opened.
#include "lists/openlist.h"

bool openlist(const char* path, textfile*& stream, fault& f, const dirfind* entry) {
  stream = entry ? opentextat(entry->dir, entry->name.c_str()) : opentext(path);
  if (!stream) return setfault(f, 6, "Can't open %s", path);
  return true;
}
