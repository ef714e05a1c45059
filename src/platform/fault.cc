// Filling in a fault.
#include "platform/fault.h"

#include <cstdarg>

#include "platform/vformat.h"

bool setfault(fault& f, int code, const char* format, ...) {
  char buf[512];
  std::string big;
  std::va_list ap;
  va_start(ap, format);
  std::string_view text = vformat(buf, sizeof buf, big, format, ap);
  va_end(ap);
  f.code = code;
  // Copied, because text may point into buf or big, which end with this call.
  f.text.assign(text);
  // An earlier fault's tail would otherwise follow this message.
  f.more.reset();
  return false;
}
