// The texts that name the product, shown in captions and the about window.
#pragma once

#include "doodlix_version.h"

namespace doodlix {

inline constexpr const char* kProductName = "Doodlix'N Tavs!";
inline constexpr const char* kVersionText = "v" DOODLIX_VERSION;
inline constexpr const char* kOwnershipNotice = "Copyright \u00A9 the Doodlix'N Tavs! authors";
inline constexpr const char* kRightsReserved = "All rights reserved.";

}  // namespace doodlix
