// Golden screenshots: a surface compared pixel for pixel with a PNG kept under tests/data/golden.
// Run the tests with DOODLIX_UPDATE_GOLDEN=1 to write the goldens anew (then look at them).
#pragma once

#include <string>

#include "ui/layer/surface.h"

namespace doodlix::testing {

// Reads an 8-bit RGB or RGBA PNG; throws std::runtime_error when it cannot.
ui::Surface ReadPng(const std::string& path);

// Empty when the surface equals the golden `name` (a file name under tests/data/golden), else a
// description of the difference; the surface is then written beside the build for a look.
std::string CompareWithGolden(const ui::Surface& actual, const std::string& name);

}  // namespace doodlix::testing
