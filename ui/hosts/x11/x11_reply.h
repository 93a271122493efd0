// XCB hands every reply over as malloc'd memory the caller frees; Own makes that automatic.
#pragma once

#include <cstdlib>
#include <memory>

namespace ui::x11 {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Null stays null (an error, or a connection that is gone).
template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace ui::x11
