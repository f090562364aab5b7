#pragma once
// A digest of the game's state: what two runs must agree on to count as the
// same run. It lists the saved preferences (every key and value, as the store
// holds them), the active scene, the time scale, every vehicle's and trailer's
// pose (to the millimetre and 1/10000 of a quaternion component), the coins,
// the level sequencer and the result flags, the advert on screen and the count
// of analytics events; its hash is the FNV-1a of that text.
#include <cstdint>
#include <string>

namespace eng {
class Engine;
}

namespace app::replay {

struct Digest {
  std::string text;  // one fact a line
  uint64_t hash = 0;
};

Digest ComputeDigest(eng::Engine& engine);

}  // namespace app::replay
