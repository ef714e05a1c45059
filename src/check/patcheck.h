// What trellox-check finds in a patterns file: the errors that end a run of
// trellox, and the warnings for what trellox takes without a word.
#pragma once

#include <string>
#include <vector>

#include "lists/patterns.h"

/// How bad a finding is: an error ends every run of trellox with the file.
enum severity { sevwarning, severror };

/// One finding: its line of the patterns file (0 for the file as a whole).
struct finding {
  unsigned lineno;
  severity sev;
  std::string text;
};

/// The findings about a patterns file whose lines are in notes and whose
/// records (loaded at level 2 or more, so with their sound forms) are the
/// first count of tab, for runs at level (1 to 3); in the order of their
/// lines. The similarity and Soundex tests are looked at only at the
/// levels that make them.
std::vector<finding> checkpatterns(const patnotes& notes, const patrec* tab, int count, int level);

/// A finding as it is printed, without a line end: "FILE:LINE: error: TEXT",
/// or "FILE: warning: TEXT" for the file as a whole.
std::string findingtext(const std::string& file, const finding& f);
