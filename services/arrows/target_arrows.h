#pragma once
// Stand-in for the target-arrow package: on-screen indicators that point
// from a reference transform (the player) to targets. The registry is a
// scene component; callers skip their calls when it is absent.
#include <vector>

#include "engine/core/engine.h"

namespace svc {

enum class IndicatorKind { Waypoint, Box, Arrow };

struct Indicator {
  eng::Ref<eng::GameObject> target;
  IndicatorKind kind = IndicatorKind::Waypoint;
};

class TargetArrowRegistry : public eng::Component {
  FH_COMPONENT(TargetArrowRegistry, eng::Component)
 public:
  static eng::Ref<TargetArrowRegistry> Instance;

  eng::Ref<eng::GameObject> player;  // arrows are measured from here

  void Awake() override;
  void OnDestroy() override;

  void CreateIndicator(eng::GameObject* target, IndicatorKind kind);
  void ClearAll();
  void SetPlayerReference(eng::GameObject* reference) { player = reference; }

  // Live indicators (ones whose target is gone are dropped).
  const std::vector<Indicator>& indicators();
  int indicatorCount() { return static_cast<int>(indicators().size()); }
  // Direction from the player to the first indicator's target, on the ground
  // plane, for the front end's arrow; zero when there is none.
  eng::Vec3 DirectionToFirst();

  static void Bind(eng::TypeBuilder<TargetArrowRegistry>& t);

 private:
  std::vector<Indicator> indicators_;
};

}  // namespace svc
