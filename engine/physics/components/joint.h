#pragma once
#include "engine/physics/components/rigidbody.h"

namespace eng {

enum class JointMotion { Locked, Limited, Free };

// A six-axis joint from its own Rigidbody to `connectedBody` (the trolley
// hitch). Setting the connected body to none unhooks it.
class ConfigurableJoint : public Component {
  FH_COMPONENT(ConfigurableJoint, Component)
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.f};           // in this object's local space
  Vec3 connectedAnchor{0.f};  // in the connected body's local space
  JointMotion xMotion = JointMotion::Locked, yMotion = JointMotion::Locked, zMotion = JointMotion::Locked;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Locked;
  // Limits of the Limited angular axes, degrees either way: X's, and Y's and
  // Z's unless they are given their own (a value below 0 takes X's).
  float angularLimitDegrees = 45.f;
  float angularYLimitDegrees = -1.f;
  float angularZLimitDegrees = -1.f;

  void SetConnectedBody(Rigidbody* body);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Bind(TypeBuilder<ConfigurableJoint>& t);

 private:
  void Create();
  phys::JointId joint_;
};

}  // namespace eng
