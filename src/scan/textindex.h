// The index of texts: the wild forms for test 1, the sound forms for test
// 3. The matcher makes one forward pass and binds what follows stars to its
// first occurrence, so a form that matches a name holds runs (the elements
// between two stars, each taking one byte) that stand in the name byte by
// byte, before the "." that the form's tail "*.*" binds; and its first run
// stands at a place the leading stars and "?" fix: after q "?" that took
// every pending star it begins at place q ("*?Q12345*.*" at place 1),
// otherwise at the first byte from place q on that its first element
// accepts ("*[ZG]YKE*.*" at the first "Z" or "G"). Each form is filed under
// one key, taken from the run that narrows the most: up to eight places of
// a run whose first one to four, its lead, are literals or small classes
// (one key for each member, "*XO[CB]U*.*" under XOCU and XOBU), and whose
// other places must be equal or may be anything. Leads are filed by their
// length in buckets behind a filter; at each place before the name's last
// "." the lead that begins there is looked up in the filter and, rarely, in
// the hash, and a key found where its form binds it is a hit for a plain
// form ("*P*.*", and those that differ from it only by leading stars and
// "?"), and a form for smatch to decide otherwise, once the name holds
// every literal byte of the form. So a name meets in the matcher only the
// few forms whose key it holds. A lead of one or two places would be found
// at almost every place of a name: when a table holds many such forms that
// the matcher decides ("*B*IM*OK*.*"), they are filed instead by the bytes
// they need that the fewest forms of the table need: up to 64 of them by
// three such bytes, and a name meets in the matcher only those whose three
// bytes it holds before its last "."; with more, those that hold two
// literals side by side by one such pair, and a name meets those of the
// pairs of bytes side by side it holds there; the others by two bytes they
// need, and a name meets those of the pairs of bytes it holds there. Either
// way only once it holds every literal byte of the form. With the 1023
// plain wild forms of a generated patterns file a generated name costs
// about 115 instructions (160 when forms were found by their first literal
// alone); with 1023 forms that each hold a "?", "*" or class after their
// first byte, about 405.
#pragma once

#include <cstdint>

#include "lists/patterns.h"
#include "platform/bytescan.h"
#include "scan/buckets.h"
#include "scan/textview.h"

constexpr int textmax = 7;     // the longest plain text
constexpr int keymax = 8;      // the most places of a key
constexpr int leadmax = 4;     // the most places of a lead
constexpr int expandmax = 16;  // the most keys one form is filed under
constexpr int textentmax = expandmax * patmax;

/// How a form can be found: a plain text "*P*.*" (P of one to seven bytes,
/// none of them "*", "?" or "["), by a key, or only by the matcher (it
/// holds no literal or small class, or lacks the tail "*.*").
enum class shape { plain, keyed, other };

/// Where a key stands in a text its form matches.
enum class keyplace : std::uint8_t {
  fixed,     // at place `place`
  first,     // at the first occurrence of its first byte from place `place` on
  anywhere,  // at place `place` or later
};

/// One key: len places, the first lowest in bytes and mask (0xFF where the
/// byte must be equal, 0 where it may be anything; bytes holds 0 there).
/// Its lead, the leadlen places from leadoff on, are all equal-places.
struct textkey {
  std::uint64_t bytes;
  std::uint64_t mask;
  std::uint8_t len;
  std::uint8_t leadoff;
  std::uint8_t leadlen;
  keyplace at;
  std::uint8_t place;
};

/// The bit of byte c in a set of bytes folded to 64 bits (letters, digits
/// and "-" keep bits of their own).
inline std::uint64_t bytebit(unsigned char c) { return std::uint64_t{1} << (c & 63); }

struct formfacts {
  shape how = shape::other;
  bool exact = false;                   // a key where `at` says, before a ".", is a match
  std::uint64_t needs = 0;              // the bytebit of every literal of the form but its tail
  const unsigned char* text = nullptr;  // plain: P, len bytes in the form
  int len = 0;
  textkey keys[expandmax];
  int keyn = 0;
};

/// What the index makes of form, as above.
formfacts textform(const char* form);

