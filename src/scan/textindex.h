// The index of plain and anchored texts: the wild forms for test 1, the
// sound forms for test 3. A plain form "*P*.*" (P of one to seven bytes,
// none of them "*", "?" or "[") matches a name exactly when P stands at the
// first occurrence of its first byte and a "." follows after it. The texts
// are filed by their lead, their first leadlen bytes (leadlen the length of
// the shortest text), in buckets behind a filter; at each place before the
// name's last "." the lead that begins there is looked up in the filter
// and, rarely, in the hash, and the texts of that lead are compared whole.
// A form that begins with "*" and a literal is anchored: bound to the
// first occurrence of that literal in the name, only its rest goes through
// smatch there. The index takes 65 KiB, of which a name touches mostly
// the filter of 8 KiB; with the 1023 wild forms of a generated patterns
// file a generated name costs about 90 instructions.
#pragma once

#include <cstdint>

#include "lists/patterns.h"
#include "scan/buckets.h"
#include "scan/textview.h"

constexpr int textmax = 7;  // the longest plain text

/// How a form can be found: as a plain text, bound to its first literal, or
/// only by the matcher.
enum class shape { plain, anchored, other };

struct formfacts {
  shape how = shape::other;
  const unsigned char* text = nullptr;  // plain: P, len bytes in the form
  int len = 0;
};

/// What the index makes of form: plain "*P*.*" as above; anchored when it
/// begins with "*" and a byte that is no "*", "?" or "["; else other.
formfacts textform(const char* form);

struct textent {
  unsigned char text[textmax];
  int len;
  int index;
};

// An anchored form: rest is what follows its first literal in it.
struct anchent {
  const char* rest;
  int index;
  unsigned char first;
};

struct textindex {
  textent texts[patmax];  // by lead, each lead's in table order
  int textn;
  int leadlen;
  buckets<2 * patmax> leads;
  anchent anch[patmax];  // by first literal, each literal's in table order
  int anchn;
  int anchfirst[257];  // the forms of literal c: anch[anchfirst[c]] up to anch[anchfirst[c + 1]]
};

/// Empties ix for a new table.
void textclear(textindex& ix);

/// Adds form, of pattern i, found as f (plain or anchored) says; patterns
/// come in table order. form must live as long as ix is used.
void textadd(textindex& ix, const formfacts& f, const char* form, int i);

/// Files what was added; after it, ix can be searched.
void textready(textindex& ix);

/// Whether ix holds any form.
bool textholds(const textindex& ix);

/// The smallest pattern index below best of a form in ix that matches the
/// text v, or best when there is none.
int textfind(const textindex& ix, const textview& v, int best);
