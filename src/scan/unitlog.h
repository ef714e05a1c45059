// What a scan of part of a walk hands its sink, written down as bytes, so
// that another thread can hand the same to another sink later, in order:
// names left out, hits, and the pieces of a long remainder. The bytes go in
// blocks of about 64 KiB; a record never straddles two, but the pieces of
// one remainder may follow in later blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fault.h"
#include "scan/reporthit.h"
#include "scan/sink.h"

/// A block is handed on once it holds this many bytes.
constexpr std::size_t logblockmax = 64 * 1024;

/// Where a block's text leaves room for a line number still to be put in:
/// six blanks at data + at, for line lineno of the unit.
struct numberslot {
  std::size_t at;
  std::int64_t lineno;
};

/// A block of records. The bytes stay where they are when the block is
/// moved, and room is made without filling it. A block of the report's
/// text holds its line numbers whole, or, made before the lines ahead of
/// its unit were known, six blanks in place of each, with slots saying
/// where and for which line of the unit; hits then hold the unit's line.
struct logblock {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t cap = 0;
  bool whole = false;  // its line numbers are the filelist's
  std::vector<numberslot> slots;

  logblock() = default;
  /// A block moved from is left empty, with no room.
  logblock(logblock&& o) noexcept
      : data(std::move(o.data)),
        size(o.size),
        cap(o.cap),
        whole(o.whole),
        slots(std::move(o.slots)) {
    o.size = o.cap = 0;
    o.whole = false;
    o.slots.clear();
  }
  logblock& operator=(logblock&& o) noexcept {
    data = std::move(o.data);
    size = o.size;
    cap = o.cap;
    whole = o.whole;
    slots = std::move(o.slots);
    o.size = o.cap = 0;
    o.whole = false;
    o.slots.clear();
    return *this;
  }

  /// Makes room for n more bytes and returns where they go; size is not
  /// moved on.
  char* room(std::size_t n) { return n <= cap - size ? data.get() + size : grow(n); }
  bool empty() const { return size == 0; }
  void clear() {
    size = 0;
    whole = false;
    slots.clear();
  }

 private:
  char* grow(std::size_t n);
};

/// Where full blocks go.
class blockout {
 public:
  /// Takes a full block, leaving block empty (perhaps with room to reuse).
  /// Returns false when what follows is no longer wanted.
  virtual bool put(logblock& block) = 0;

  /// The lines ahead of the blocks' unit once out has numbered every block
  /// put so far, so that the blocks put from then on may hold whole line
  /// numbers; below 0 until then, and for blocks that are never numbered.
  virtual std::int64_t base() const { return -1; }

 protected:
  ~blockout() = default;
};

/// Where blocks come from, in the order they were put.
class blockin {
 public:
  /// The next block into block, waiting for it if need be; false once
  /// none will come. What block held is taken back: it has been read.
  virtual bool get(logblock& block) = 0;

 protected:
  ~blockin() = default;
};

/// A sink that writes down what it is handed into blocks for out,
/// starting in block (the caller's, so that it is kept from one sink to the
/// next). With a maker, each hit whose warning it can make and each short
/// name left out goes down as the report's own text, runs of them as one
/// record, with the line numbers whole once out knows the lines ahead of
/// the unit, and before that left for numberblock to put in.
/// Headings and closing failures are not its business: the scan of lines
/// never hands them over. A name too long to be held is written down as
/// where its filelist holds it, to be read back from file, the stream of
/// the whole filelist, which must stay open until the records are
/// replayed; the report makes the warning of such a name itself.
class logsink final : public scansink {
 public:
  logsink(blockout& out, const warnmaker* maker, logblock& block, const textfile* file)
      : out_(out), maker_(maker), block_(block), file_(file) {
    begin();
  }

  void heading(std::string_view) override {}

  /// Writes the name down. Returns false once out wants no more.
  bool excluded(std::string_view name, const longname* longn, fault& f) override;

  /// Writes h down, its tail read to the end. Returns false once out wants
  /// no more.
  bool take(const linehit& h, fault& f) override;

  void unclosed(std::string_view) override {}

  /// Hands out the last block, even a short one. Returns false when out
  /// wants no more.
  bool flush();

 private:
  bool putrest(const char* data, std::size_t len);
  // Room for n bytes more of the text record, begun when none is.
  char* textroom(std::size_t n) { return intext_ ? block_.room(n) : begintext(n); }
  char* begintext(std::size_t n);
  void endtext();
  void begin();
  bool handon();
  // Hands the block on once it is full. Returns false once out wants no more.
  bool full() { return block_.size < logblockmax ? wanted_ : handon(); }

  blockout& out_;
  const warnmaker* maker_;
  logblock& block_;
  const textfile* file_;
  bool wanted_ = true;
  std::int64_t base_ = -1;  // what moves the line numbers of block_ on, when they are whole
  // The text record being made: where it starts in block_, and its fields.
  bool intext_ = false;
  std::size_t textat_ = 0;
  std::size_t textlen_ = 0;
  std::size_t firstat_ = 0;
  std::size_t warnat_ = 0;
  std::size_t count_ = 0;
};

/// Puts the line numbers into block, filled by a logsink with a maker
/// before the lines ahead of its unit were known, base the lines ahead,
/// and moves its hits' line numbers on by base: in place when every number
/// fits the six columns left for it (below a million lines), or else by
/// making the records anew in spare, which then holds the old ones. A
/// block whose numbers are whole is left as it is.
void numberblock(logblock& block, std::int64_t base, logblock& spare);

/// Hands sink what the blocks from in record, in order, each hit's line
/// number moved on by base, made text to sink.made. Returns false with f set when sink says the
/// run must end; the rest of in is then left unread.
bool replay(blockin& in, std::int64_t base, scansink& sink, fault& f);
