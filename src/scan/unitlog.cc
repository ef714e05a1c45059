// Records of what a scan hands its sink, and their replay. A record is a
// kind byte, then its fields as the machine holds them (the bytes never
// leave the process): a name left out is its length and bytes; a hit its
// index, test, line number, name, remainder, Soundex flag and whether
// pieces follow; a piece its length and bytes; the end of the pieces its
// kind alone. A name too long to be held is written as where its filelist
// holds it (a farname).
//
// For the report, a worker makes each warning it can as the report prints
// it (a made record: its bytes, where its line number goes, and the line
// number within the unit), and numberblock puts the line numbers in once
// the lines before the unit are known, on the worker's thread too: a run
// of made records becomes one text record, which the report's thread only
// writes, with one break test and one count for the whole run. That thread
// spent about 500 instructions a warning copying each one around its line
// number; now it spends a few a warning (level 3, 256 MiB, 422 358
// warnings).
#include "scan/unitlog.h"

#include <cstring>

#include "scan/reporthit.h"

namespace {

enum : char {
  excludedrec = 'x',
  hitrec = 'h',
  piecerec = 'p',
  tailendrec = 'e',
  maderec = 'm',
  textrec = 't',
};

// A block is handed on once it holds this much; so is a remainder as
// pieces of at most this much, so that what a unit holds stays bounded
// however long its lines.
constexpr std::size_t blockmax = 64 * 1024;

// The fields of a hit's record before its bytes: the name and the remainder
// (none when it goes as pieces).
struct hithead {
  std::int32_t index;
  std::int32_t test;
  std::int64_t lineno;
  std::size_t namelen;
  std::size_t restlen;
  bool sounds;
  bool pieces;  // pieces follow, then the end of them
  bool far;     // a farname stands in place of the name's bytes
};

// The fields of a made record before its bytes. at is where the line
// number goes, nolineno for a name left out.
struct madehead {
  std::uint32_t len;
  std::uint32_t at;
  std::int64_t lineno;
};

constexpr std::uint32_t nolineno = UINT32_MAX;

// The fields of a text record before its bytes.
struct texthead {
  std::size_t len;
  std::size_t firstat;  // the end of the first warning
  std::size_t warnat;   // the end of the last warning
  std::size_t count;    // warnings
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
  if (maker_ && !longn) {
    static constexpr std::string_view lead = "Not scanned (extension) : ";
    madehead head{static_cast<std::uint32_t>(lead.size() + name.size() + 2), nolineno, 0};
    char* p = block_.room(1 + sizeof head + head.len);
    p[0] = maderec;
    std::memcpy(p + 1, &head, sizeof head);
    char* at = p + 1 + sizeof head;
    std::memcpy(at, lead.data(), lead.size());
    std::memcpy(at + lead.size(), name.data(), name.size());
    std::memcpy(at + lead.size() + name.size(), "\r\n", 2);
    block_.size += 1 + sizeof head + head.len;
    return full();
  }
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
  if (maker_ && !pieces && putmade(h)) return full();
  hithead head{h.index,  h.test,           h.lineno, h.name.size(), pieces ? 0 : h.rest.size(),
               h.sounds, pieces || h.tail, far};
  std::size_t most = 1 + sizeof head + (far ? sizeof(farname) : 0) + head.namelen + head.restlen;
  char* p = block_.room(most);
  p[0] = hitrec;
  std::memcpy(p + 1, &head, sizeof head);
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

bool logsink::putmade(const linehit& h) {
  char* p = block_.room(1 + sizeof(madehead) + maker_->room(h));
  char* start = p + 1 + sizeof(madehead);
  std::size_t at = 0;
  char* end = maker_->put(start, h, at);
  if (!end) return false;
  madehead head{static_cast<std::uint32_t>(end - start), static_cast<std::uint32_t>(at), h.lineno};
  p[0] = maderec;
  std::memcpy(p + 1, &head, sizeof head);
  block_.size += 1 + sizeof head + head.len;
  return true;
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
    if (kind == textrec) {
      texthead head = r.take<texthead>();
      if (!sink.made({r.bytes(head.len), head.firstat, head.warnat, head.count}, f)) return false;
      continue;
    }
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

namespace {

// The size of the record at p, of the given kind, made records aside.
std::size_t recordsize(char kind, const char* p) {
  std::size_t n;
  switch (kind) {
    case excludedrec: {
      bool far;
      std::memcpy(&far, p + 1, sizeof far);
      if (far) return 1 + sizeof far + sizeof(farname);
      std::memcpy(&n, p + 1 + sizeof far, sizeof n);
      return 1 + sizeof far + sizeof n + n;
    }
    case hitrec: {
      hithead head;
      std::memcpy(&head, p + 1, sizeof head);
      return 1 + sizeof head + (head.far ? sizeof(farname) : 0) + head.namelen + head.restlen;
    }
    case piecerec:
      std::memcpy(&n, p + 1, sizeof n);
      return 1 + sizeof n + n;
    default:
      return 1;
  }
}

}  // namespace

void numberblock(const logblock& pending, std::int64_t base, logblock& out) {
  const char* p = pending.data.get();
  const char* end = p + pending.size;
  // The text record being made: where it starts in out, and its fields.
  std::size_t textat = 0;
  texthead text{};
  bool intext = false;
  auto endtext = [&] {
    if (intext) std::memcpy(out.data.get() + textat + 1, &text, sizeof text);
    intext = false;
  };
  while (p < end) {
    char kind = *p;
    if (kind != maderec) {
      endtext();
      std::size_t n = recordsize(kind, p);
      char* q = out.room(n);
      std::memcpy(q, p, n);
      if (kind == hitrec) {
        hithead head;
        std::memcpy(&head, q + 1, sizeof head);
        head.lineno += base;
        std::memcpy(q + 1, &head, sizeof head);
      }
      out.size += n;
      p += n;
      continue;
    }
    madehead head;
    std::memcpy(&head, p + 1, sizeof head);
    const char* bytes = p + 1 + sizeof head;
    p = bytes + head.len;
    if (!intext) {
      textat = out.size;
      out.room(1 + sizeof text)[0] = textrec;
      out.size += 1 + sizeof text;
      text = {};
      intext = true;
    }
    // A line number takes 20 bytes at most.
    char* q = out.room(head.len + 20);
    char* start = q;
    if (head.at == nolineno) {
      std::memcpy(q, bytes, head.len);
      q += head.len;
    } else {
      std::memcpy(q, bytes, head.at);
      q = putlineno(q + head.at, base + head.lineno);
      std::memcpy(q, bytes + head.at, head.len - head.at);
      q += head.len - head.at;
    }
    std::size_t n = static_cast<std::size_t>(q - start);
    out.size += n;
    text.len += n;
    if (head.at != nolineno) {
      if (text.count == 0) text.firstat = text.len;
      text.warnat = text.len;
      ++text.count;
    }
  }
  endtext();
}
