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

#include "platform/fault.h"
#include "scan/reporthit.h"
#include "scan/sink.h"

/// A block of records. The bytes stay where they are when the block is
/// moved, and room is made without filling it.
struct logblock {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::size_t cap = 0;

  logblock() = default;
  /// A block moved from is left empty, with no room.
  logblock(logblock&& o) noexcept : data(std::move(o.data)), size(o.size), cap(o.cap) {
    o.size = o.cap = 0;
  }
  logblock& operator=(logblock&& o) noexcept {
    data = std::move(o.data);
    size = o.size;
    cap = o.cap;
    o.size = o.cap = 0;
    return *this;
  }

  /// Makes room for n more bytes and returns where they go; size is not
  /// moved on.
  char* room(std::size_t n);
  bool empty() const { return size == 0; }
  void clear() { size = 0; }
};

/// Where full blocks go.
class blockout {
 public:
  /// Takes a full block, leaving block empty (perhaps with room to reuse).
  /// Returns false when what follows is no longer wanted.
  virtual bool put(logblock& block) = 0;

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
/// name left out goes down as the report's own text, its line number left
/// for numberblock to put in. Headings and closing failures are not its
/// business: the scan of lines never hands them over. A name too long to
/// be held is written down as where its filelist holds it, to be read back
/// from file, the stream of the whole filelist, which must stay open until
/// the records are replayed; the report makes the warning of such a name
/// itself.
class logsink final : public scansink {
 public:
  logsink(blockout& out, const warnmaker* maker, logblock& block, const textfile* file)
      : out_(out), maker_(maker), block_(block), file_(file) {}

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
  bool putmade(const linehit& h);
  bool full();

  blockout& out_;
  const warnmaker* maker_;
  logblock& block_;
  const textfile* file_;
  bool wanted_ = true;
};

/// Appends to out the records of pending, a block a logsink with a maker
/// filled, with the line numbers moved on by base: the text made of
/// warnings and names left out, with its line numbers put in, as one record
/// for each run of them; the other records as they are.
void numberblock(const logblock& pending, std::int64_t base, logblock& out);

/// Hands sink what the blocks from in record, in order, each hit's line
/// number moved on by base, made text to sink.made. Returns false with f set when sink says the
/// run must end; the rest of in is then left unread.
bool replay(blockin& in, std::int64_t base, scansink& sink, fault& f);
