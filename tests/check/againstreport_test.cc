// The counts of trellox-check against trellox's own report: for every
// pattern and level, the warnings the checker counts are the warnings the
// report holds, on the examples and on generated corpora with tables of
// every shape.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace {

using tally = std::map<unsigned, std::vector<unsigned long long>>;  // line: warnings at 1 to 3

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool isheader(const std::string& line) {
  return line.size() > 4 && line.compare(0, 4, "    ") != 0 && line[0] == ' ' &&
         line.find(" - ") != std::string::npos && line.ends_with(") :") &&
         line.find("(line ") != std::string::npos;
}

// The warnings of a report for each line of the patterns file: a warning
// ends with the pattern's own line, the last before the empty line that
// ends the warning, which names its line in the file.
void reportcounts(const std::string& report, const std::string& patterns, int level, tally& t,
                  unsigned long long& sent) {
  std::map<std::string, unsigned> lineof;
  std::vector<std::string> pat = lines(patterns);
  for (std::size_t i = 0; i < pat.size(); ++i) {
    auto [at, fresh] = lineof.emplace(pat[i], static_cast<unsigned>(i + 1));
    if (!fresh) at->second = 0;  // a line that stands twice names no record
  }
  std::vector<std::string> out = lines(report);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].ends_with(" warnings sent")) sent = std::stoull(out[i]);
    if (!isheader(out[i])) continue;
    std::size_t end = i + 1;
    while (end < out.size() && !isheader(out[end]) && out[end].rfind("FILELIST : ", 0) != 0 &&
           !out[end].ends_with(" warnings sent"))
      ++end;
    while (end > i + 1 && out[end - 1].empty()) --end;
    ASSERT_GT(end, i + 1) << out[i];
    unsigned lineno = lineof[out[end - 1]];
    ASSERT_NE(lineno, 0u) << "no line of the patterns file reads " << out[end - 1];
    auto& v = t[lineno];
    v.resize(3);
    ++v[level - 1];
  }
}

// The checker's counts from its TSV table: line, pattern, warnings1 to 3.
tally checkcounts(const std::string& tsv) {
  tally t;
  std::vector<std::string> rows = lines(tsv);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::istringstream in(rows[i]);
    std::string field;
    std::vector<std::string> f;
    while (std::getline(in, field, '\t')) f.push_back(field);
    EXPECT_EQ(f.size(), 11u) << rows[i];
    if (f.size() != 11) continue;
    std::vector<unsigned long long> v = {std::stoull(f[2]), std::stoull(f[3]), std::stoull(f[4])};
    if (v[0] + v[1] + v[2] != 0) t[static_cast<unsigned>(std::stoul(f[0]))] = v;
  }
  return t;
}

// Runs trellox at the three levels and the checker once, in cwd, on the
// patterns file pat (a path from cwd) over the lists directory lists, with
// the extensions file ext when one is given, and compares their counts.
void compare(const std::string& cwd, const std::string& pat, const std::string& lists,
             const std::string& ext) {
  tally fromreport;
  unsigned long long total[3] = {};
  for (int level = 1; level <= 3; ++level) {
    std::vector<std::string> args = {"-D" + lists, "-F" + pat, "-L" + std::to_string(level)};
    if (!ext.empty()) args.push_back("-E" + ext);
    runresult r = runtrellox(args, cwd);
    ASSERT_EQ(r.status, 0) << r.err;
    reportcounts(r.out, readall(cwd + "/" + pat), level, fromreport, total[level - 1]);
  }
  std::vector<std::string> args = {"--format=tsv", pat, lists};
  if (!ext.empty()) args.insert(args.begin(), {"-E", ext});
  runresult c = runbin(TRELLOX_CHECK_BINARY, args, cwd);
  ASSERT_LE(c.status, 1) << c.err;
  tally fromcheck = checkcounts(c.out);
  EXPECT_EQ(fromcheck, fromreport);
  unsigned long long counted[3] = {};
  for (const auto& [line, v] : fromcheck) {
    for (int l = 0; l < 3; ++l) counted[l] += v[l];
  }
  for (int l = 0; l < 3; ++l) EXPECT_EQ(counted[l], total[l]) << "level " << l + 1;
  EXPECT_GT(total[0], 0u);
}

TEST(countsagainstreport, examples) {
  SCOPED_TRACE("examples");
  compare(std::string(TRELLOX_SOURCE) + "/examples", "TRELX.DAT", "LISTS", "TRELXEXT.DAT");
}

TEST(countsagainstreport, generatedcorpora) {
  tempdir d;
  runresult g = runbin(TRELLOX_GENCORPUS,
                       {d.path, "-size", "2M", "-patterns", "400", "-hitrate", "0.05"}, d.path);
  ASSERT_EQ(g.status, 0) << g.err;
  d.put("EXT.DAT", "GIF\nbat\nTXT\n");
  for (const char* shape : {"PLAIN", "WILD3", "NOWILD", "ALLWILD", "ALLCLASS", "LEADQ", "LEAD",
                            "MIXED", "LOWER", "SHORT"}) {
    SCOPED_TRACE(shape);
    compare(d.path, std::string("TABLES/") + shape + ".DAT", "LISTS", "");
  }
  SCOPED_TRACE("with extensions");
  compare(d.path, "TRELX.DAT", "LISTS", "EXT.DAT");
}

}  // namespace
