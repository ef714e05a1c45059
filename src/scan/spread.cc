// The walk's scan over worker threads. The walk is cut into units in its
// order: a whole filelist, or one part of a large one. Workers take the
// units in that order, each scans its unit with a stream of its own into a
// log of records, and the caller's thread replays the logs in the same
// order into its sink, moving each part's line numbers on by the lines of
// the parts before it. Nothing but the logs passes between the threads.
//
// Memory stays bounded whatever the input: a worker takes a unit only
// while it is among the next few the caller has not replayed, and waits
// while the log of its unit holds more than a few blocks not yet replayed.
// The caller ends the scan of a filelist where a single scan would end it
// (the end of its text, a Ctrl-Z, a failed read): the parts after that are
// dropped, and a worker on one stops at its next record.
//
// For the report, the workers make its bytes themselves, line numbers
// included, so that the caller's thread only writes them: a part's line
// numbers are put into its blocks once every part before it in its
// filelist has been scanned, which, as the parts are taken in order, is
// about when the part itself is. Until then its worker keeps its blocks.
#include "scan/spread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "lists/openlist.h"
#include "platform/textfile.h"
#include "scan/unitlog.h"

namespace {

// The blocks of one unit's log that a worker may hand on before the caller
// has replayed them, at 64 KiB a block: 1 MiB, more than a part of 1 MiB
// gives at level 3 (about 400 KiB). With 256 KiB the workers ahead waited
// for the caller at almost every part, and 8 CPUs took twice as long.
constexpr std::size_t heldmax = 16;

// The blocks a worker keeps while the first line number of its part is not
// known: half a part's blocks at level 3; the worker waits for it beyond.
constexpr std::size_t keptmax = 8;

constexpr std::size_t nounit = SIZE_MAX;

// A whole filelist, or the lines of one that start in [from, to).
struct unit {
  std::size_t file;
  std::int64_t from;
  std::int64_t to;
};

// A filelist of the walk. Its open stream is shared by the workers that
// scan its parts, each through a part stream of its own.
struct filestate {
  listfile list;
  std::size_t first = 0;  // its first unit
  std::size_t count = 0;  // its units
  // Guarded by the scan's lock:
  bool opening = false;
  bool opened = false;
  textfile* tf = nullptr;  // nullptr once opened: it cannot be opened
  fault openfault;
  // Set by the caller once it has closed tf: after the last unit is
  // replayed, as long names in the records are read back from it.
  bool closed = false;
  // Set by the worker of a filelist of one unit whose records read nothing
  // back from it, once it has closed tf itself, with whether that failed.
  bool shut = false;
  bool shutfailed = false;
  // Set by the caller once the filelist's text has ended: the units after
  // that are not scanned.
  std::atomic<bool> over{false};
  // For the report's line numbers, under the scan's lock: the units at its
  // start that are scanned, and the lines they hold.
  std::size_t counted = 0;
  std::int64_t lines = 0;
};

// The lock that guards what the threads share, and the waits on it. Each
// wait has its own condition and is told only when someone waits on it:
// waking every worker at each block cost the caller more than the report
// itself (a third of its time, 8 CPUs, level 3).
struct gate {
  std::mutex mu;
  std::condition_variable unitcv;   // idle workers wait for a unit
  std::condition_variable opencv;   // workers wait for a filelist another opens
  std::condition_variable replycv;  // the caller waits for a block or a unit's end
  std::condition_variable linecv;   // workers wait for their first line number
  int idle = 0;                     // workers waiting for a unit
  std::condition_variable roomall;  // workers wait for blocks to be let go
  int linewait = 0;                 // workers waiting for their first line number
  int roomwait = 0;                 // workers waiting for blocks to be let go
  // The blocks filled and not yet replayed or dropped, and how many may be
  // before the workers ahead of the unit replayed next wait.
  std::size_t inuse = 0;
  std::size_t inusemax = 0;
  std::size_t head = 0;    // the unit replayed next
  bool replywait = false;  // the caller waits
  bool cancel = false;     // the run ends: every worker stops
  // Blocks the caller has replayed, for the workers to fill again: what
  // the logs take stays within the blocks in flight.
  std::vector<logblock> spare;
};

// What the caller has of one unit in flight.
struct slot {
  std::deque<logblock> blocks;  // handed on, not yet replayed
  bool done = false;
  std::size_t unit = nounit;  // the unit it is for, once it is taken
  bool scanned = false;       // its lines are counted
  std::int64_t base = -1;     // the lines before it in its filelist, once known
  // Blocks its worker kept, the line numbers still to be put in, once it
  // has gone on: the worker that makes base known numbers them.
  std::vector<logblock> pending;
  std::int64_t lines = 0;
  linesend end = linesend::ended;
  bool failed = false;  // a read failed
  bool full = false;    // its worker waits for room
  std::condition_variable roomcv;
  // Set when the unit is no longer wanted: its streams read no more, so
  // that a worker within a line of some gigabytes stops at once too.
  std::atomic<bool> stop{false};

