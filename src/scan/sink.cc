// A hit made to own its bytes.
#include "scan/sink.h"

heldhit hold(const linehit& h) {
  heldhit held{h.index, h.test, h.lineno, std::string(h.name), std::string(h.rest), h.sounds};
  const char* piece;
  std::size_t len;
  if (h.tail)
    while (h.tail->next(piece, len)) held.rest.append(piece, len);
  return held;
}
