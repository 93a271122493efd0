// How long a host may sleep in its system's wait (poll, MsgWaitForMultipleObjects) for the loop's
// next deadline: the rule the X11 and Windows hosts share (the Wayland host computes its own
// beside its display's read), so that neither sleeps past a timer nor spins before one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ui {

// The wait has no deadline: until the next event.
inline constexpr std::int64_t kWaitForever = -1;

// The timeout for a wait at `now_ms` until `deadline_ms`: kWaitForever without a deadline, 0 once
// it has come (do not wait), otherwise the milliseconds left, at most `longest_ms` (the largest
// timeout the system's call takes).
constexpr std::int64_t WaitTimeoutMs(std::optional<std::int64_t> deadline_ms, std::int64_t now_ms,
                                     std::int64_t longest_ms) {
  if (!deadline_ms) return kWaitForever;
  return std::clamp<std::int64_t>(*deadline_ms - now_ms, 0, longest_ms);
}

}  // namespace ui
