// The filelist scanner: reads one filelist line by line, cuts the listed
// name from each line and hands every hit, with the heading and the names
// left out for their extension, to a sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dirsearch.h"
#include "platform/fault.h"
#include "platform/textfile.h"
#include "scan/sink.h"

/// What the scanner needs to know of the run.
struct scanconf {
  int level;  // the detection level, a signed byte
  bool verbose;
};

/// Readies the scan of the pattern table just loaded: builds the engine
/// over pattab and forgets the pattern lines the report kept of an earlier
/// table. Called after every load, before the first scan. With side set,
/// part of the engine is built on a thread of its own meanwhile.
void readyscan(bool side = false);

/// Scans the filelist at path, handing sink its heading first; with entry
/// set, its current entry, opened inside the directory searched, path only
/// naming it. A Ctrl-Z ends the filelist only when nothing but padding
/// follows it. Returns false with f set when the run must end: the file
/// cannot be opened (code 6, "Can't open %s"), a read of it fails (code 6,
/// "Can't read %s", after what was read has been handed over), or the sink
/// says so.
bool scanlist(const char* path, const scanconf& conf, scansink& sink, fault& f,
              const dirfind* entry = nullptr);

/// The same scan as scanlist, of the filelist name inside the open
/// directory dir (dirfind::dir); with dir below 0, of path itself.
bool scanlistat(const char* path, int dir, const char* name, const scanconf& conf, scansink& sink,
                fault& f);

/// The same scan as scanlist, a line at a time, each first word walked
/// byte by byte: the plain loop that the scan by blocks is tested against.
bool scanlistplain(const char* path, const scanconf& conf, scansink& sink, fault& f,
                   const dirfind* entry = nullptr);

/// Scans the lines of a block of a filelist, data[0, len) as the file holds
/// them (carriage returns and all), handing the sink a hit for each line
/// that hits; the first line is number lineno + 1, and lineno is raised by
/// one for each line. The block holds whole lines: each ends in a line
/// feed but perhaps the last, which ends the filelist. data[0, len) may be
/// changed; the 64 bytes after it are read, never written, and must not
/// change meanwhile. No state but the tables the run has loaded: blocks
/// can be scanned on several threads at once, each with a sink of its own.
/// Returns false with f set when the sink says the run must end.
bool scanlines(char* data, std::size_t len, std::int64_t& lineno, const scanconf& conf,
               scansink& sink, fault& f);

/// How a scan of a filelist's lines ended.
enum class linesend {
  stopped,  // the sink said the run must end
  reached,  // the next line starts at or past the end asked for
  ended,    // the text ended: the end of the file, a Ctrl-Z, a failed read
};

/// No end asked for: the lines up to the end of the text.
constexpr std::int64_t alllines = INT64_MAX;

/// Scans the lines of the filelist at path that tf reads, opened as
/// scanlist opens it, that start before byte end of the file, from the
/// line start where tf stands, by blocks of lines as scanlist scans them;
/// lineno as scanlines has it. A part of a filelist read by a stream of
/// its own scans as the whole filelist scans those lines. A name too long
/// to be held comes to the sink as where tf's file holds it. With
/// linesend::stopped, f is set as the sink set it.
linesend scanstream(textfile* tf, const char* path, std::int64_t end, const scanconf& conf,
                    scansink& sink, std::int64_t& lineno, fault& f);

/// The end of the filelist at path once its lines are scanned and it is
/// closed: failed tells whether a read of it failed, unclosed whether
/// closing it failed. Hands sink what that end gives. Returns false with f
/// set when the run must end (code 6, "Can't read %s").
bool endlist(const char* path, bool failed, bool unclosed, scansink& sink, fault& f);
