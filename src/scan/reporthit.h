// The hit report: one warning on standard output with the pattern's own
// line read back from the patterns file; and the report as the scanner's
// sink, which prints the headings and the names left out as well.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// The bytes a warning for h may take beyond those every warning takes:
/// its name, and its remainder with each line feed made CR LF.
inline std::size_t hitroom(const linehit& h) { return h.name.size() + 2 * h.rest.size(); }

/// The bytes warnmaker::put may put for h.
std::size_t warningroom(const linehit& h);

/// Makes whole warnings ahead, on other threads than reporthit's, as
/// reporthit prints them but for the line number. Each record's line is
/// read back once, when it is made, on the caller's thread; a line too long
/// to keep, or one that is no longer the pattern's own, is left to
/// reporthit. Reads pattab and patfp only while it is made, and nothing
/// after: any number of threads may use it at once.
class warnmaker {
 public:
  warnmaker();

  /// The bytes put may put for h.
  std::size_t room(const linehit& h) const { return roomfixed_ + hitroom(h); }

  /// What put made: the end, or nullptr, and where the line number stands.
  struct made {
    char* end;
    std::size_t numberat;
  };

  /// Puts at p the warning reporthit prints for h, its line ends as CR LF,
  /// with lineno for its line number, or, for lineno below 0, six blanks
  /// for one to be written over them. The end is nullptr, nothing put,
  /// when the warning is reporthit's to make: a name too long to be held,
  /// a tail, a record whose line is not kept.
  made put(char* p, const linehit& h, std::int64_t lineno) const;

 private:
  std::unique_ptr<char[]> mids_;             // one middle for each record
  std::unique_ptr<unsigned char[]> lens_;    // its length
  std::unique_ptr<char[]> lines_;            // one kept line for each record
  std::unique_ptr<std::size_t[]> linelens_;  // its length, 0 when it is not kept
  std::size_t roomfixed_;                    // what room takes whatever the hit
};

/// The columns a warning's line number takes at least, its digits to the
/// right; a number of more digits takes as many columns as it has.
constexpr int linenocolumns = 6;

/// The biggest line number that fits in linenocolumns.
constexpr std::int64_t linenofits = 999999;

/// Puts the line number of a warning at p, as reporthit puts it; p has
/// room for 20 bytes. Returns the end.
char* putlineno(char* p, std::int64_t lineno);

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

  /// The text as it stands: it is made as reporthit and excluded print.
  bool made(const madetext& m, fault& f) override;
};
