// The walk over the lists directory.
#include "run/walk.h"

#include <string>
#include <vector>

#include "platform/paths.h"
#include "run/endrun.h"
#include "run/runreport.h"
#include "scan/scanlist.h"

namespace {

// The directory part of the search path: listdir and a backslash, unless
// it is empty or already ends with one.
std::string dirpart(const std::string& listdir) {
  if (listdir.empty() || listdir.back() == '\\') return listdir;
  return listdir + "\\";
}

bool skipped(const std::string& path, const settings& s) {
  return cmpnocase(path.c_str(), s.patfile.c_str()) == 0 ||
         (!s.extfile.empty() && cmpnocase(path.c_str(), s.extfile.c_str()) == 0);
}

// The workers for a run on cpus CPUs. The thread that writes the report
// is busy about half of a run on 8 CPUs; on more, where a run is shorter
// and one worker less is a small share, it gets a CPU of its own: on 15
// CPUs (256 MiB, level 3) 14 workers took 0.82 to 0.97 of the time 15 took
// (medians of interleaved runs), on 8 seven were as fast as eight, on 4
// three took 1.14 of the time four took. With one CPU, none.
int workersfor(int cpus) {
  if (cpus <= 1) return 0;
  return cpus > 8 ? cpus - 1 : cpus;
}

}  // namespace

void listwalk(const settings& s, walklist& w, int threads) {
  std::string dir = dirpart(s.listdir);
  std::string search = dir + "*.*";
  dirfind& e = w.dir;
  w.got = firstfile(search.c_str(), e, threads);
  if (w.got == -2) return;
  for (int got = w.got; got == 0; got = nextfile(e)) {
    std::string path = dir + e.name;
    if (!skipped(path, s)) w.files.push_back({std::move(path), e.name, e.size});
  }
}

bool walk(const settings& s, walklist& w, int cpus, fault& f) {
  // A directory that cannot be read is a failure, never an empty walk.
  if (w.got == -2) return setfault(f, 6, "Can't open %s", s.listdir.c_str());
  scanconf conf{s.level, s.verbose};
  runreport report;
  // The CPUs the process may run on scan; with one, no thread is started.
  std::size_t count = w.files.size();
  spreadscan scan(std::move(w.files), w.dir.dir, conf, workersfor(cpus), chunkbytes, true);
  bool scanned = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!scan.next(report, f)) return false;
    if (!chkbreak(f)) return false;
    scanned = true;
  }
  // The break test after the last filelist asks the keyboard itself: a key
  // pressed in the last moments of the scan is not lost.
  return !scanned || chkbreak(f, true);
}
