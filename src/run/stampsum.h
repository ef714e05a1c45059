// The checksum that the program carries of its own file. The stamp is a
// fixed marker followed by eight bytes of checksum; the checksum covers the
// whole file with those eight bytes counted as zero.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t stampmark = 24;  // marker bytes before the checksum
constexpr std::size_t stampsize = stampmark + 8;

/// The checksum of n bytes of data, the eight bytes at sumat counted as zero.
std::uint64_t stampsum(const unsigned char* data, std::size_t n, std::size_t sumat);

/// Where the marker starts in data, or n when it is not found.
std::size_t stampfind(const unsigned char* data, std::size_t n, const unsigned char* mark);
