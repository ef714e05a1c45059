// The self-check: the build stamps a checksum of the program file into the
// program; each run reads its own file back and compares.
#include "run/selfcheck.h"

#include <string>

#include "platform/output.h"
#include "platform/selfread.h"
#include "run/stampmark.h"
#include "run/stampsum.h"

// volatile: the check must read the bytes the file holds, never a value the
// compiler knew when it built the program.
extern volatile const unsigned char progstamp[stampsize];
__attribute__((used)) volatile const unsigned char progstamp[stampsize] = {
    TRELLOX_STAMPMARK, 0, 0, 0, 0, 0, 0, 0, 0};

std::string checkself(const char* argv0) {
  std::string data, path;
  if (!readself(argv0, data, path)) return "WARNING : can't check the program file " + path + "\n";
  unsigned char stamp[stampsize];
  for (std::size_t i = 0; i < stampsize; i++) stamp[i] = progstamp[i];
  std::uint64_t want = 0;
  for (int i = 7; i >= 0; i--) want = (want << 8) | stamp[stampmark + i];
  auto bytes = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t at = stampfind(bytes, data.size(), stamp);
  if (at == data.size() || stampsum(bytes, data.size(), at + stampmark) != want)
    return "WARNING : the program file " + path + " has been altered\n";
  return {};
}

void tellcheck(const std::string& warning) {
  if (!warning.empty()) errfrom(warning.data(), warning.size());
}

void selfcheck(const char* argv0) { tellcheck(checkself(argv0)); }