struct textent {
  std::uint64_t bytes;
  std::uint64_t mask;
  std::uint64_t needs;  // bytes a text must hold for the form to match
  const char* form;     // for smatch after the key; nullptr when the key decides
  std::uint16_t index;
  std::uint8_t len;
  std::uint8_t leadoff;
  std::uint8_t leadlen;
  keyplace at;
  std::uint8_t place;
};

// The entries whose lead has one length: ents[first, first + count),
// filed by lead. Leads of one or two bytes have a bit each in pairs, which
// tells exactly whether a lead is filed.
struct leadgroup {
  int first;
  int count;
  std::uint64_t starts;  // the bytebit of each lead's first byte
  buckets<2 * textentmax> leads;
  std::uint64_t pairs[(1 << 16) / 64];
};

// A form filed by the bytes it needs: its lead is short, so that it would
// be looked up at almost every place of a name, and the matcher decides it.
struct needent {
  std::uint64_t needs;
  const char* form;
  std::uint16_t index;
};

constexpr int needslices = 3;  // the rarest bytes a form of up to 64 is filed by
constexpr int slicemax = 64;   // the most forms filed so

// What one byte of a name, as bytebit folds it, adds to the search of
// the forms filed by three bytes, a bit for each: at 0 its own bit, at
// s + 1 the forms whose s-th rarest needed byte it is (the rarest again
// for a form that needs fewer).
struct alignas(32) needrow {
  std::uint64_t bits[1 + needslices];
};

/// How the forms of short leads that the matcher decides are filed: not
/// by their bytes, by three bytes (up to slicemax), or by a pair of
/// literals side by side and by two bytes.
enum class needway : std::uint8_t { none, slices, pairs };

struct textindex {
  textent ents[textentmax];  // by lead length, then by lead, each lead's in table order
  int entn;
  // With up to slicemax, in table order, each with its bit in needrows[c]
  // for byte c (the last row, 64, for none, 0 throughout). With more, by
  // the pair of bytes they are filed by, each pair's in table order:
  // needs[needfirst[64 * a + b], needfirst[64 * a + b + 1]) those filed by
  // bits a and b; pairrows[a] the bits b of those filed by a.
  needent needs[patmax];
  int needn;
  needrow needrows[65];
  int needfirst[64 * 64 + 1];
  std::uint64_t pairrows[64];
  std::uint64_t pairclasses;  // the bits a of the bytes forms are filed by
  needway needsby;            // how the forms of short leads are filed
  // With more than slicemax, those that hold two literals side by side are
  // taken out of needs, filed here by one such pair (its first byte
  // lowest): the one that the fewest of them hold.
  needent adjacent[patmax];
  int adjacentn;
  buckets<2 * patmax> adjacentpairs;
  int bytecount[64];            // the forms that need each byte, as bytebit folds them
  leadgroup groups[leadmax];    // by lead length - 1
  unsigned used;                // bit g set: groups[g] holds entries
  unsigned sparse;              // bit g set: few bytes begin the leads of groups[g]
  unsigned char startbytes[8];  // the bytes that begin their leads
  int startn;
  // A finder of the places where their leads begin: by the pairs of bytes
  // that begin them when there are eight at most (a lead of one byte: that
  // byte and any other), else by startbytes.
  leadfinder startleads;
  // The first two bytes of the places where a lead of a sparse group may
  // begin (a lead of one byte: that byte and any other).
  std::uint64_t sparsepairs[(1 << 16) / 64];
};

/// Empties ix for a new table.
void textclear(textindex& ix);

/// Adds form, of pattern i, found as f (plain or keyed) says; patterns
/// come in table order. form must live as long as ix is used. Returns
/// false, adding nothing, when ix has no room for its keys.
bool textadd(textindex& ix, const formfacts& f, const char* form, int i);

/// Files what was added; after it, ix can be searched.
void textready(textindex& ix);

/// Whether ix holds any form.
bool textholds(const textindex& ix);

/// The smallest pattern index below best of a form in ix that matches the
/// text v, or best when there is none.
int textfind(const textindex& ix, const textview& v, int best);
