// Filling in a fault, and the two small services that end in one: opening a
// list file and the break test.
#include "platform/fault.h"

#include <cstdarg>

#include "platform/keyboard.h"
#include "platform/vformat.h"

bool setfault(fault& f, int code, const char* format, ...) {
  char buf[512];
  std::string big;
  std::va_list ap;
  va_start(ap, format);
  std::string_view text = vformat(buf, sizeof buf, big, format, ap);
  va_end(ap);
  f.code = code;
  f.text.assign(text);
  return false;
}

bool openlist(const char* path, textfile*& stream, fault& f) {
  stream = opentext(path);
  if (!stream) return setfault(f, 6, "Can't open %s", path);
  // Without the larger buffer the stream still reads, only more slowly.
  setfullbuf(stream, 8192);
  return true;
}

bool chkbreak(fault& f) {
  if (!keypending()) return true;
  while (keypending()) readkey();
  return setfault(f, 3, "BREAK");
}
