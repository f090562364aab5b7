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
      .op("SetPlayerReference", &TargetArrowRegistry::SetPlayerReference);
}

void TargetArrowRegistry::Awake() {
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
  indicators_.push_back(Indicator{target, kind});
}

void TargetArrowRegistry::ClearAll() { indicators_.clear(); }

const std::vector<Indicator>& TargetArrowRegistry::indicators() {
  indicators_.erase(std::remove_if(indicators_.begin(), indicators_.end(), [](const Indicator& i) { return !i.target; }),
                    indicators_.end());
  return indicators_;
}

eng::Vec3 TargetArrowRegistry::DirectionToFirst() {
  const auto& list = indicators();
  if (list.empty() || !player) return eng::Vec3(0.f);
  eng::Vec3 d = list.front().target->transform().position() - player->transform().position();
  d.y = 0;
  const float len = glm::length(d);
  return len > 1e-4f ? d / len : eng::Vec3(0.f);
}

}  // namespace svc
