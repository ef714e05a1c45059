// Reading the command line: a letter after any leading non-letters, its value
// right after it with no separator.
#include "run/options.h"

#include "lists/exts.h"
#include "platform/paths.h"
#include "run/usage.h"

namespace {

bool isletter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isspacechar(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string upper(const char* text) {
  std::string s = text;
  upcase(s.data());
  return s;
}

}  // namespace

signed char readlevel(const char* value) {
  auto p = reinterpret_cast<const unsigned char*>(value);
  while (isspacechar(*p)) p++;
  bool minus = false;
  // At most one sign is taken: in "+-3" the "-" then stops the digit loop at once, and the level
  // is 0.
  if (*p == '+' || *p == '-') minus = *p++ == '-';
  unsigned int n = 0;  // wraps on long numbers; only the low 8 bits count
  for (; *p >= '0' && *p <= '9'; p++) n = n * 10 + (*p - '0');
  if (minus) n = 0u - n;
  // 200 is 0xC8 and comes back as -56, 300 as 44, and -1 wraps to 0xFFFFFFFF and comes back as -1.
  // No range is enforced here.
  return static_cast<signed char>(static_cast<unsigned char>(n & 0xff));
}

bool readarg(const char* arg, settings& s, fault& f) {
  auto p = reinterpret_cast<const unsigned char*>(arg);
  while (*p && !isletter(*p)) p++;
  if (!*p) return usagefault(f);
  char letter = static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
  const char* value = reinterpret_cast<const char*>(p + 1);
  switch (letter) {
    case 'D':
      s.listdir = upper(value);
      break;
    case 'E':
      s.extfile = value;
      // Each E option loads its file when it is met, with the verbose setting as it stands, so a V
      // later on the command line has no effect on this load. Only the last name is kept, for the
      // walk to leave that file out.
      return loadexts(value, s.verbose, f);
    case 'F':
      s.patfile = upper(value);
      break;
    case 'L':
      s.level = readlevel(value);
      break;
    case 'V':
      s.verbose = true;
      break;
    default:
      return usagefault(f);
  }
  return true;
}
