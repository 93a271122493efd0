// The texts that name the product, shown in captions and the about window.
#pragma once

namespace doodlix {

inline constexpr const char* kProductName = "Doodlix'N Tavs!";
inline constexpr const char* kVersionText = "v1.34";
inline constexpr const char* kOwnershipNotice = "Copyright \u00A9 the Doodlix'N Tavs! authors";
inline constexpr const char* kRightsReserved = "All rights reserved.";

}  // namespace doodlix
