// Fuzz target: the level-file reader. Whatever it accepts must lie within the
// bounds the format documents, and its log lines must stay few and short.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/level_data.h"
#include "engine/core/log.h"

namespace {

namespace lim = content::level_limits;

// Aborts rather than asserts, so the checks also hold in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckPoint(const eng::Vec3& p) {
  for (int i = 0; i < 3; ++i) Check(std::isfinite(p[i]) && std::fabs(p[i]) <= lim::kMaxCoordinate);
}

void CheckSpot(const content::Spot& s) {
  CheckPoint(s.position);
  // Half open: a full turn has to be stored as 0, not 360. NaN fails both comparisons, so it needs
  // no test of its own.
  Check(s.yaw >= 0.f && s.yaw < 360.f);
}

void CheckLimit(const std::optional<float>& t) {
  // No limit at all is valid; only a limit that is present has a range to keep.
  if (t) Check(*t >= lim::kMinTimeLimit && *t <= lim::kMaxTimeLimit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Quiets stderr only, since one run feeds in a great many inputs; the target itself reads the
  // lines back through Lines().
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The log outlives a single call, so lines from earlier inputs would otherwise count towards
  // this one's allowance.
  eng::log::Clear();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<content::SceneLayout> layout = content::ParseSceneLayout(text, &error, "fuzz.json");
  // The reader may log up to kMaxWarnings lines and one more.
  Check(eng::log::Lines().size() <= static_cast<std::size_t>(lim::kMaxWarnings) + 1);
  for (const eng::LogLine& line : eng::log::Lines()) Check(line.text.size() < 400);
  if (!layout) {
    // A refusal has to say why, in bounded length; there is no layout to examine after it.
    Check(!error.empty() && error.size() < 400);
    return 0;
  }
  Check(!layout->levels.empty() && layout->levels.size() <= lim::kMaxLevels);
  Check(layout->scene.size() <= lim::kMaxNameBytes);
  CheckLimit(layout->missionTimeLimit);
  for (const content::LevelLayout& l : layout->levels) {
    Check(l.name.size() <= lim::kMaxNameBytes);
    Check(l.objective.size() <= lim::kMaxTextBytes && l.hint.size() <= lim::kMaxTextBytes);
    CheckLimit(l.timeLimit);
    CheckSpot(l.tractor);
    CheckSpot(l.attach);
    CheckSpot(l.goal);
    Check(l.goalRadius >= lim::kMinGoalRadius && l.goalRadius <= lim::kMaxGoalRadius);
    Check(l.coins.size() <= lim::kMaxCoinsPerLevel && l.rings.size() <= lim::kMaxRingsPerLevel);
    for (const eng::Vec3& p : l.coins) CheckPoint(p);
    for (const eng::Vec3& p : l.rings) CheckPoint(p);
    // A race is optional, but one that is present needs at least one opponent, a path point for
    // each, and a stop zone.
    if (l.race) {
      Check(!l.race->opponents.empty() && l.race->opponents.size() <= lim::kMaxOpponents);
      for (const content::OpponentLayout& o : l.race->opponents) {
        Check(o.speedKmh >= lim::kMinOpponentKmh && o.speedKmh <= lim::kMaxOpponentKmh);
        CheckSpot(o.start);
        Check(!o.path.empty() && o.path.size() <= lim::kMaxOpponentPathPoints);
        for (const eng::Vec3& p : o.path) CheckPoint(p);
      }
      Check(!l.race->stopZones.empty() && l.race->stopZones.size() <= lim::kMaxStopZones);
      for (const content::ZoneLayout& z : l.race->stopZones) {
        CheckSpot(z.spot);
        for (int i = 0; i < 3; ++i) Check(z.size[i] >= lim::kMinZoneSize && z.size[i] <= lim::kMaxZoneSize);
      }
      CheckSpot(l.race->finishLine.spot);
      Check(l.race->finishLine.size.x >= lim::kMinFinishWidth && l.race->finishLine.size.x <= lim::kMaxFinishWidth);
    }
  }
  // Pointers let one loop cover the three lists without copying them.
  for (const auto* spots : {&layout->trolleySpots, &layout->tractorPickPoints, &layout->pickupTruckPickPoints}) {
    Check(spots->size() <= lim::kMaxSpots);
    for (const content::Spot& s : *spots) CheckSpot(s);
  }
  Check(layout->openWorldCoins.size() <= lim::kMaxOpenWorldCoins);
  for (const eng::Vec3& p : layout->openWorldCoins) CheckPoint(p);
  // Runs the follow-on step on accepted layouts too: three levels must give four entries, one
  // beyond the level count.
  Check(content::TimeLimitsFor(*layout).size() == layout->levels.size() + 1);
  return 0;
}
