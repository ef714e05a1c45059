// What the filelist scanner hands over: every heading, every name left out
// for its extension and every hit goes to a sink, in the order of the
// filelist's lines. The report on standard output is one sink; a test, or
// a program that wants the hits for itself, brings its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fault.h"
#include "platform/textfile.h"

/// What is left of a remainder too long for the scanner's piece of a line:
/// its pieces, in order, each read once.
class linetail {
 public:
  /// The next piece, len bytes at data, valid until the next call; false
  /// once the line has ended.
  virtual bool next(const char*& data, std::size_t& len) = 0;

 protected:
  ~linetail() = default;
};

/// A listed name too long for the scanner to hold: where its filelist,
/// open while the scanner's call lasts, holds it, so that it can be read
/// back as often as it is needed, as the filelist writes it.
struct longname {
  const textfile* file;
  textspan span;
  std::uint64_t sum;      // namesum of its bytes as the scan read them
  std::string_view path;  // the filelist's, for the message when it cannot be read back
};

/// The checksum of a listed name: namesum(sum, c) for each byte c in
/// turn, from namebasis.
constexpr std::uint64_t namebasis = 14695981039346656037u;
inline std::uint64_t namesum(std::uint64_t sum, unsigned char c) {
  return (sum ^ c) * 1099511628211u;
}

/// Reads n back from its filelist and hands put its bytes in pieces,
/// uppercased when upper is set (put may be empty: the name is only
/// checked). Returns false when the name cannot be read back, or differs
/// from what the scan read (the file was changed); put has then been
/// handed what was read.
bool readname(const longname& n, bool upper,
              const std::function<void(const char*, std::size_t)>& put);

/// A listed name that hit a pattern, as the scanner hands it over. name
/// and rest point into the reader's buffer: they are valid during the call
/// that is given the hit, until its tail is read (a piece of the tail may
/// take their place). The tail can be read only once. A name too long to
/// be held comes as longn, name then empty; it is uppercased as it is read
/// back.
struct linehit {
  int index;  // the record of pattab that hit
  int test;   // 1 wildcard, 2 similarity, 3 Soundex
  std::int64_t lineno;
  std::string_view name;  // uppercased
  std::string_view rest;  // the remainder of the line, or its first part when tail is set
  linetail* tail;         // the rest of a long remainder, or nullptr
  bool sounds = false;    // the whole first word holds letters and dots only: at level 3
                          // the name takes the Soundex test
  const longname* longn = nullptr;
};

/// The name of h whole, into name, uppercased. Returns false with f set
/// (code 6, "Can't read %s" with the filelist's path) when a name too long
/// to be held cannot be read back as the scan read it.
bool wholename(const linehit& h, std::string& name, fault& f);

/// A hit that owns its bytes, its name and its remainder whole: it can be
/// kept after the scanner's call, and handed to another thread.
struct heldhit {
  int index;
  int test;
  std::int64_t lineno;
  std::string name;
  std::string rest;
  bool sounds = false;

  /// The hit as the scanner would hand it over, pointing into this one.
  linehit view() const { return {index, test, lineno, name, rest, nullptr, sounds}; }
};

/// Copies h into a held hit: its name (read back when it is too long to be
/// held) and rest first, then its tail to the end.
heldhit hold(const linehit& h);

/// Warnings and lines of names left out as the report prints them, made
/// ahead: count warnings, the first of them ending at text[firstat], the
/// last at text[warnat] (0 with none).
struct madetext {
  std::string_view text;
  std::size_t firstat;
  std::size_t warnat;
  std::size_t count;
};

/// The receiver of what the scanner finds in a filelist.
class scansink {
 public:
  /// The filelist at path begins; told even when it cannot be opened.
  virtual void heading(std::string_view path) = 0;

  /// A name left out for its extension, as the filelist writes it: name,
  /// or, when it is too long to be held, longn, read back as written. Told
  /// only in verbose mode. Returns false with f set when the run must end.
  virtual bool excluded(std::string_view name, const longname* longn, fault& f) = 0;

  /// A hit. Returns false with f set when the run must end.
  virtual bool take(const linehit& h, fault& f) = 0;

  /// The filelist at path was scanned but could not be closed.
  virtual void unclosed(std::string_view path) = 0;

  /// Text made ahead on other threads as the report prints it, for a scan
  /// asked for it (spreadscan). Returns false with f set when the run must
  /// end. Other sinks are never handed any: this one ignores it.
  virtual bool made(const madetext& m, fault& f);

 protected:
  ~scansink() = default;
};
