// The check of the program file and the reading of the lists directory,
// alongside the loading of the patterns. With 1 023 patterns at level 3
// the start before the scan took about 3 ms on one thread, of it 0.8 ms
// the check; reading a directory of 1 000 filelists took 3.7 ms more.
#include "run/early.h"

#include <algorithm>
#include <system_error>

#include "run/selfcheck.h"

namespace {

// A thread that runs job, or none when the machine refuses one: the job is
// then made when it is wanted.
template <typename job>
std::thread start(job j) {
  try {
    return std::thread(j);
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace

earlywork::earlywork(const char* argv0, const settings& s, int cpus)
    : argv0_(argv0), s_(s), listers_(std::min(cpus, 4)) {
  if (cpus < 2) return;
  checker_ = start([this] { warning_ = checkself(argv0_); });
  checkdone_ = checker_.joinable();
  lister_ = start([this] { listwalk(s_, files_, listers_); });
  listdone_ = lister_.joinable();
}

earlywork::~earlywork() { wait(); }

const std::string& earlywork::checked() {
  if (checker_.joinable()) checker_.join();
  if (!checkdone_) warning_ = checkself(argv0_);
  checkdone_ = true;
  return warning_;
}

walklist& earlywork::listed() {
  if (lister_.joinable()) lister_.join();
  if (!listdone_) listwalk(s_, files_, listers_);
  listdone_ = true;
  return files_;
}

void earlywork::wait() {
  if (checker_.joinable()) checker_.join();
  if (lister_.joinable()) lister_.join();
}
