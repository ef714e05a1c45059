// A hit made to own its bytes, and a listed name too long to be held read
// back from its filelist.
#include "scan/sink.h"

#include <string>

#include "platform/paths.h"

bool readname(const longname& n, bool upper,
              const std::function<void(const char*, std::size_t)>& put) {
  std::uint64_t sum = namebasis;
  std::uint64_t got = 0;
  std::string shown;
  bool read = readspan(n.file, n.span, [&](const char* data, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) sum = namesum(sum, static_cast<unsigned char>(data[i]));
    got += len;
    if (!put) return;
    if (!upper) {
      put(data, len);
      return;
    }
    // A name holds no NUL byte: the piece is a C string once copied.
    shown.assign(data, len);
    upcase(shown.data());
    put(shown.data(), shown.size());
  });
  return read && got == n.span.len && sum == n.sum;
}

bool wholename(const linehit& h, std::string& name, fault& f) {
  if (!h.longn) {
    name.assign(h.name);
    return true;
  }
  name.clear();
  if (readname(*h.longn, true, [&](const char* data, std::size_t len) { name.append(data, len); }))
    return true;
  const std::string_view path = h.longn->path;
  return setfault(f, 6, "Can't read %.*s", static_cast<int>(path.size()), path.data());
}

heldhit hold(const linehit& h) {
  heldhit held{h.index, h.test, h.lineno, {}, std::string(h.rest), h.sounds};
  fault f;
  wholename(h, held.name, f);
  const char* piece;
  std::size_t len;
  if (h.tail)
    while (h.tail->next(piece, len)) held.rest.append(piece, len);
  return held;
}

bool scansink::made(const madetext&, fault&) { return true; }
