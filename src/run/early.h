// The parts of a run's start that need neither the patterns nor each
// other: the check of the program file and the reading of the lists
// directory.
#pragma once

#include <string>
#include <thread>

#include "run/options.h"
#include "run/walk.h"

/// Makes the check of the program file and reads the lists directory, on
/// threads of their own when the process may run on more than one CPU,
/// while the caller loads and files the patterns; otherwise each is made
/// when it is first wanted, in the order a single thread makes them. What
/// they find is told by the caller, where a single thread tells it.
class earlywork {
 public:
  /// s must outlive the work, and stay as it is; cpus is how many CPUs the
  /// process may run on.
  earlywork(const char* argv0, const settings& s, int cpus);
  /// Waits for the threads.
  ~earlywork();
  earlywork(const earlywork&) = delete;
  earlywork& operator=(const earlywork&) = delete;

  /// The warning of the check (checkself), once it is made.
  const std::string& checked();

  /// The lists directory (listwalk), once it is read.
  walklist& listed();

  /// Waits for the threads: the run may end.
  void wait();

 private:
  const char* argv0_;
  const settings& s_;
  int listers_;  // the threads that look at the directory's entries
  std::thread checker_, lister_;
  bool checkdone_ = false, listdone_ = false;
  std::string warning_;
  walklist files_;
};
