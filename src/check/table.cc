// The three forms of the table: text for people, TSV and JSON for scripts.
#include "check/table.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <numeric>

#include "platform/cp437.h"

namespace {

// The rows in the table's order.
std::vector<std::size_t> order(const listcounts& c, const std::vector<patrow>& rows, int level) {
  // Each place in at is a record's index, good for both rows and c.pats, so c.pats must hold at
  // least as many entries as rows. Sorting the indexes leaves both vectors as they are.
  std::vector<std::size_t> at(rows.size());
  std::iota(at.begin(), at.end(), 0);
  const int l = level - 1;
  // A name that an earlier pattern wins still counts in alone, so patterns with equal warnings can
  // differ there. Patterns equal in all three keys keep their record order.
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    const patcounts& x = c.pats[a];
    const patcounts& y = c.pats[b];
    if (x.warnings[l] != y.warnings[l]) return x.warnings[l] > y.warnings[l];
    if (x.alone[l] != y.alone[l]) return x.alone[l] > y.alone[l];
    return rows[a].lineno < rows[b].lineno;
  });
  return at;
}

// The result is a fraction: 1 of 8 gives 0.125, which the text table prints as 12.5% and the other
// forms as 0.1250. A whole of 0 gives 0, since 0/0 would print as nan, which JSON does not allow.
double share(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

std::string printed(const char* spec, ...) __attribute__((format(printf, 1, 2)));

// The text must stay under 256 bytes: vsnprintf returns the full length even when it cuts, and
// that length is what is copied from buf. A negative result, an encoding error, gives an empty
// string.
std::string printed(const char* spec, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, spec);
  int n = std::vsnprintf(buf, sizeof buf, spec, ap);
  va_end(ap);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string number(std::uint64_t n) { return printed("%" PRIu64, n); }

// A JSON string: quotes, backslashes and control bytes escaped, and the
// upper bytes as the CP437 characters they stand for.
std::string jsonstring(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and could not serve as an index
    // into cp437high.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      out += printed("\\u%04x", c);
    } else if (c >= 0x80) {
      out += printed("\\u%04x", static_cast<unsigned>(cp437high[c - 0x80]));
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string jsonarray(const std::uint64_t (&v)[3]) {
  return printed("[%" PRIu64 ", %" PRIu64 ", %" PRIu64 "]", v[0], v[1], v[2]);
}

std::string texttable(const listcounts& c, const std::vector<patrow>& rows, int level) {
  const int l = level - 1;
  // The floor 9999999 has seven digits, as wide as the heading "level 1", so small counts still
  // line up under it. A total of 12345678 widens the columns to 8.
  std::uint64_t most =
      std::max({c.warnings[0], c.warnings[1], c.warnings[2], std::uint64_t{9999999}});
  int width = static_cast<int>(number(most).size());
  std::string lvl = std::to_string(level);
  std::string out = "Warnings of each pattern in " + std::to_string(c.lists.size()) +
                    (c.lists.size() == 1 ? " filelist" : " filelists") + ", the most at level " +
                    lvl + " first.\nalone: the names it hits at level " + lvl +
                    ", those an earlier pattern wins included;\nshare: its part of the " +
                    number(c.warnings[l]) + " warnings at level " + lvl + ".\n\n";
  out += printed(" line  %-8s %*s %*s %*s %*s  share\n", "pattern", width, "level 1", width,
                 "level 2", width, "level 3", width, "alone");
  std::size_t silent = 0;
  for (std::size_t i : order(c, rows, level)) {
    const patcounts& p = c.pats[i];
    // Level 3 is looked at whatever level was asked for: a lower level only uses fewer tests, so a
    // pattern with no hit there has none anywhere.
    if (p.alone[2] == 0) {
      ++silent;
      continue;
    }
    // Each "%*s" takes its width from the int before it. The strings made by number live until the
    // whole expression ends, so their c_str pointers hold through the call.
    out += printed("%5u  %-8s %*s %*s %*s %*s %5.1f%%\n", rows[i].lineno, rows[i].pattern.c_str(),
                   width, number(p.warnings[0]).c_str(), width, number(p.warnings[1]).c_str(),
                   width, number(p.warnings[2]).c_str(), width, number(p.alone[l]).c_str(),
                   100 * share(p.warnings[l], c.warnings[l]));
  }
  // The total row stops before alone: a name hit by two patterns counts in both, so a sum would
  // count it twice.
  out += printed("%5s  %-8s %*s %*s %*s\n", "", "all", width, number(c.warnings[0]).c_str(), width,
                 number(c.warnings[1]).c_str(), width, number(c.warnings[2]).c_str());
  if (silent > 0) {
    out += printed("\n%zu %s no name at any level.\n", silent,
                   silent == 1 ? "pattern hits" : "patterns hit");
  }
  return out;
}

// Patterns that hit nothing keep their row here, unlike in the text table. No field needs
// escaping, as the loader ends a pattern at white space and so no tab gets into one.
std::string tsvtable(const listcounts& c, const std::vector<patrow>& rows, int level) {
  std::string out =
      "line\tpattern\twarnings1\twarnings2\twarnings3\talone1\talone2\talone3\tshare1\tshare2\t"
      "share3\n";
  for (std::size_t i : order(c, rows, level)) {
    const patcounts& p = c.pats[i];
    out += std::to_string(rows[i].lineno);
    out += '\t';
    out += rows[i].pattern;
    for (std::uint64_t n : p.warnings) out += printed("\t%" PRIu64, n);
    for (std::uint64_t n : p.alone) out += printed("\t%" PRIu64, n);
    // Each share is taken against the total of its own level, not of the level the rows are sorted
    // by.
    for (int k = 0; k < 3; ++k) out += printed("\t%.4f", share(p.warnings[k], c.warnings[k]));
    out += "\n";
  }
  return out;
}

std::string jsontable(const listcounts& c, const std::vector<patrow>& rows, int level,
                      const std::string& patfile) {
  std::string out = "{\n  \"patternfile\": " + jsonstring(patfile) +
                    ",\n  \"level\": " + std::to_string(level) + ",\n  \"filelists\": [";
  for (std::size_t i = 0; i < c.lists.size(); ++i)
    out += (i == 0 ? "" : ", ") + jsonstring(c.lists[i]);
  out += "],\n  \"warnings\": " + jsonarray(c.warnings) + ",\n  \"patterns\": [";
  bool first = true;
  for (std::size_t i : order(c, rows, level)) {
    const patcounts& p = c.pats[i];
    // The comma goes before every object but the first, because JSON allows none after the last.
    out += first ? "\n" : ",\n";
    first = false;
    out += "    {\"line\": " + std::to_string(rows[i].lineno) +
           ", \"pattern\": " + jsonstring(rows[i].pattern) +
           ", \"warnings\": " + jsonarray(p.warnings) + ", \"alone\": " + jsonarray(p.alone) +
           printed(", \"share\": [%.4f, %.4f, %.4f]}", share(p.warnings[0], c.warnings[0]),
                   share(p.warnings[1], c.warnings[1]), share(p.warnings[2], c.warnings[2]));
  }
  // With no rows, first is still set and the array closes at once as [].
  out += first ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace

std::string counttable(const listcounts& c, const std::vector<patrow>& rows, int level,
                       checkformat format, const std::string& patfile) {
  // The switch has no default, so a compiler that checks enum switches can point out a new format
  // not handled here. The text form leaves by break, which gives every path a return.
  switch (format) {
    case fmttsv:
      return tsvtable(c, rows, level);
    case fmtjson:
      return jsontable(c, rows, level, patfile);
    case fmttext:
      break;
  }
  return texttable(c, rows, level);
}
