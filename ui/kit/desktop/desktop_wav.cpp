// Walking a RIFF file's chunks: each is a four-byte id, a little-endian length and that many bytes,
// padded to an even length.
#include "ui/kit/desktop/desktop_wav.h"

#include <cstring>

namespace ui::desktop {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool WavChunksFit(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::size_t length = Le32(data + at + 4);
    if (length > size - at - 8) return false;
    at += 8 + length + (length & 1);
  }
  return true;
}

}  // namespace ui::desktop