  // Ready for the next unit.
  void reset() {
    stop = false;
    blocks.clear();
    done = false;
    unit = nounit;
    scanned = false;
    base = -1;
    pending.clear();
    lines = 0;
    end = linesend::ended;
    failed = false;
  }
};

// What a unit's scan hands its log, passed on, noting whether a name too
// long to be held went down: its record is read back from the filelist's
// stream when it is replayed, so the stream must stay open until then.
class farwatch final : public scansink {
 public:
  explicit farwatch(scansink& to) : to_(to) {}
  void heading(std::string_view path) override { to_.heading(path); }
  bool excluded(std::string_view name, const longname* longn, fault& f) override {
    far_ = far_ || longn != nullptr;
    return to_.excluded(name, longn, f);
  }
  bool take(const linehit& h, fault& f) override {
    far_ = far_ || h.longn != nullptr;
    return to_.take(h, f);
  }
  void unclosed(std::string_view path) override { to_.unclosed(path); }
  bool far() const { return far_; }

 private:
  scansink& to_;
  bool far_ = false;
};

// Tells the caller, when it waits, that a block or a unit's end has come.
void tellcaller(gate& g) {
  if (g.replywait) g.replycv.notify_one();
}

// n filled blocks are let go. Under the lock.
void letgo(gate& g, std::size_t n) {
  g.inuse -= n;
  if (g.roomwait > 0 && g.inuse < g.inusemax) g.roomall.notify_all();
}

// Takes a spare block, or an empty one. Under the scan's lock.
logblock sparefrom(gate& g) {
  logblock b;
  if (!g.spare.empty()) {
    b = std::move(g.spare.back());
    g.spare.pop_back();
  }
  return b;
}

// Numbers the blocks of kept, a unit's records, their line numbers moved
// on by base (numberblock, without the lock), and gives each numbered
// block to give, in order, while wanted holds; the ones left once it no
// longer does are let go. kept is left empty. Returns whether every block
// was given. Under the lock.
template <class Wanted, class Give>
bool numberkept(gate& g, std::unique_lock<std::mutex>& lk, std::vector<logblock>& kept,
                std::int64_t base, Wanted wanted, Give give) {
  bool all = true;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!wanted()) {
      letgo(g, kept.size() - i);
      all = false;
      break;
    }
    // Taken only for a block whose numbers outgrow their columns.
    logblock spare;
    lk.unlock();
    numberblock(kept[i], base, spare);
    lk.lock();
    if (spare.cap > 0) g.spare.push_back(std::move(spare));
    give(kept[i]);
  }
  kept.clear();
  return all;
}

// A worker's unit log: blocks go to the unit's slot, and the worker waits
// while the slot holds heldmax blocks. Nothing more is wanted once the run
// ends or the filelist's text has ended before this unit. For the report
// the blocks are kept until the lines before the unit are known, then
// numbered (numberblock) on the worker's thread.
class slotout final : public blockout {
 public:
  // base: the lines ahead of the unit when it was taken, or below 0.
  slotout(gate& g, slot& sl, filestate& fs, bool numbered, std::int64_t base)
      : g_(g), sl_(sl), fs_(fs), numbered_(numbered), known_(numbered ? base : -1) {}
  bool put(logblock& block) override {
    std::unique_lock lk(g_.mu);
    ++g_.inuse;
    // Made with whole numbers, a block needs no numbering: none are kept
    // before it.
    if (!numbered_ || block.whole) {
      logblock given = std::move(block);
      block = sparefrom(g_);
      return hand(lk, given) && room(lk);
    }
    kept_.push_back(std::move(block));
    block = sparefrom(g_);
    if (sl_.base < 0 && kept_.size() < keptmax) return room(lk);
    if (!number(lk)) return false;
    known_ = sl_.base;
    return room(lk);
  }

