// The records a worker writes of what a scan hands its sink, replayed into
// the report: warnings made ahead with line numbers within their unit,
// moved on once the lines ahead are known (in place while every number
// takes six columns, made anew where one takes more), or made with whole
// numbers from the start, beside names left out and hits whose warnings
// the report makes itself; held byte for byte to the report printed
// straight from the same hits.
#include "scan/unitlog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lists/patterns.h"
#include "platform/output.h"
#include "printed.h"
#include "scan/reporthit.h"
#include "scan/scanlist.h"

namespace {

// Blocks kept as they are put and handed back in the same order. known is
// what the sink is told of the lines ahead: below 0, not known.
class blocklist final : public blockout, public blockin {
 public:
  bool put(logblock& block) override {
    blocks.push_back(std::move(block));
    return true;
  }
  std::int64_t base() const override { return known; }
  bool get(logblock& block) override {
    if (next == blocks.size()) return false;
    block = std::move(blocks[next++]);
    return true;
  }
  std::vector<logblock> blocks;
  std::size_t next = 0;
  std::int64_t known = -1;
};

// What a unit's scan hands its sink: a hit, or a name left out.
struct event {
  bool hit;
  int index;
  std::int64_t lineno;  // within the unit
  std::string name;
  std::string rest;
};

// Hits of each record on every other line, from line 1 to 2 999 (about
// three blocks), a name left out now and then. The second record's line is
// too long to be kept: its warnings are the report's to make.
std::vector<event> unitevents() {
  const char* names[] = {"SCAN87.ZIP", "HACK.ZIP", "TROJAN.LZH"};
  std::vector<event> v;
  for (int i = 0; i < 1500; ++i) {
    std::int64_t lineno = 1 + 2 * i;
    if (i % 7 == 3) v.push_back({false, 0, lineno, "LEFT" + std::to_string(i) + ".EXE", ""});
    v.push_back({true, i % 3, lineno, names[i % 3], " 12345 a description " + std::to_string(i)});
  }
  return v;
}

// The report, with where each warning ends in it: each hit's own, and for
// text made ahead the ends it gives of its first and last warnings, and
// the warnings between them it counts.
class endsink final : public scansink {
 public:
  void heading(std::string_view path) override { r_.heading(path); }
  bool excluded(std::string_view name, const longname* longn, fault& f) override {
    return r_.excluded(name, longn, f);
  }
  bool take(const linehit& h, fault& f) override {
    bool ok = r_.take(h, f);
    ends.push_back(at());
    return ok;
  }
  void unclosed(std::string_view path) override { r_.unclosed(path); }
  bool made(const madetext& m, fault& f) override {
    long from = at();
    bool ok = r_.made(m, f);
    if (m.count > 0)
      runs.push_back(
          {from + static_cast<long>(m.firstat), from + static_cast<long>(m.warnat), m.count});
    return ok;
  }
  struct run {
    long first;
    long last;
    std::size_t count;
  };
  std::vector<long> ends;
  std::vector<run> runs;

 private:
  long at() {
    outflush();
    return static_cast<long>(lseek(1, 0, SEEK_CUR));
  }
  reportsink r_;
};

linehit hitof(const event& e, std::int64_t lineno) {
  return {e.index, 1, lineno, e.name, e.rest, nullptr, false};
}

class unitlogtest : public testing::Test {
 protected:
  void SetUp() override {
    path = testing::TempDir() + "trellox_unitlog_" + std::to_string(std::random_device{}());
    std::ofstream(path, std::ios::binary)
        << "SCAN87,a hack\r\nHACK," + std::string(400, 'd') + "\r\nTROJAN,a trojan\r\n";
    fault f;
    ASSERT_TRUE(loadpatterns(path.c_str(), 3, false, f)) << f.text;
    readyscan();
    forgetlines();
  }
  void TearDown() override { std::remove(path.c_str()); }

  std::string path;
};

TEST_F(unitlogtest, numbersmovedonasthereportprintsthem) {
  const std::vector<event> events = unitevents();
  const std::int64_t last = events.back().lineno;
  const warnmaker maker;
  struct numbering {
    std::int64_t base;
    bool known;  // the lines ahead known before the warnings are made
  };
  // Every number in six columns, up to 999 999 exactly; the last one or
  // the later half past it; all past it; far past it; and known at once.
  const numbering cases[] = {{0, false},      {997000, false},  {999999 - last + 1, false},
                             {998500, false}, {1000000, false}, {123456789012, false},
                             {998500, true}};
  for (const numbering& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + (c.known ? ", known" : ""));
    endsink wantends;
    std::string want = printed([&] {
      endsink& report = wantends;
      fault f;
      for (const event& e : events)
        ASSERT_TRUE(e.hit ? report.take(hitof(e, c.base + e.lineno), f)
                          : report.excluded(e.name, nullptr, f));
    });
    blocklist list;
    list.known = c.known ? c.base : -1;
    logblock block;
    logsink log(list, &maker, block, nullptr);
    fault f;
    for (const event& e : events)
      ASSERT_TRUE(e.hit ? log.take(hitof(e, e.lineno), f) : log.excluded(e.name, nullptr, f));
    ASSERT_TRUE(log.flush());
    ASSERT_GE(list.blocks.size(), 3u);
    bool inplace = c.base + last <= 999999;
    for (logblock& b : list.blocks) {
      EXPECT_EQ(b.whole, c.known);
      logblock spare;
      numberblock(b, c.base, spare);
      EXPECT_TRUE(b.whole);
      // Numbers that keep their columns are written over where they stand.
      if (inplace || c.known) {
        EXPECT_EQ(spare.cap, 0u);
      }
    }
    endsink report;
    std::string got = printed([&] {
      fault g;
      EXPECT_TRUE(replay(list, 0, report, g));
    });
    EXPECT_EQ(got, want);
    // Each run of warnings made ahead ends its first and its last warning
    // where the report does, and counts those from one to the other; the
    // warnings the report made itself stand between the runs.
    const std::vector<long>& ends = wantends.ends;
    std::size_t made = 0;
    for (const endsink::run& r : report.runs) {
      auto first = std::find(ends.begin(), ends.end(), r.first);
      auto last = std::find(ends.begin(), ends.end(), r.last);
      ASSERT_NE(first, ends.end());
      ASSERT_NE(last, ends.end());
      EXPECT_EQ(static_cast<std::size_t>(last - first) + 1, r.count);
      made += r.count;
    }
    EXPECT_EQ(made + report.ends.size(), ends.size());
  }
}

}  // namespace
