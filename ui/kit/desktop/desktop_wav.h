// A look at a WAV file's chunk lengths before SDL reads it. SDL's reader allocates what a chunk
// says it holds, so a file of a few bytes whose data chunk claims 4 GB would have it reserve 4 GB.
// Pure, so that its cases are a table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui::desktop {

// True when the bytes start as a RIFF WAVE file and no chunk claims more bytes than follow it.
bool WavChunksFit(const std::uint8_t* data, std::size_t size);

}  // namespace ui::desktop