  std::int64_t base() const override { return known_; }

  // The unit's blocks are all put: the ones kept are numbered and handed
  // on; or, when the lines before the unit are not known yet, left in the
  // slot for the worker that makes them known, so that this one need not
  // wait for it. Then the unit's end is told.
  void finish(linesend end, bool failed) {
    std::unique_lock lk(g_.mu);
    if (!kept_.empty() && sl_.base < 0 && wanted() && !sl_.stop) {
      sl_.pending = std::move(kept_);
      kept_.clear();
    } else if (!kept_.empty() && !number(lk)) {
      end = linesend::stopped;
    }
    sl_.end = end;
    sl_.failed = failed;
    sl_.done = sl_.pending.empty();
    // The caller is told once the lock is free: told under it, it waited
    // for the lock at once and was woken a second time. (The workers the
    // caller wakes are woken under the lock: woken after it, they took the
    // caller's CPU, and on 8 busy CPUs its hand-overs of 1 000 filelists
    // took twice as long.)
    bool tell = g_.replywait;
    lk.unlock();
    if (tell) g_.replycv.notify_one();
  }

 private:
  bool wanted() const { return !g_.cancel && !fs_.over; }

  // Waits for the unit's first line number, then numbers the blocks kept,
  // without the lock, and hands them on.
  bool number(std::unique_lock<std::mutex>& lk) {
    if (sl_.base < 0) {
      ++g_.linewait;
      g_.linecv.wait(lk, [&] { return sl_.base >= 0 || !wanted() || sl_.stop; });
      --g_.linewait;
    }
    bool all = numberkept(
        g_, lk, kept_, sl_.base, [&] { return wanted() && !sl_.stop; },
        [&](logblock& out) { hand(lk, out); });
    return all && wanted();
  }

  // Waits while the blocks filled and not let go are too many, unless this
  // unit is the one the caller replays next: memory stays bounded however
  // far ahead the workers are.
  bool room(std::unique_lock<std::mutex>& lk) {
    if (g_.inuse >= g_.inusemax && sl_.unit != g_.head) {
      ++g_.roomwait;
      g_.roomall.wait(lk, [&] {
        return g_.inuse < g_.inusemax || sl_.unit == g_.head || !wanted() || sl_.stop;
      });
      --g_.roomwait;
    }
    return wanted();
  }

  // Hands block to the slot, waiting while the slot is full. Under the lock.
  bool hand(std::unique_lock<std::mutex>& lk, logblock& block) {
    sl_.blocks.push_back(std::move(block));
    // The caller is told of a unit's blocks when it must take them for the
    // worker to go on, or at the unit's end, not at each: a wake at each
    // block cost as much as the blocks' own handing on.
    if (sl_.blocks.size() >= heldmax) {
      tellcaller(g_);
      sl_.full = true;
      sl_.roomcv.wait(lk, [&] { return !wanted() || sl_.blocks.size() < heldmax; });
      sl_.full = false;
    }
    return wanted();
  }

  gate& g_;
  slot& sl_;
  filestate& fs_;
  bool numbered_;
  std::int64_t known_;  // the lines ahead once every block put is numbered
  std::vector<logblock> kept_;
};

// The caller's side of a unit's log: blocks as they come, until the unit
// is done and none is left.
class slotin final : public blockin {
 public:
  slotin(gate& g, slot& sl) : g_(g), sl_(sl) {}
  bool get(logblock& block) override {
    std::unique_lock lk(g_.mu);
    if (sl_.blocks.empty() && !sl_.done) {
      g_.replywait = true;
      g_.replycv.wait(lk, [&] { return !sl_.blocks.empty() || sl_.done; });
      g_.replywait = false;
    }
    // The block read is kept for the workers to fill again: taking new
    // memory for each had the threads' heaps grown and trimmed over and
    // over.
    if (block.cap > 0) {
      g_.spare.push_back(std::move(block));
      g_.spare.back().clear();
    }
    if (sl_.blocks.empty()) return false;
    block = std::move(sl_.blocks.front());
    sl_.blocks.pop_front();
    letgo(g_, 1);
    if (sl_.full) sl_.roomcv.notify_one();
    return true;
  }

