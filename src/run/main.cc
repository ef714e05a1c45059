// The entry point and the order of the whole run: banner, options, patterns,
// self-check, the walk over the lists directory, the end. Every way out of
// the run goes through endrun, and only from here.
#include <cstring>

#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/cpus.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "run/early.h"
#include "run/endrun.h"
#include "run/options.h"
#include "run/selfcheck.h"
#include "run/usage.h"
#include "run/walk.h"
#include "scan/scanlist.h"

int main(int argc, char** argv) {
  openstd();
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
  fault f;
  for (int i = 1; i < argc; i++) {
    if (readarg(argv[i], s, f)) continue;
    if (f.code == usagecode) showusage();
    endrun(f);
  }

  int cpus = cpucount();
  earlywork early(argc > 0 ? argv[0] : "", s, cpus);
  if (!loadpatterns(s.patfile.c_str(), s.level, s.verbose, f)) {
    early.wait();
    endrun(f);
  }
  readyscan(cpus > 1);
  tellcheck(early.checked());
  if (!ttyout) conprint("\rWait please ... Amount of warnings sent :\r\n0");
  if (!walk(s, early.listed(), cpus, f)) endrun(f);
  endrun(0, nullptr);
}
