// The entry point and the order of the whole run: banner, options, patterns,
// self-check, the walk over the lists directory, the end.
#include <cstring>
#include <string>

#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/dirsearch.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/paths.h"
#include "run/endrun.h"
#include "run/options.h"
#include "run/selfcheck.h"
#include "scan/reporthit.h"
#include "scan/scanlist.h"

namespace {

/// The directory part of the search path: listdir and a backslash, unless
/// it is empty or already ends with one.
std::string dirpart(const std::string& listdir) {
  if (listdir.empty() || listdir.back() == '\\') return listdir;
  return listdir + "\\";
}

bool skipped(const std::string& path, const settings& s) {
  return cmpnocase(path.c_str(), s.patfile.c_str()) == 0 ||
         (!s.extfile.empty() && cmpnocase(path.c_str(), s.extfile.c_str()) == 0);
}

[[noreturn]] void walk(const settings& s) {
  std::string dir = dirpart(s.listdir);
  std::string search = dir + "*.*";
  scanconf conf{s.level, s.verbose};
  reportsink report(ttyout);
  fault f;
  dirfind e;
  int got = firstfile(search.c_str(), e);
  // A directory that cannot be read is a failure, never an empty walk.
  if (got == -2) endrun(6, "Can't open %s", s.listdir.c_str());
  std::string path;
  for (; got == 0; got = nextfile(e)) {
    path.assign(dir).append(e.name);
    if (skipped(path, s)) continue;
    if (!scanlist(path.c_str(), conf, report, f)) endrun(f);
    if (!chkbreak(f)) endrun(f);
  }
  endrun(0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ttyout = isdevice(1);
  outinit(ttyout, utf8terminal(1));
  kbdinit();
  if (!ttyout) {
    conclear();
    conprint("%s", banner);
  }
  outwrite(banner, std::strlen(banner));
  outwrite("\n", 1);
  if (!ttyout) conprint("Parsing parameters and config. files ...");

  settings s;
  for (int i = 1; i < argc; i++) readarg(argv[i], s);

  fault f;
  if (!loadpatterns(s.patfile.c_str(), s.level, s.verbose, f)) endrun(f);
  readyscan();
  selfcheck(argc > 0 ? argv[0] : "");
  if (!ttyout) conprint("\rWait please ... Amount of warnings sent :\r\n0");
  walk(s);
}
