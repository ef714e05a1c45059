// The patterns file and the pattern table. The file stays open for the
// whole run, since every warning reads its pattern's line again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "platform/textfile.h"

constexpr int tokenmax = 80;  // a longer token is passed over silently

/// One pattern: its wild form "*P*.*", its sound form "*CODE*.*" (empty
/// when the pattern has none), the start of its own line in the file, and
/// the token as the line gave it, tokenat bytes into the line (the space
/// characters before it), by which the line is known when it is read back.
struct patrec {
  char wild[16];
  char sound[16];
  std::int64_t linepos;
  char token[tokenmax];
  unsigned char tokenat;
};

/// True when line (n bytes, read back at rec.linepos) is the line that gave
/// rec: space characters up to the token as it was loaded, then the token.
bool sameline(const patrec& rec, const char* line, std::size_t n);

constexpr int patmax = 1024;  // a run goes on with at most patmax - 1 patterns

extern patrec pattab[patmax];
extern int patcount;
extern textfile* patfp;

/// What became of a line that is neither a comment nor empty.
enum patfate {
  patmade,     // it gave a record
  patlong,     // passed over: its token has tokenmax characters or more
  patblank,    // passed over: blank to the end of its first piece, and it goes on
  patnul,      // passed over: it begins with a NUL byte
  patext,      // refused: the token has an extension
  patnoname,   // refused: the token has no file name
  patillegal,  // refused: the name holds a character of patbadchars
  patfull,     // refused: the table holds patmax - 1 patterns already
};

/// The characters no pattern may hold.
constexpr const char patbadchars[] = "+,:/><;|\"";

/// The characters of a name that a pattern keeps.
constexpr std::size_t patkeep = 7;

/// The longest line piece the loader looks at; the rest of a line is read past.
constexpr int patpiece = 255;

/// What the loader made of one line, for a caller that hears of them all.
struct patline {
  unsigned lineno = 0;  // counted from 1 over every line of the file
  patfate fate = patmade;
  std::string token;  // as the line writes it, up to a ",", a space character or the piece's end
  std::string name;   // the token without its directory or drive part, once it has one
  int record = -1;    // the record made from the line, or -1
  bool cut = false;   // the name has more characters than a pattern keeps
  bool piececut = false;  // the token runs to the end of the first piece and the line goes on
  fault refusal;          // what a run ends with at this line; code 0 when it goes on
};

/// Everything the loader met, for a caller that hears of it all.
struct patnotes {
  std::vector<patline> lines;  // in file order; comment and empty lines are left out
  unsigned ctrlz = 0;          // the line on which a Ctrl-Z ended the file with text after it, or 0
};

/// Reads patfile into pattab and keeps it open as patfp, in place of the
/// patterns file of an earlier load. level decides whether sound forms are
/// made (above 1); verbose lists the table on standard output. Returns
/// false with f set when the run must end.
/// With notes, every line is noted there and a refused line does not end
/// the load: it makes no record and the load goes on, so that all the
/// problems of a file are heard at once; only a file that cannot be opened
/// or read still returns false.
bool loadpatterns(const char* patfile, int level, bool verbose, fault& f,
                  patnotes* notes = nullptr);

/// The pattern of a record as it was loaded: its wild form without the
/// leading "*" and the tail "*.*".
std::string_view patname(const patrec& rec);
