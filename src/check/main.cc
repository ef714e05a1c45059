// trellox-check: checks a patterns file for trellox and reports every
// problem in it at once, in the form compilers give their messages.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "check/checkopts.h"
#include "check/patcheck.h"
#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/output.h"

namespace {

const char program[] = "trellox-check";

const char helptext[] =
    "Usage: trellox-check [OPTION]... PATTERNFILE\n"
    "Check a patterns file of trellox: every error that stops trellox, with its\n"
    "line, and every pattern that is cut, repeated, never reported, or out of\n"
    "reach of a test.\n"
    "\n"
    "Options:\n"
    "  -L, --level=N   the detection level, 1 to 3 (default 2), as trellox -L\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Messages go to standard error. Exit status: 0 when the file is clean, 1 when\n"
    "it has warnings only, 2 when it has errors or cannot be checked.\n";

void say(const std::string& text) { errprintf("%s\n", text.c_str()); }

// The exit status for the findings: 2 with an error, 1 with warnings only.
int statusof(const std::vector<finding>& found) {
  int status = 0;
  for (const finding& f : found) status = std::max(status, f.sev == severror ? 2 : 1);
  return status;
}

int check(const checkopts& o) {
  fault f;
  patnotes notes;
  // Level 3 makes every sound form; a lower level only uses fewer tests.
  if (!loadpatterns(o.patfile.c_str(), 3, false, f, &notes)) {
    say(o.patfile + (f.code == 6 && f.text.starts_with("Can't open")
                         ? ": error: cannot open the file"
                         : ": error: a read failed"));
    return 2;
  }
  std::vector<finding> found = checkpatterns(notes, pattab, patcount, o.level);
  for (const finding& x : found) say(findingtext(o.patfile, x));
  return statusof(found);
}

}  // namespace

int main(int argc, char** argv) {
  outinit(isdevice(1));
  outcrlf(false);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  checkopts o;
  std::string error;
  int status = 0;
  if (!readcheckopts(args, o, error)) {
    say(std::string(program) + ": " + error);
    say(std::string("Try '") + program + " --help' for more information.");
    status = 2;
  } else if (o.help) {
    outwrite(helptext, std::strlen(helptext));
  } else if (o.version) {
    outprintf("%s %s\n", program, TRELLOX_VERSION);
  } else {
    status = check(o);
  }
  outflush();
  return status;
}
