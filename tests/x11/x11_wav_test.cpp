// The WAV chunk check that runs before SDL's reader: well-formed files pass, and any chunk that
// claims more bytes than the file holds (the 4 GB data chunk of a few-byte file) is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/desktop/desktop_wav.h"

namespace ui::desktop {
namespace {

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A RIFF WAVE file of the given chunks: (id, claimed length, bytes actually there).
struct Chunk {
  std::string id;
  std::uint32_t claimed;
  std::size_t present;
};
std::vector<std::uint8_t> Wav(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
  PutLe32(out, 0);  // the RIFF length is not looked at
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  for (const Chunk& c : chunks) {
    out.insert(out.end(), c.id.begin(), c.id.end());
    PutLe32(out, c.claimed);
    out.insert(out.end(), c.present, 0x80);
  }
  return out;
}

TEST(X11Wav, ChunkTable) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool fits;
  };
  const Row rows[] = {
      {"fmt and data, exact", Wav({{"fmt ", 16, 16}, {"data", 100, 100}}), true},
      {"odd chunk padded", Wav({{"fmt ", 16, 16}, {"LIST", 3, 4}, {"data", 8, 8}}), true},
      {"data claims 4 GB", Wav({{"fmt ", 16, 16}, {"data", 0xE5E5E5A0u, 40}}), false},
      {"data one byte short", Wav({{"fmt ", 16, 16}, {"data", 101, 100}}), false},
      {"fmt claims past the end", Wav({{"fmt ", 4000, 16}}), false},
      {"no chunks at all", Wav({}), true},
      {"a trailing partial header is ignored", [] {
         auto b = Wav({{"fmt ", 16, 16}});
         b.insert(b.end(), {'d', 'a'});
         return b;
       }(), true},
      {"not RIFF", std::vector<std::uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
      {"not WAVE", std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, false},
      {"too short", std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WavChunksFit(row.bytes.data(), row.bytes.size()), row.fits) << row.name;
  }
}

}  // namespace
}  // namespace ui::desktop
