// Records of what a scan hands its sink, and their replay. A record is a
// kind byte, then its fields as the machine holds them (the bytes never
// leave the process): a name left out is its length and bytes; a hit its
// index, test, line number, name, remainder, Soundex flag, whether pieces
// follow, and the warning the report makes of it; a piece its length and
// bytes; the end of the pieces its kind alone. The warning is made here, on
// the worker's thread, so that the thread that writes the report only
// copies it around its line number: that thread then spent about 500
// instructions a warning instead of 600 (level 3, 16 MiB, 26 346 warnings).
#include "scan/unitlog.h"

#include <cstring>

#include "scan/reporthit.h"

namespace {

enum : char { excludedrec = 'x', hitrec = 'h', piecerec = 'p', tailendrec = 'e' };

// A block is handed on once it holds this much; so is a remainder as
// pieces of at most this much, so that what a unit holds stays bounded
// however long its lines.
constexpr std::size_t blockmax = 64 * 1024;

template <class T>
void put(logblock& b, T v) {
  const char* p = reinterpret_cast<const char*>(&v);
  b.insert(b.end(), p, p + sizeof v);
}

void putbytes(logblock& b, const char* data, std::size_t n) {
  put(b, n);
  b.insert(b.end(), data, data + n);
}

// Reads the records of the blocks from in, one after the other. While a
// hit is pinned, the block that holds it is kept when the reader moves on
// to further blocks for its pieces.
class logreader {
 public:
  explicit logreader(blockin& in) : in_(in) {}

  // The next record's kind, or 0 once no record is left.
  char kind() {
    while (at_ == cur_.size()) {
      if (pinned_ && kept_.empty()) kept_.swap(cur_);
      at_ = 0;
      if (!in_.get(cur_)) {
        cur_.clear();
        return 0;
      }
    }
    return take<char>();
  }

  template <class T>
  T take() {
    T v;
    std::memcpy(&v, cur_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  std::string_view bytes() {
    std::size_t n = take<std::size_t>();
    std::string_view v(cur_.data() + at_, n);
    at_ += n;
    return v;
  }

  void pin() { pinned_ = true; }
  void unpin() {
    pinned_ = false;
    kept_.clear();
  }

 private:
  blockin& in_;
  logblock cur_;
  std::size_t at_ = 0;
  logblock kept_;
  bool pinned_ = false;
};

// The pieces of a hit's remainder, as they follow its record.
class logtail final : public linetail {
 public:
  explicit logtail(logreader& r) : r_(r) {}
  bool next(const char*& data, std::size_t& len) override {
    if (ended_) return false;
    if (r_.kind() != piecerec) {
      ended_ = true;
      return false;
    }
    std::string_view piece = r_.bytes();
    data = piece.data();
    len = piece.size();
    return true;
  }
  // Reads past what the sink left of the pieces.
  void skip() {
    const char* data;
    std::size_t len;
    while (next(data, len)) {
    }
  }

 private:
  logreader& r_;
  bool ended_ = false;
};

}  // namespace

void logsink::excluded(std::string_view name) {
  if (!wanted_) return;
  put(block_, excludedrec);
  putbytes(block_, name.data(), name.size());
  full();
}

bool logsink::take(const linehit& h, fault&) {
  if (!wanted_) return false;
  // A remainder too long for a block goes as pieces, like a tail: the sink
  // given the replay is handed the same bytes.
  bool pieces = h.rest.size() > blockmax;
  put(block_, hitrec);
  put(block_, static_cast<std::int32_t>(h.index));
  put(block_, static_cast<std::int32_t>(h.test));
  put(block_, h.lineno);
  putbytes(block_, h.name.data(), h.name.size());
  putbytes(block_, h.rest.data(), pieces ? 0 : h.rest.size());
  put(block_, static_cast<char>(h.sounds));
  put(block_, static_cast<char>(pieces || h.tail));
  // The warning is left to the report when its remainder goes as pieces.
  std::size_t madeat = 0;
  std::size_t made = 0;
  if (!pieces) {
    made_.resize(warningroom(h));
    made = static_cast<std::size_t>(putwarning(made_.data(), h, madeat) - made_.data());
  }
  putbytes(block_, made_.data(), made);
  put(block_, madeat);
  if (!full()) return false;
  if (!pieces && !h.tail) return true;
  if (pieces && !putrest(h.rest.data(), h.rest.size())) return false;
  const char* data;
  std::size_t len;
  if (h.tail)
    while (h.tail->next(data, len))
      if (!putrest(data, len)) return false;
  put(block_, tailendrec);
  return full();
}

bool logsink::flush() {
  if (wanted_ && !block_.empty()) wanted_ = out_.put(block_);
  return wanted_;
}

bool logsink::putrest(const char* data, std::size_t len) {
  while (len > 0) {
    std::size_t n = len < blockmax ? len : blockmax;
    put(block_, piecerec);
    putbytes(block_, data, n);
    data += n;
    len -= n;
    if (!full()) return false;
  }
  return true;
}

bool logsink::full() {
  if (block_.size() >= blockmax) {
    wanted_ = out_.put(block_);
    block_.clear();
  }
  return wanted_;
}

bool replay(blockin& in, std::int64_t base, scansink& sink, fault& f) {
  logreader r(in);
  while (char kind = r.kind()) {
    if (kind == excludedrec) {
      sink.excluded(r.bytes());
      continue;
    }
    linehit h;
    h.index = r.take<std::int32_t>();
    h.test = r.take<std::int32_t>();
    h.lineno = base + r.take<std::int64_t>();
    h.name = r.bytes();
    h.rest = r.bytes();
    h.sounds = r.take<char>() != 0;
    bool pieces = r.take<char>() != 0;
    h.made = r.bytes();
    h.madeat = r.take<std::size_t>();
    logtail tail(r);
    h.tail = pieces ? &tail : nullptr;
    if (pieces) r.pin();
    bool ok = sink.take(h, f);
    if (pieces) {
      tail.skip();
      r.unpin();
    }
    if (!ok) return false;
  }
  return true;
}
