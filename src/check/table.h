// The table of counts that trellox-check writes on standard output: one
// row for each pattern, the one that gives the most warnings first.
#pragma once

#include <string>
#include <vector>

#include "check/checkopts.h"
#include "check/count.h"

/// A pattern as the table names it: its line and its pattern as loaded.
struct patrow {
  unsigned lineno;
  std::string pattern;
};

/// The table of the counts c of the patterns rows (one for each record),
/// sorted by the warnings at level, then by the names hit alone, then by
/// line; the text table leaves out the patterns that hit no name at all.
/// patfile names the patterns file in the JSON form.
std::string counttable(const listcounts& c, const std::vector<patrow>& rows, int level,
                       checkformat format, const std::string& patfile);
