// The wildcard matcher: one forward pass over pattern and text with a count
// of pending stars. A literal or a class that follows stars binds to the
// first place in the text where it fits; no other place is ever tried.
// Pure: no state, no input or output, no allocation.
#pragma once

/// 0 when the whole text matches the whole pattern; nonzero otherwise.
/// "*" any run, "?" any one character, "[...]" a class ("!" or "^" first
/// negates it). A "[" with no "]" after it is an ordinary character.
int smatch(const char* pattern, const char* text);

/// cls points at the "[" that opens a class (one that has a closing "]").
/// 0 when the class accepts c, 1 when it does not. Ranges compare signed
/// bytes; a "-" right before the closing "]" is an ordinary member.
int classmatch(const char* cls, char c);
