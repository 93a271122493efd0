// PNG files of the simulation's screenshots (and of the tools that look at what the layer draws).
#pragma once

#include <string>

#include "ui/layer/surface.h"

namespace ui::sim {

// Writes the surface as an 8-bit RGB PNG. Throws std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, const Surface& surface);

}  // namespace ui::sim
