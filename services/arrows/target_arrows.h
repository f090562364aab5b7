#pragma once
// Stand-in for the target-arrow package: on-screen indicators for targets in
// the world, measured from a reference transform (the player's vehicle, or the
// farmer on foot). The window draws each indicator as an arrow at the screen
// edge while its target is off screen and as a marker over the target, with
// its distance in metres, while it is on screen. The registry is a scene
// component; callers skip their calls when it is absent.
#include <optional>
#include <vector>

#include "engine/core/engine.h"

namespace svc {

// Waypoint: edge arrow and a pin with the distance. Box: edge arrow and a
// frame round the target. Arrow: edge arrow only (nothing over the target).
enum class IndicatorKind { Waypoint, Box, Arrow };

struct Indicator {
  eng::Ref<eng::GameObject> target;
  IndicatorKind kind = IndicatorKind::Waypoint;
  eng::Color color{1.f, 0.835f, 0.31f, 1.f};  // gold: reads over grass, sand and snow
  float height = 2.5f;                         // metres above the target's origin the marker floats
};

class TargetArrowRegistry : public eng::Component {
  FH_COMPONENT(TargetArrowRegistry, eng::Component)
 public:
  static eng::Ref<TargetArrowRegistry> Instance;

  // Arrows are measured from here; the object tagged "Player" when unset.
  eng::Ref<eng::GameObject> player;

  void Awake() override;
  void OnDestroy() override;

  // One indicator of each kind per target: asking again for the same target
  // and kind keeps the one there is. A missing target is refused with a warning.
  void CreateIndicator(eng::GameObject* target, IndicatorKind kind);
  void CreateWaypoint(eng::GameObject* target) { CreateIndicator(target, IndicatorKind::Waypoint); }
  void RemoveIndicators(eng::GameObject* target);
  void ClearAll();
  // The reference transform arrows are measured from (none: the "Player").
  void SetPlayerReference(eng::GameObject* reference) { player = reference; }
  eng::GameObject* Reference() const;

  // Live indicators (ones whose target is gone are dropped).
  const std::vector<Indicator>& indicators();
  int indicatorCount() { return static_cast<int>(indicators().size()); }
  // Ground distance in metres from the reference to the indicator's target;
  // none without a reference.
  std::optional<float> DistanceTo(const Indicator& indicator) const;
  // Direction from the reference to the first indicator's target, on the
  // ground plane; zero when there is none.
  eng::Vec3 DirectionToFirst();

  static void Bind(eng::TypeBuilder<TargetArrowRegistry>& t);

 private:
  std::vector<Indicator> indicators_;
};

}  // namespace svc