 private:
  gate& g_;
  slot& sl_;
};

}  // namespace

struct spreadscan::state {
  const scanconf& conf;
  int dir;
  // For the report: what the workers make its warnings with.
  std::unique_ptr<const warnmaker> maker;
  std::vector<filestate> files;
  std::vector<unit> units;
  std::size_t window;  // units in flight at most
  std::unique_ptr<slot[]> slots;
  std::vector<std::thread> workers;
  std::size_t nextfile = 0;  // the next filelist next hands on

  gate g;
  std::size_t taken = 0;     // units handed to workers, under g.mu
  std::size_t replayed = 0;  // units the caller is done with, under g.mu

  state(std::vector<listfile> lists, int d, const scanconf& c, int workers, std::int64_t chunk,
        bool report);
  void start(int count);
  void stop();
  void work();
  void rununit(std::size_t u, std::int64_t base, textfile*& part, logblock& block);
  void advance(filestate& fs, std::vector<slot*>* due = nullptr);
  void counted(filestate& fs, slot& sl, std::int64_t lines);
  textfile* openfile(filestate& fs);
  bool scannext(scansink& sink, fault& f);
  bool replayunit(std::size_t u, std::int64_t base, scansink& sink, fault& f);
  void dropunit(std::size_t u);
  void release(std::size_t u);
};

spreadscan::state::state(std::vector<listfile> lists, int d, const scanconf& c, int count,
                         std::int64_t chunk, bool report)
    : conf(c), dir(d), files(lists.size()) {
  // Read before the workers start: it reads the patterns file.
  if (report && count > 0) maker = std::make_unique<const warnmaker>();
  if (chunk < 1) chunk = 1;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    filestate& fs = files[i];
    fs.list = std::move(lists[i]);
    std::int64_t size = fs.list.size;
    std::int64_t parts = size >= 2 * chunk ? size / chunk : 1;
    fs.first = units.size();
    fs.count = static_cast<std::size_t>(parts);
    for (std::int64_t j = 0; j < parts; ++j)
      units.push_back({i, j * chunk, j + 1 == parts ? alllines : (j + 1) * chunk});
  }
  // Units in flight: with two a worker, the workers ahead of a slow one
  // waited for it a quarter of their time (8 CPUs); with four, a few per
  // cent; six were no faster on 8 or 15 CPUs and took 10 MiB more on 15.
  // What their logs hold stays within what two a worker may.
  window = count > 0 ? 4 * static_cast<std::size_t>(count) + 2 : 1;
  g.inusemax = heldmax * (2 * static_cast<std::size_t>(count) + 2);
  slots = std::make_unique<slot[]>(window);
  start(count);
}

