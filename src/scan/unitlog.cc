// Records of what a scan hands its sink, and their replay. A record is a
// kind byte, then its fields as the machine holds them (the bytes never
// leave the process): a name left out is its length and bytes; a hit its
// index, test, line number, name, remainder, Soundex flag, whether pieces
// follow, and the warning the report makes of it; a piece its length and
// bytes; the end of the pieces its kind alone. The warning is made here, on
// the worker's thread, so that the thread that writes the report only
// copies it around its line number: that thread then spent about 500
// instructions a warning instead of 600 (level 3, 16 MiB, 26 346 warnings).
// A name too long to be held is written as where its filelist holds it
// (a farname), and its warning is left to the report.
#include "scan/unitlog.h"

#include <cstring>

#include "scan/reporthit.h"

namespace {

enum : char { excludedrec = 'x', hitrec = 'h', piecerec = 'p', tailendrec = 'e' };

// A block is handed on once it holds this much; so is a remainder as
// pieces of at most this much, so that what a unit holds stays bounded
// however long its lines.
constexpr std::size_t blockmax = 64 * 1024;

// The fields of a hit's record before its bytes: the name, the remainder
// (none when it goes as pieces) and the warning made of it (none then too).
struct hithead {
  std::int32_t index;
  std::int32_t test;
  std::int64_t lineno;
  std::size_t namelen;
  std::size_t restlen;
  std::size_t madelen;
  std::size_t madeat;
  bool sounds;
  bool pieces;  // pieces follow, then the end of them
  bool far;     // a farname stands in place of the name's bytes
};

// A name too long to be held: the stream to read it back from, its span
// and checksum, and the filelist's path.
struct farname {
  const textfile* file;
  textspan span;
  std::uint64_t sum;
  const char* path;
  std::size_t pathlen;
};

farname farof(const longname& n, const textfile* file) {
  return {file, n.span, n.sum, n.path.data(), n.path.size()};
}

longname nameof(const farname& n) { return {n.file, n.span, n.sum, {n.path, n.pathlen}}; }

void put(logblock& b, const void* data, std::size_t n) {
  std::memcpy(b.room(n), data, n);
  b.size += n;
}

void putkind(logblock& b, char kind) { put(b, &kind, 1); }

void putbytes(logblock& b, const char* data, std::size_t n) {
  put(b, &n, sizeof n);
  put(b, data, n);
}

// Reads the records of the blocks from in, one after the other. While a
// hit is pinned, the block that holds it is kept when the reader moves on
// to further blocks for its pieces.
class logreader {
 public:
  explicit logreader(blockin& in) : in_(in) {}

  // The next record's kind, or 0 once no record is left.
  char kind() {
    while (at_ == cur_.size) {
      if (pinned_ && kept_.empty()) std::swap(kept_, cur_);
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
    std::memcpy(&v, cur_.data.get() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  std::string_view bytes() { return bytes(take<std::size_t>()); }

  std::string_view bytes(std::size_t n) {
    std::string_view v(cur_.data.get() + at_, n);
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

char* logblock::room(std::size_t n) {
  if (n > cap - size) {
    std::size_t grown = cap + cap / 2;
    if (grown < size + n) grown = size + n;
    if (grown < blockmax + 4096) grown = blockmax + 4096;
    std::unique_ptr<char[]> more(new char[grown]);
    if (size > 0) std::memcpy(more.get(), data.get(), size);
    data = std::move(more);
    cap = grown;
  }
  return data.get() + size;
}

bool logsink::excluded(std::string_view name, const longname* longn, fault&) {
  if (!wanted_) return false;
  putkind(block_, excludedrec);
  bool far = longn != nullptr;
  put(block_, &far, sizeof far);
  if (far) {
    farname n = farof(*longn, file_);
    put(block_, &n, sizeof n);
  } else {
    putbytes(block_, name.data(), name.size());
  }
  return full();
}

bool logsink::take(const linehit& h, fault&) {
  if (!wanted_) return false;
  // A remainder too long for a block goes as pieces, like a tail: the sink
  // given the replay is handed the same bytes; its warning is then left to
  // the report.
  bool pieces = h.rest.size() > blockmax;
  bool far = h.longn != nullptr;
  hithead head{h.index, h.test, h.lineno, h.name.size(),    pieces ? 0 : h.rest.size(),
               0,       0,      h.sounds, pieces || h.tail, far};
  std::size_t most = 1 + sizeof head + (far ? sizeof(farname) : 0) + head.namelen + head.restlen;
  if (!pieces && !far) most += warningroom(h);
  char* p = block_.room(most);
  char* at = p + 1 + sizeof head;
  if (far) {
    farname n = farof(*h.longn, file_);
    std::memcpy(at, &n, sizeof n);
    at += sizeof n;
  }
  // A name too long to be held has no bytes here, nor maybe an address.
  if (head.namelen > 0) std::memcpy(at, h.name.data(), head.namelen);
  at += head.namelen;
  std::memcpy(at, h.rest.data(), head.restlen);
  at += head.restlen;
  if (!pieces && !far) {
    char* made = at;
    at = maker_.put(made, h, head.madeat);
    head.madelen = static_cast<std::size_t>(at - made);
  }
  p[0] = hitrec;
  std::memcpy(p + 1, &head, sizeof head);
  block_.size += static_cast<std::size_t>(at - p);
  if (!full()) return false;
  if (!pieces && !h.tail) return true;
  if (pieces && !putrest(h.rest.data(), h.rest.size())) return false;
  const char* data;
  std::size_t len;
  if (h.tail)
    while (h.tail->next(data, len))
      if (!putrest(data, len)) return false;
  putkind(block_, tailendrec);
  return full();
}

bool logsink::flush() {
  if (wanted_ && !block_.empty()) wanted_ = out_.put(block_);
  return wanted_;
}

bool logsink::putrest(const char* data, std::size_t len) {
  while (len > 0) {
    std::size_t n = len < blockmax ? len : blockmax;
    putkind(block_, piecerec);
    putbytes(block_, data, n);
    data += n;
    len -= n;
    if (!full()) return false;
  }
  return true;
}

bool logsink::full() {
  if (block_.size >= blockmax) {
    wanted_ = out_.put(block_);
    block_.clear();
  }
  return wanted_;
}

bool replay(blockin& in, std::int64_t base, scansink& sink, fault& f) {
  logreader r(in);
  longname far;
  while (char kind = r.kind()) {
    if (kind == excludedrec) {
      bool isfar = r.take<bool>();
      if (isfar) far = nameof(r.take<farname>());
      std::string_view name = isfar ? std::string_view() : r.bytes();
      if (!sink.excluded(name, isfar ? &far : nullptr, f)) return false;
      continue;
    }
    hithead head = r.take<hithead>();
    linehit h;
    h.index = head.index;
    h.test = head.test;
    h.lineno = base + head.lineno;
    if (head.far) {
      far = nameof(r.take<farname>());
      h.longn = &far;
    }
    h.name = r.bytes(head.namelen);
    h.rest = r.bytes(head.restlen);
    h.made = r.bytes(head.madelen);
    h.madeat = head.madeat;
    h.sounds = head.sounds;
    bool pieces = head.pieces;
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
