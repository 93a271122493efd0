// The fuzzer's own random numbers: SplitMix64 and an unbiased bounded integer on top of it, so that a
// seed gives the same scenario with every compiler and standard library (the standard
// distributions are free to differ between implementations).
#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>

namespace doodlix::fuzz {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  // SplitMix64 (Steele, Lea and Flood): every seed, 0 included, gives a full-period sequence.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in [lo, hi], both included; lo <= hi. Rejection sampling keeps it free of modulo bias.
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    if (span == 0) return static_cast<std::int64_t>(Next());  // the whole 64-bit range
    // The largest multiple of span that fits: values at or above it would favour small results.
    const std::uint64_t limit = (0 - span) % span;  // == 2^64 mod span
    std::uint64_t r = Next();
    while (r < limit) r = Next();
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + r % span);
  }

  int Int(int lo, int hi) { return static_cast<int>(Between(lo, hi)); }

  // True with the given chance in percent (0 never, 100 always).
  bool Percent(int chance) { return Between(0, 99) < chance; }

  // An index chosen with the given relative weights (all >= 0, at least one > 0).
  std::size_t Weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int pick = Int(0, total - 1);
    std::size_t index = 0;
    for (int w : weights) {
      if (pick < w) return index;
      pick -= w;
      ++index;
    }
    return index - 1;
  }

  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(N) - 1))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace doodlix::fuzz
