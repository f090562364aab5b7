/*
 * Keeps a list of target indicators and measures, on the ground plane, where their targets lie
 * from a reference object. Awake publishes the registry through Instance and OnDestroy withdraws
 * it. Entries leave by explicit removal or when indicators() prunes dead targets on reading.
 * DistanceTo and DirectionToFirst look the reference up on every call, so a changed player counts
 * from the next query.
 */
#include "services/arrows/target_arrows.h"
#include "engine/core/process_state.h"

#include <algorithm>

namespace svc {

eng::Ref<TargetArrowRegistry> TargetArrowRegistry::Instance;
FH_ON_PROCESS_RESET(TargetArrowRegistry) { TargetArrowRegistry::Instance.reset(); }

void TargetArrowRegistry::Bind(eng::TypeBuilder<TargetArrowRegistry>& t) {
  t.singleton(&TargetArrowRegistry::Instance)
      .field("player", &TargetArrowRegistry::player)
      .op("ClearAll", &TargetArrowRegistry::ClearAll)
      .op("CreateWaypoint", &TargetArrowRegistry::CreateWaypoint)
      .op("RemoveIndicators", &TargetArrowRegistry::RemoveIndicators)
      .op("SetPlayerReference", &TargetArrowRegistry::SetPlayerReference);
}

void TargetArrowRegistry::Awake() {
  // The first registry to wake keeps the slot; a later one leaves it alone.
  if (!Instance) Instance = this;
}

void TargetArrowRegistry::OnDestroy() {
  if (Instance == this) Instance.reset();
}

void TargetArrowRegistry::CreateIndicator(eng::GameObject* target, IndicatorKind kind) {
  if (!target) {
    eng::LogWarning("TargetArrowRegistry: an indicator needs a target");
    return;
  }
  const bool present = std::any_of(indicators_.begin(), indicators_.end(), [&](const Indicator& i) {
    // Both fields must match, so one target can carry a Waypoint and a Box together.
    return i.target.get() == target && i.kind == kind;
  });
  if (present) return;
  Indicator added;
  added.target = target;
  added.kind = kind;
  indicators_.push_back(added);
}

void TargetArrowRegistry::RemoveIndicators(eng::GameObject* target) {
  std::erase_if(indicators_, [&](const Indicator& i) { return i.target.get() == target; });
}

void TargetArrowRegistry::ClearAll() { indicators_.clear(); }

eng::GameObject* TargetArrowRegistry::Reference() const {
  if (player) return player.get();
  return engine().FindWithTag("Player");
}

const std::vector<Indicator>& TargetArrowRegistry::indicators() {
  std::erase_if(indicators_, [](const Indicator& i) { return !i.target; });
  // This is the member itself, not a copy: adding or removing indicators while looping over it
  // invalidates the loop's iterators.
  return indicators_;
}

std::optional<float> TargetArrowRegistry::DistanceTo(const Indicator& indicator) const {
  const eng::GameObject* from = Reference();
  if (!from || !indicator.target) return std::nullopt;
  eng::Vec3 d = indicator.target->transform().position() - from->transform().position();
  // Height is ignored: a target 3 m along x, 4 m along z and 10 m up is 5 m away.
  d.y = 0.f;
  return glm::length(d);
}

eng::Vec3 TargetArrowRegistry::DirectionToFirst() {
  const auto& list = indicators();
  const eng::GameObject* from = Reference();
  if (list.empty() || !from) return eng::Vec3(0.f);
  eng::Vec3 d = list.front().target->transform().position() - from->transform().position();
  d.y = 0;
  const float len = glm::length(d);
  // Standing on the target leaves no direction, and dividing by a length near zero would give
  // garbage.
  return len > 1e-4f ? d / len : eng::Vec3(0.f);
}

}  // namespace svc
