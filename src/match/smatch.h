// The wildcard matcher: one forward pass over pattern and text with a count
// of pending stars. A literal or a class that follows stars binds to the
// first place in the text where it fits; no other place is ever tried.
// Pure: no state, no input or output, no allocation.
#pragma once

#include <cstddef>

/// 0 when the whole text matches the whole pattern; nonzero otherwise.
/// "*" any run, "?" any one character, "[...]" a class ("!" or "^" first
/// negates it). A "[" with no "]" after it is an ordinary character.
int smatch(const char* pattern, const char* text);

/// cls points at the "[" that opens a class (one that has a closing "]").
/// 0 when the class accepts c, 1 when it does not. Ranges compare signed
/// bytes; a "-" right before the closing "]" is an ordinary member.
int classmatch(const char* cls, char c);

/// Where the one forward pass of smatch stands over a text that comes in
/// pieces: the next element of the pattern, the stars pending, whether the
/// pass has failed.
struct matchstate {
  const char* p;
  std::size_t stars;
  bool failed;
};

/// The pass over pattern before any text.
matchstate matchbegin(const char* pattern);

/// Moves s over the next n bytes of the text, none of them a NUL byte.
/// first, when given, holds for every byte value the place of its first
/// occurrence in text[0, n), or n (firstplaces): an element sought from
/// the first byte on is then found without a walk.
void matchmore(matchstate& s, const char* text, std::size_t n, const std::size_t* first = nullptr);

/// What smatch gives the pattern and the whole text that s was moved over.
int matchend(const matchstate& s);

/// Sets first[c], for every byte value c, to the place of its first
/// occurrence in text[0, n), or to n.
void firstplaces(const char* text, std::size_t n, std::size_t* first);
