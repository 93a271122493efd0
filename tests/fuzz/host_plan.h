// The seeded plans of doodlix-hostfuzz: what a user and the desktop do to one run of the real
// program, one action a line, made from nothing but the seed and the host's kind (the same
// Rng as the simulation's fuzzer). tools/doodlix-hostfuzz carries the actions out; the words
// are listed in docs/fuzzing.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doodlix::fuzz {

// What a host's driver can do besides typing and clicking: an X server lets another client
// unmap and destroy the program's windows; a Wayland compositor only closes, hides, moves and
// resizes them; Wine and the page have no window faults here (their windows are the system's).
enum class HostKind { kX11, kWayland, kWine, kWeb };

std::optional<HostKind> ParseHostKind(std::string_view name);

// The plan of one seed: a comment line naming it, then the actions. Bounded: at most
// kMaxPlanActions actions and kMaxPlanWaitMs of waiting in all (wait, wait-end, pause).
std::string MakeHostPlan(std::uint64_t seed, HostKind host);

inline constexpr int kMaxPlanActions = 60;
inline constexpr int kMaxPlanWaitMs = 75'000;

}  // namespace doodlix::fuzz
