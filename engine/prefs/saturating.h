#pragma once
// Adds for stored counters (the wallet, level keys, reward and unlock counts): a
// counter at its limit stays there instead of wrapping round to the other end,
// which a save would then keep.
#include <cstdint>
#include <limits>

namespace eng {

// value + delta, held within the 32-bit range.
constexpr int32_t SaturatingAdd(int32_t value, int64_t delta) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Clamp first: value + delta must not overflow 64 bits either.
  if (delta > kMax - kMin) delta = kMax - kMin;
  if (delta < kMin - kMax) delta = kMin - kMax;
  const int64_t sum = int64_t{value} + delta;
  return static_cast<int32_t>(sum < kMin ? kMin : sum > kMax ? kMax : sum);
}

}  // namespace eng
