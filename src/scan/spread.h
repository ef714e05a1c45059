// The scan of a walk spread over worker threads. Whole filelists, and the
// parts of large ones cut at line ends, are scanned by the workers in any
// order; what each finds is handed to the caller's sink in the walk's
// order, exactly as scanlist hands it over one filelist after the other.
// Workers search; the caller's thread alone hands things on, so the sink
// is only ever called from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "scan/scanlist.h"
#include "scan/sink.h"

/// One filelist of a walk.
struct listfile {
  std::string path;   // as the report shows it
  std::string name;   // its entry in the directory searched
  std::int64_t size;  // in bytes when the directory was read: how it is cut
};

/// The size of the parts a large filelist is cut into, for a run.
constexpr std::int64_t chunkbytes = 1 << 20;

/// A walk's scan: the filelists in order, each handed to a sink by next.
class spreadscan {
 public:
  /// Readies the scan of files, entries of the open directory dir (below
  /// 0: each opened by its path), with workers threads, which start at
  /// once; with none, next scans each filelist itself, as scanlistat does.
  /// A filelist of at least twice chunk bytes is cut into parts of chunk
  /// bytes (the last one takes the rest); each part holds the lines that
  /// start in it. With report, the workers make the report's own text of
  /// the warnings they can and of the names left out, and next hands it to
  /// the sink's made (the sink must be the report), the pattern lines read
  /// back now. conf and dir must outlive the scan.
  spreadscan(std::vector<listfile> files, int dir, const scanconf& conf, int workers,
             std::int64_t chunk, bool report = false);

  /// Stops the workers and waits for them: none runs once it returns.
  ~spreadscan();

  spreadscan(const spreadscan&) = delete;
  spreadscan& operator=(const spreadscan&) = delete;

  /// Hands sink what the next filelist of the walk gives, as scanlistat
  /// would. Returns false with f set when
  /// the run must end; the workers are then stopped.
  bool next(scansink& sink, fault& f);

 private:
  struct state;
  std::unique_ptr<state> s_;
};