void spreadscan::state::start(int count) {
  // A machine that refuses more threads scans with those it gave, or with
  // none at all. The workers wait for the lock until all are started.
  workers.reserve(static_cast<std::size_t>(count));
  std::lock_guard lk(g.mu);
  for (int i = 0; i < count; ++i) {
    try {
      workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

void spreadscan::state::stop() {
  {
    std::lock_guard lk(g.mu);
    g.cancel = true;
    g.unitcv.notify_all();
    g.opencv.notify_all();
    g.linecv.notify_all();
    g.roomall.notify_all();
    for (std::size_t i = 0; i < window; ++i) {
      slots[i].stop = true;
      slots[i].roomcv.notify_all();
    }
  }
  for (std::thread& t : workers) t.join();
  workers.clear();
  // Filelists opened and not yet closed by the caller or their worker.
  for (filestate& fs : files) {
    if (fs.opened && fs.tf && !fs.closed && !fs.shut) closetext(fs.tf);
    fs.closed = true;
  }
}

void spreadscan::state::work() {
  // The stream this worker reads parts with and the block it writes its
  // records in, kept from unit to unit.
  textfile* part = nullptr;
  logblock block;
  std::unique_lock lk(g.mu);
  for (;;) {
    ++g.idle;
    g.unitcv.wait(lk,
                  [&] { return g.cancel || taken == units.size() || taken < replayed + window; });
    --g.idle;
    if (g.cancel || taken == units.size()) break;
    std::size_t u = taken++;
    // With the last unit taken, the idle workers are done.
    if (taken == units.size()) g.unitcv.notify_all();
    slot& sl = slots[u % window];
    sl.unit = u;
    if (maker) advance(files[units[u].file]);
    std::int64_t base = sl.base;
    lk.unlock();
    rununit(u, base, part, block);
    lk.lock();
  }
  lk.unlock();
  closetext(part);
}

textfile* spreadscan::state::openfile(filestate& fs) {
  std::unique_lock lk(g.mu);
  if (fs.opening) {
    g.opencv.wait(lk, [&] { return fs.opened; });
    return fs.tf;
  }
  fs.opening = true;
  lk.unlock();
  textfile* tf = nullptr;
  fault f;
  bool ok = openlistat(fs.list.path.c_str(), dir, fs.list.name.c_str(), tf, f);
  // One Ctrl-Z in an uploader's description must not hide the entries
  // after it: as scanlist reads a filelist.
  if (ok) padstops(tf);
  lk.lock();
  fs.tf = ok ? tf : nullptr;
  if (!ok) fs.openfault = f;
  fs.opened = true;
  g.opencv.notify_all();
  return fs.tf;
}

// Gives the units at the start of fs their first line numbers, as far as
// the units before them are scanned; due gets the slots whose blocks are
// then to be numbered. Under the lock.
void spreadscan::state::advance(filestate& fs, std::vector<slot*>* due) {
  bool told = false;
  while (fs.counted < fs.count) {
    std::size_t u = fs.first + fs.counted;
    slot& sl = slots[u % window];
    if (sl.unit != u) break;
    if (sl.base < 0) {
      sl.base = fs.lines;
      told = true;
      if (due && !sl.pending.empty()) due->push_back(&sl);
    }
    if (!sl.scanned) break;
    fs.lines += sl.lines;
    ++fs.counted;
  }
  if (told && g.linewait > 0) g.linecv.notify_all();
}

// The unit of sl is scanned: it holds lines.
void spreadscan::state::counted(filestate& fs, slot& sl, std::int64_t lines) {
  std::unique_lock lk(g.mu);
  sl.lines = lines;
  sl.scanned = true;
  if (!maker) return;
  std::vector<slot*> due;
  advance(fs, &due);
  // Units after this one that are done but for their line numbers: they
  // are numbered here, on this worker's thread.
  for (slot* d : due) {
    std::vector<logblock> kept = std::move(d->pending);
    d->pending.clear();
    numberkept(
        g, lk, kept, d->base, [&] { return !g.cancel && !fs.over && !d->stop; },
        [&](logblock& out) { d->blocks.push_back(std::move(out)); });
    d->done = true;
  }
  bool tell = !due.empty() && g.replywait;
  lk.unlock();
  if (tell) g.replycv.notify_one();
}

void spreadscan::state::rununit(std::size_t u, std::int64_t base, textfile*& part,
                                logblock& block) {
  const unit& un = units[u];
  filestate& fs = files[un.file];
  slot& sl = slots[u % window];
  textfile* whole = fs.over ? nullptr : openfile(fs);
  std::int64_t lines = 0;
  linesend end = linesend::ended;
  bool failed = false;
  slotout out(g, sl, fs, maker != nullptr, base);
  if (whole) {
    logsink log(out, maker.get(), block, whole);
    farwatch watch(log);
    fault f;
    // A part starts at the first line that starts in it: past the first
    // line feed at or after the byte before it.
    std::int64_t at = un.from > 0 ? un.from - 1 : 0;
    textfile* tf = whole;
    if (fs.count > 1) {
      if (part)
        movepart(part, whole, at, un.to);
      else
        part = opentextpart(whole, at, un.to);
      padstops(part);
      tf = part;
    }
    textstop(tf, &sl.stop);
    if (!tf) {
      failed = true;
    } else {
      // A part within one long line holds no line start: it is found out
      // without reading to the line's end.
      if (un.from > 0 && !skiplineto(tf, un.to))
        end = tellpos(tf) >= un.to ? linesend::reached : linesend::ended;
      else
        end = scanstream(tf, fs.list.path.c_str(), un.to, conf, watch, lines, f);
      failed = readfailed(tf);
    }
    counted(fs, sl, lines);
    if (!log.flush()) end = linesend::stopped;
    textstop(tf, nullptr);
    // A filelist of one unit is closed by its worker when nothing is to be
    // read back from it, and its buffer is free for the next stream at
    // once: 1 008 filelists of 256 KiB closed here, not on the report's
    // thread, took 0.90 of the time on 8 and on 15 CPUs (level 3), and
    // 15.5 MiB at peak on 15 instead of 26.7. The caller is told when the
    // unit is done.
    if (fs.count == 1 && !watch.far()) {
      fs.shutfailed = closetext(whole) != 0;
      fs.shut = true;
    }
  } else {
    counted(fs, sl, 0);
  }
  out.finish(end, failed);
}

bool spreadscan::state::replayunit(std::size_t u, std::int64_t base, scansink& sink, fault& f) {
  slot& sl = slots[u % window];
  slotin in(g, sl);
  // Made for the report, the records have their line numbers already.
  if (!replay(in, maker ? 0 : base, sink, f)) return false;
  // replay read to the end: the unit is done.
  return true;
}

void spreadscan::state::dropunit(std::size_t u) {
  slot& sl = slots[u % window];
  sl.stop = true;
  std::unique_lock lk(g.mu);
  g.linecv.notify_all();
  for (;;) {
    letgo(g, sl.blocks.size());
    sl.blocks.clear();
    if (sl.full) sl.roomcv.notify_one();
    if (sl.done) return;
    g.replywait = true;
    g.replycv.wait(lk, [&] { return !sl.blocks.empty() || sl.done; });
    g.replywait = false;
  }
}

void spreadscan::state::release(std::size_t u) {
  {
    // The slot is made ready for the unit that will take it next, before
    // any worker may take that unit.
    std::lock_guard lk(g.mu);
    slots[u % window].reset();
    replayed = u + 1;
    g.head = u + 1;
    if (g.roomwait > 0) g.roomall.notify_all();
    if (g.idle > 0) g.unitcv.notify_one();
  }
}

bool spreadscan::state::scannext(scansink& sink, fault& f) {
  filestate& fs = files[nextfile++];
  const char* path = fs.list.path.c_str();
  sink.heading(path);
  std::int64_t base = 0;
  bool failed = false;
  for (std::size_t u = fs.first; u < fs.first + fs.count; ++u) {
    if (fs.over) {
      dropunit(u);
      release(u);
      continue;
    }
    if (!replayunit(u, base, sink, f)) return false;
    const slot& sl = slots[u % window];
    if (u == fs.first && !fs.tf) {
      std::lock_guard lk(g.mu);
      f = fs.openfault;
      return false;
    }
    base += sl.lines;
    if (sl.end != linesend::reached) {
      failed = sl.failed;
      std::lock_guard lk(g.mu);
      fs.over = true;
      g.linecv.notify_all();
    }
    release(u);
  }
  // Every unit of the filelist is done and replayed, so it is closed: no
  // worker touches it any more, and the workers need not wait for the lock
  // while the system closes it.
  bool unclosed = fs.shut ? fs.shutfailed : fs.tf && closetext(fs.tf) != 0;
  fs.closed = true;
  return endlist(path, failed, unclosed, sink, f);
}

spreadscan::spreadscan(std::vector<listfile> files, int dir, const scanconf& conf, int workers,
                       std::int64_t chunk, bool report)
    : s_(std::make_unique<state>(std::move(files), dir, conf, workers, chunk, report)) {}

spreadscan::~spreadscan() { s_->stop(); }

bool spreadscan::next(scansink& sink, fault& f) {
  state& s = *s_;
  if (s.workers.empty()) {
    const listfile& l = s.files[s.nextfile++].list;
    return scanlistat(l.path.c_str(), s.dir, l.name.c_str(), s.conf, sink, f);
  }
  if (s.scannext(sink, f)) return true;
  s.stop();
  return false;
}
