/*
 * Collisions add damage according to how far the closing speed exceeds a threshold, and the
 * accumulated damage lowers the car's engine torque. Hits and repairs both change the damage
 * first, then recompute the torque from it.
 */
#include "services/ai/ai_damage.h"

#include <algorithm>
#include <cmath>

namespace svc {

void AiDamage::Bind(eng::TypeBuilder<AiDamage>& t) {
  t.field("damage", &AiDamage::damage)
      .field("maxDamage", &AiDamage::maxDamage)
      .field("impactThreshold", &AiDamage::impactThreshold)
      .field("damagePerMps", &AiDamage::damagePerMps)
      .field("maxPowerLoss", &AiDamage::maxPowerLoss)
      .op("TakeHit", &AiDamage::TakeHit)
      .op("Repair", &AiDamage::Repair);
}

void AiDamage::Start() {
  if (auto* car = gameObject()->GetComponent<CarController>()) baseTorque_ = car->tuning.engineTorque;
}

void AiDamage::OnCollisionEnter(const eng::Collision& collision) {
  if (!isActiveAndEnabled()) return;
  TakeHit(glm::length(collision.relativeVelocity));
}

void AiDamage::TakeHit(float closingSpeed) {
  if (!enabled() || !std::isfinite(closingSpeed)) return;
  // Only the excess counts: with a threshold of 5 and damagePerMps of 2, a hit at 9 adds 8.
  const float over = closingSpeed - impactThreshold;
  if (over <= 0.f) return;
  damage = std::clamp(damage + over * damagePerMps, 0.f, std::max(maxDamage, 1.f));
  Apply();
}

void AiDamage::Repair() {
  damage = 0.f;
  Apply();
}

void AiDamage::Apply() {
  auto* car = gameObject()->GetComponent<CarController>();
  if (!car) return;
  if (baseTorque_ < 0.f) baseTorque_ = car->tuning.engineTorque;
  eng::phys::VehicleTuning t = car->tuning;
  const float share = std::clamp(damage / std::max(maxDamage, 1.f), 0.f, 1.f);
  // Scales the stored torque, not the current one, so repeated hits don't compound. Half damage
  // with maxPowerLoss 0.4 leaves 80%.
  t.engineTorque = baseTorque_ * (1.f - std::clamp(maxPowerLoss, 0.f, 1.f) * share);
  car->SetTuning(t);
}

}  // namespace svc
