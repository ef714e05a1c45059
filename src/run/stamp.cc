// The stamp tool: writes the checksum of a freshly linked program into the
// program's own stamp, so that the program can tell when its file changed.
#include <cstdio>
#include <string>
#include <vector>

#include "run/stampmark.h"
#include "run/stampsum.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trellox-stamp PROGRAM\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "r+b");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    data.insert(data.end(), chunk, chunk + got);
  std::size_t at = stampfind(data.data(), data.size(), stampmarker);
  if (at == data.size() ||
      stampfind(data.data() + at + 1, data.size() - at - 1, stampmarker) != data.size() - at - 1) {
    std::fprintf(stderr, "%s: the stamp is missing or not unique\n", argv[1]);
    std::fclose(f);
    return 1;
  }
  std::uint64_t sum = stampsum(data.data(), data.size(), at + stampmark);
  unsigned char bytes[8];
  for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(sum >> (8 * i));
  if (std::fseek(f, static_cast<long>(at + stampmark), SEEK_SET) != 0 ||
      std::fwrite(bytes, 1, 8, f) != 8 || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
