#pragma once
// How FirebaseManager turns the remote interval values into TimerChecker's
// seconds: truncated toward zero to a 32-bit signed count, then kept as a
// float. Beyond the bounds (infinities included) a value is held at the
// nearer bound; not-a-number is 0.
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

inline int32_t RemoteIntervalToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (value <= lo) return std::numeric_limits<int32_t>::min();
  if (value >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(value));
}

inline float RemoteIntervalSeconds(double value) { return static_cast<float>(RemoteIntervalToInt(value)); }

}  // namespace game
