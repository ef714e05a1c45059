// Records of what a scan hands its sink, and their replay. A record is a
// kind byte, then its fields as the machine holds them (the bytes never
// leave the process): a name left out is its length and bytes; a hit its
// index, test, line number, name, remainder, Soundex flag and whether
// pieces follow; a piece its length and bytes; the end of the pieces its
// kind alone. A name too long to be held is written as where its filelist
// holds it (a farname).
//
// For the report, a worker makes each warning it can as the report prints
// it, a run of them one text record, which the report's thread only
// writes, with one break test and one count for the whole run. Made before
// the lines ahead of the unit are known, the warnings leave six blanks for
// their line numbers, and numberblock writes each number over them once
// those lines are known, still on a worker's thread; only a number that
// needs more columns has the block made anew. Made into a record of its
// own, then copied into the text around its number in a second block, a
// warning cost the workers about 475 instructions; so, about 385, of
// which 78 numbering it (level 3, 32 MiB of generated filelists, 52 916
// warnings, 8 CPUs), against about 303 for reporthit on one thread.
#include "scan/unitlog.h"

#include <cstring>

#include "scan/reporthit.h"

namespace {

enum : char {
  excludedrec = 'x',
  hitrec = 'h',
  piecerec = 'p',
  tailendrec = 'e',
  textrec = 't',
};

// A remainder goes as pieces of at most a block's bytes, so that what a
// unit holds stays bounded however long its lines.
constexpr std::size_t blockmax = logblockmax;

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

char* logblock::grow(std::size_t n) {
  std::size_t grown = cap + cap / 2;
  if (grown < size + n) grown = size + n;
  if (grown < blockmax + 4096) grown = blockmax + 4096;
  std::unique_ptr<char[]> more(new char[grown]);
  if (size > 0) std::memcpy(more.get(), data.get(), size);
  data = std::move(more);
  cap = grown;
  return data.get() + size;
}

bool logsink::excluded(std::string_view name, const longname* longn, fault&) {
  if (!wanted_) return false;
  if (maker_ && !longn) {
    static constexpr std::string_view lead = "Not scanned (extension) : ";
    std::size_t n = lead.size() + name.size() + 2;
    char* at = textroom(n);
    std::memcpy(at, lead.data(), lead.size());
    std::memcpy(at + lead.size(), name.data(), name.size());
    std::memcpy(at + lead.size() + name.size(), "\r\n", 2);
    block_.size += n;
    textlen_ += n;
    return full();
  }
  endtext();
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
  if (maker_ && !pieces) {
    char* p = textroom(maker_->room(h));
    warnmaker::made w = maker_->put(p, h, base_ >= 0 ? base_ + h.lineno : -1);
    if (w.end) {
      if (base_ < 0) block_.slots.push_back({block_.size + w.numberat, h.lineno});
      std::size_t n = static_cast<std::size_t>(w.end - p);
      block_.size += n;
      textlen_ += n;
      if (count_ == 0) firstat_ = textlen_;
      warnat_ = textlen_;
      ++count_;
      return full();
    }
  }
  endtext();
  std::int64_t lineno = base_ >= 0 ? base_ + h.lineno : h.lineno;
  hithead head{h.index,  h.test,           lineno, h.name.size(), pieces ? 0 : h.rest.size(),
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

// Begins a text record with room for n bytes.
char* logsink::begintext(std::size_t n) {
  char* p = block_.room(1 + sizeof(texthead) + n);
  p[0] = textrec;
  textat_ = block_.size;
  block_.size += 1 + sizeof(texthead);
  intext_ = true;
  textlen_ = firstat_ = warnat_ = count_ = 0;
  return p + 1 + sizeof(texthead);
}

// Ends the text record being made, writing its fields, and none is then.
// An empty one is left out.
void logsink::endtext() {
  if (!intext_) return;
  intext_ = false;
  if (textlen_ == 0) {
    block_.size = textat_;
    return;
  }
  texthead head{textlen_, firstat_, warnat_, count_};
  std::memcpy(block_.data.get() + textat_ + 1, &head, sizeof head);
}

// A new block: its line numbers are whole once out knows the lines ahead.
void logsink::begin() {
  base_ = maker_ ? out_.base() : -1;
  block_.whole = base_ >= 0;
}

bool logsink::flush() {
  endtext();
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

bool logsink::handon() {
  endtext();
  wanted_ = out_.put(block_);
  block_.clear();
  begin();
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

// The size of the record at p, of the given kind.
std::size_t recordsize(char kind, const char* p) {
  std::size_t n;
  switch (kind) {
    case textrec: {
      texthead head;
      std::memcpy(&head, p + 1, sizeof head);
      return 1 + sizeof head + head.len;
    }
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

// Moves the line number of the hit record at p on by base.
void movehit(char* p, std::int64_t base) {
  hithead head;
  std::memcpy(&head, p + 1, sizeof head);
  head.lineno += base;
  std::memcpy(p + 1, &head, sizeof head);
}

// The room putlineno takes.
constexpr std::size_t linenomax = 20;

// The blanks warnmaker::put leaves for a line number not yet known, and
// the most a number written over them may be.
constexpr std::size_t numberblanks = linenocolumns;
constexpr std::int64_t inplacemax = linenofits;

// Each number of block written over the blanks left for it, and each hit
// moved on: every number takes linenocolumns.
void numberinplace(logblock& block, std::int64_t base) {
  char* data = block.data.get();
  for (const numberslot& s : block.slots) {
    char number[linenomax];
    putlineno(number, base + s.lineno);
    std::memcpy(data + s.at, number, numberblanks);
  }
  for (std::size_t at = 0; at < block.size;) {
    if (data[at] == hitrec) movehit(data + at, base);
    at += recordsize(data[at], data + at);
  }
}

// The records of block made anew into out, each number put in with the
// columns it takes, the fields of its text record moved with it.
void numberanew(const logblock& block, std::int64_t base, logblock& out) {
  const char* data = block.data.get();
  const numberslot* slot = block.slots.data();
  const numberslot* slotend = slot + block.slots.size();
  out.clear();
  for (std::size_t at = 0; at < block.size;) {
    char kind = data[at];
    std::size_t n = recordsize(kind, data + at);
    if (kind != textrec) {
      std::memcpy(out.room(n), data + at, n);
      if (kind == hitrec) movehit(out.data.get() + out.size, base);
      out.size += n;
      at += n;
      continue;
    }
    texthead head;
    std::memcpy(&head, data + at + 1, sizeof head);
    std::size_t headat = out.size;
    out.room(1 + sizeof head)[0] = textrec;
    out.size += 1 + sizeof head;
    std::size_t from = at + 1 + sizeof head;
    std::size_t end = from + head.len;
    std::size_t grown = 0;
    bool first = true;
    for (; slot < slotend && slot->at < end; ++slot) {
      std::size_t k = slot->at - from;
      char* q = out.room(k + linenomax);
      std::memcpy(q, data + from, k);
      char* numend = putlineno(q + k, base + slot->lineno);
      std::size_t len = static_cast<std::size_t>(numend - (q + k));
      out.size += k + len;
      grown += len - numberblanks;
      if (first) head.firstat += grown;
      first = false;
      from = slot->at + numberblanks;
    }
    std::memcpy(out.room(end - from), data + from, end - from);
    out.size += end - from;
    head.len += grown;
    head.warnat += grown;
    std::memcpy(out.data.get() + headat + 1, &head, sizeof head);
    at = end;
  }
  out.whole = true;
}

}  // namespace

void numberblock(logblock& block, std::int64_t base, logblock& spare) {
  if (block.whole) return;
  if (block.slots.empty() || base + block.slots.back().lineno <= inplacemax) {
    numberinplace(block, base);
    block.slots.clear();
    block.whole = true;
    return;
  }
  numberanew(block, base, spare);
  std::swap(block, spare);
  spare.clear();
}
