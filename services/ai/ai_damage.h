#pragma once
// The AI package's damage component: knocks an opponent takes slow it down.
// Each collision harder than `impactThreshold` adds damage by how much harder
// it was; the car's engine loses up to `maxPowerLoss` of its torque at full
// damage. Disabled, it takes no more damage and leaves the engine as it is.
#include "engine/physics/components/colliders.h"
#include "services/vehicle/car_controller.h"

namespace svc {

class AiDamage : public eng::Component {
  FH_COMPONENT(AiDamage, eng::Component)
 public:
  float damage = 0.f;            // 0..maxDamage
  float maxDamage = 100.f;
  float impactThreshold = 2.5f;  // m/s of closing speed a bump may have for free
  float damagePerMps = 8.f;      // damage per m/s above the threshold
  float maxPowerLoss = 0.4f;     // share of engine torque gone at full damage

  void TakeHit(float closingSpeed);
  void Repair();

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  static void Bind(eng::TypeBuilder<AiDamage>& t);

 private:
  void Apply();
  float baseTorque_ = -1.f;
};

}  // namespace svc
