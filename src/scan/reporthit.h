// The hit report: one warning on standard output with the pattern's own
// line read back from the patterns file; and the report as the scanner's
// sink, which prints the headings and the names left out as well.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/fault.h"
#include "scan/sink.h"

/// Prints the warning for h, its tail as it comes (a remainder of any
/// length goes out with no more memory than a piece), and a name too long
/// to be held as it is read back. The pattern's line is read back at its
/// record's first warning and, when it is short, kept for the record's
/// later warnings; a long one is read back at every warning and printed as
/// it is read, in pieces. Returns false with f set (code 11) when the
/// pattern's line cannot be read back, or what is read back is not the
/// line that gave the pattern (the file was changed); the warning's first
/// two parts then stand. Returns false with f set (code 6, "Can't read
/// %s" with the filelist's path) when a long name cannot be read back as
/// the scan read it.
bool reporthit(const linehit& h, fault& f);

/// The bytes warnmaker::put may put for h.
std::size_t warningroom(const linehit& h);

/// Makes warnings ahead, on another thread than reporthit's, for reporthit
/// to copy (linehit::made): the middle of each record's first line is made
/// once. Reads pattab only, which must not change while it is used.
class warnmaker {
 public:
  warnmaker();

  /// Puts at p the first two parts of the warning reporthit prints for h,
  /// its line number left out: its first line, then its remainder (the
  /// rest, not the tail), line ends as CR LF. madeat gets where the line
  /// number goes. Returns the end.
  char* put(char* p, const linehit& h, std::size_t& madeat);

 private:
  std::unique_ptr<char[]> mids_;           // one middle for each record
  std::unique_ptr<unsigned char[]> lens_;  // its length, 0 until it is made
};

/// Forgets the pattern lines kept for an earlier table; called once a new
/// table is loaded.
void forgetlines();

/// The report on standard output, the sink of a run's scan.
class reportsink final : public scansink {
 public:
  /// "\n\nFILELIST : " and the path, then an empty line.
  void heading(std::string_view path) override;

  /// "Not scanned (extension) : " and the name; false with f set (code 6)
  /// when a name too long to be held cannot be read back as the scan read
  /// it.
  bool excluded(std::string_view name, const longname* longn, fault& f) override;

  /// reporthit.
  bool take(const linehit& h, fault& f) override { return reporthit(h, f); }

  /// "WARNING : can't read " and the path.
  void unclosed(std::string_view path) override;
};
