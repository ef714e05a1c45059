// trellox-check: checks a patterns file for trellox and reports every
// problem in it at once, in the form compilers give their messages; given
// filelists, counts the warnings each pattern gives in them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "check/checkopts.h"
#include "check/count.h"
#include "check/patcheck.h"
#include "check/table.h"
#include "lists/exts.h"
#include "lists/patterns.h"
#include "platform/console.h"
#include "platform/output.h"
#include "scan/scanlist.h"

namespace {

const char program[] = "trellox-check";

const char helptext[] =
    "Usage: trellox-check [OPTION]... PATTERNFILE [LIST]...\n"
    "Check a patterns file of trellox: every error that stops trellox, with its\n"
    "line, and every pattern that is cut, repeated, never reported, or out of\n"
    "reach of a test. Given filelists (a LIST is a filelist, or a directory whose\n"
    "files are all filelists), count the warnings of each pattern in them.\n"
    "\n"
    "Options:\n"
    "  -L, --level=N          the detection level, 1 to 3 (default 2), as trellox -L\n"
    "  -E, --extensions=FILE  names with an extension of FILE are not counted, as\n"
    "                         with trellox -E; may be given more than once\n"
    "      --format=FORMAT    the table of counts as text (the default), tsv or json\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Messages go to standard error, the table of counts to standard output.\n"
    "Exit status: 0 when the file is clean, 1 when it has warnings only, 2 when\n"
    "it has errors or cannot be checked.\n";

void say(const std::string& text) { errprintf("%s\n", text.c_str()); }

// A file that could not be used: "FILE: error: ...".
void failed(const std::string& path, const fault& f) {
  bool open = f.text.rfind("Can't open ", 0) == 0;
  say(path + (f.code == 25 ? ": error: more than " + std::to_string(extmax - 1) + " extensions"
              : open       ? ": error: cannot open the file"
                           : ": error: a read failed"));
}

// The exit status for the findings: 2 with an error, 1 with warnings only.
int statusof(const std::vector<finding>& found) {
  int status = 0;
  for (const finding& f : found) status = std::max(status, f.sev == severror ? 2 : 1);
  return status;
}

// The patterns as the table names them, one for each record.
std::vector<patrow> patrows(const patnotes& notes) {
  std::vector<patrow> rows(patcount);
  for (const patline& n : notes.lines) {
    if (n.record >= 0 && n.record < patcount)
      rows[n.record] = {n.lineno, std::string(patname(pattab[n.record]))};
  }
  return rows;
}

// Counts the warnings of each pattern in the filelists and writes the
// table. Returns false when a file could not be used.
bool count(const checkopts& o, const patnotes& notes) {
  fault f;
  for (const std::string& ext : o.extfiles) {
    if (!loadexts(ext.c_str(), false, f)) {
      failed(ext, f);
      return false;
    }
  }
  readyscan();
  listcounts c;
  listplaces places{o.lists, o.patfile, o.extfiles.empty() ? std::string() : o.extfiles.back()};
  if (!countlists(places, c, f)) {
    failed(c.failed, f);
    return false;
  }
  std::string table = counttable(c, patrows(notes), o.level, o.format, o.patfile);
  outfrom(table.data(), table.size());
  return true;
}

int check(const checkopts& o) {
  fault f;
  patnotes notes;
  // Level 3 makes every sound form; a lower level only uses fewer tests.
  if (!loadpatterns(o.patfile.c_str(), 3, false, f, &notes)) {
    failed(o.patfile, f);
    return 2;
  }
  std::vector<finding> found = checkpatterns(notes, pattab, patcount, o.level);
  for (const finding& x : found) say(findingtext(o.patfile, x));
  int status = statusof(found);
  if (o.lists.empty()) return status;
  if (status == 2) {
    say(std::string(program) + ": no counts: trellox does not run with errors in " + o.patfile);
    return status;
  }
  return count(o, notes) ? status : 2;
}

}  // namespace

int main(int argc, char** argv) {
  openstd();
  outinit(isdevice(1), utf8terminal(1));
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
  if (outfailed()) {
    say(std::string(program) + ": error: cannot write to standard output");
    status = 2;
  }
  return status;
}
