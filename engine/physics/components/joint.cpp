/*
 * Builds a physics joint between the Rigidbody on this object and `connectedBody`, and keeps it
 * matched to the component's state. Start and SetConnectedBody both go through Create, which does
 * nothing while a joint exists or no body is connected. Enabling and disabling switch the existing
 * joint without rebuilding it.
 */
#include "engine/physics/components/joint.h"

#include "engine/physics/components/physics_system.h"

namespace eng {
namespace {

// `limitDegrees` counts only for angular axes: 45 becomes about -0.785 to 0.785 radians. A Limited
// linear axis gets the range 0 to 0.
phys::JointAxis Axis(JointMotion m, bool angular, float limitDegrees) {
  phys::JointAxis a;
  switch (m) {
    case JointMotion::Locked: a.motion = phys::AxisMotion::Locked; break;
    case JointMotion::Free: a.motion = phys::AxisMotion::Free; break;
    case JointMotion::Limited:
      a.motion = phys::AxisMotion::Limited;
      a.lower = angular ? -glm::radians(limitDegrees) : 0.f;
      a.upper = angular ? glm::radians(limitDegrees) : 0.f;
      break;
  }
  return a;
}

}  // namespace

void ConfigurableJoint::Bind(TypeBuilder<ConfigurableJoint>& t) {
  t.field("connectedBody", &ConfigurableJoint::connectedBody).op("SetConnectedBody", &ConfigurableJoint::SetConnectedBody);
}

void ConfigurableJoint::Create() {
  // Unhooked: no joint at all until a body is set.
  if (!joint_.IsNull() || !connectedBody) return;
  Rigidbody* own = gameObject()->GetComponent<Rigidbody>();
  if (!own) {
    LogError(Cat("ConfigurableJoint on '", gameObject()->name(), "' needs a Rigidbody on the same object"));
    return;
  }
  PhysicsSystem& sys = PhysicsSystem::Of(engine());
  phys::JointDesc d;
  d.body = own->EnsureBody();
  d.frameInBody.position = anchor;
  d.connected = connectedBody->EnsureBody();
  d.frameInConnected.position = connectedAnchor;
  d.autoConnectedFrame = false;
  d.axes[0] = Axis(xMotion, false, angularLimitDegrees);
  d.axes[1] = Axis(yMotion, false, angularLimitDegrees);
  d.axes[2] = Axis(zMotion, false, angularLimitDegrees);
  d.axes[3] = Axis(angularXMotion, true, angularLimitDegrees);
  // Zero counts as a limit of its own: with X at 45, Y at -1 and Z at 0, a Limited Y axis gets 45
  // and a Limited Z axis gets 0.
  d.axes[4] = Axis(angularYMotion, true, angularYLimitDegrees >= 0.f ? angularYLimitDegrees : angularLimitDegrees);
  d.axes[5] = Axis(angularZMotion, true, angularZLimitDegrees >= 0.f ? angularZLimitDegrees : angularLimitDegrees);
  joint_ = sys.world().CreateJoint(d);
}

void ConfigurableJoint::Start() { Create(); }

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody = body;
  PhysicsSystem* sys = PhysicsSystem::Find(engine());
  if (!sys) return;
  if (!joint_.IsNull()) {
    if (sys->world().IsValid(joint_)) sys->world().DestroyJoint(joint_);
    // The id is cleared even if the world had already dropped the joint; otherwise the guard in
    // Create would refuse to build the next one.
    joint_ = {};
  }
  // Before Start only the field is stored, and Start then builds the joint from it. A null body
  // leaves the object unhooked, as Create returns early.
  if (isActiveAndEnabled() && started()) Create();
}

void ConfigurableJoint::OnEnable() {
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine()); sys && !joint_.IsNull()) sys->world().SetJointEnabled(joint_, true);
}

void ConfigurableJoint::OnDisable() {
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine()); sys && !joint_.IsNull()) {
    sys->world().SetJointEnabled(joint_, false);
  }
}

void ConfigurableJoint::OnDestroy() {
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine()); sys && !joint_.IsNull() && sys->world().IsValid(joint_)) {
    sys->world().DestroyJoint(joint_);
  }
  joint_ = {};
}

}  // namespace eng
