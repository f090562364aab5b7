#include "engine/physics/internal/tyre_model.h"

#include <algorithm>
#include <cmath>

namespace eng::phys::internal {
namespace {

// Bullet weighs the drive impulse at half against grip, which lets a car
// accelerate while cornering; kept for the same feel.
constexpr btScalar kForwardShare = 0.5f;

}  // namespace

void TyreVehicle::updateFriction(btScalar timeStep) {
  const int count = getNumWheels();
  grips_.assign(static_cast<size_t>(count), Grip{});
  if (count == 0) return;
  btRigidBody& chassis = *getRigidBody();
  const btVector3 centre = chassis.getCenterOfMassPosition();
  const btVector3 up = chassis.getCenterOfMassTransform().getBasis().getColumn(getUpAxis());

  int grounded = 0;
  for (int i = 0; i < count; ++i) {
    if (m_wheelInfo[i].m_raycastInfo.m_isInContact) ++grounded;
  }

  for (int i = 0; i < count; ++i) {
    btWheelInfo& wheel = m_wheelInfo[i];
    wheel.m_skidInfo = 1.0f;
    if (!wheel.m_raycastInfo.m_isInContact) continue;

    const btMatrix3x3& basis = getWheelTransformWS(i).getBasis();
    const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
    btVector3 axle = -basis.getColumn(getRightAxis());
    axle -= normal * axle.dot(normal);
    if (axle.length2() < 1e-8f) continue;
    axle.normalize();
    const btVector3 forward = normal.cross(axle).normalized();
    const btVector3 arm = wheel.m_raycastInfo.m_contactPointWS - centre;

    // Along the wheel: the drive force, or else the brake (with rolling
    // resistance folded in) as an impulse that at most stops the wheel.
    btScalar along = 0;
    if (wheel.m_engineForce != 0.0f) {
      along = wheel.m_engineForce * timeStep;
    } else if (wheel.m_brake > 0.0f) {
      const btScalar denominator = chassis.computeImpulseDenominator(wheel.m_raycastInfo.m_contactPointWS, forward);
      const btScalar speed = forward.dot(chassis.getVelocityInLocalPoint(arm));
      const btScalar stop = denominator > 0 ? -speed / denominator / static_cast<btScalar>(grounded) : 0;
      along = std::clamp(stop, -wheel.m_brake, wheel.m_brake);
    }

    // Friction circle: drive and brake use part of the grip first.
    const btScalar grip = std::max(wheel.m_wheelsSuspensionForce, btScalar(0)) * timeStep * wheel.m_frictionSlip;
    const btScalar used = std::abs(along) * kForwardShare;
    btScalar side = 0;
    if (used > grip) {
      wheel.m_skidInfo = used > 0 ? grip / used : 1;
      along *= wheel.m_skidInfo;
    } else {
      side = std::sqrt(grip * grip - used * used);
    }
    if (along != 0) chassis.applyImpulse(forward * along, arm);

    Grip& g = grips_[static_cast<size_t>(i)];
    g.active = side > 0;
    g.axle = axle;
    // Side forces act lower than the contact patch by the roll influence, so
    // a tall body does not tip over in a turn.
    g.arm = arm - up * (up.dot(arm) * (1.0f - wheel.m_rollInfluence));
    g.sideLimit = side;
  }
}

TyreConstraint::TyreConstraint(btRigidBody& chassis, const TyreVehicle& vehicle)
    : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, chassis), vehicle_(vehicle) {}

void TyreConstraint::getInfo1(btConstraintInfo1* info) {
  int rows = 0;
  for (const TyreVehicle::Grip& g : vehicle_.Grips()) rows += g.active ? 1 : 0;
  info->m_numConstraintRows = rows;
  info->nub = 0;
}

void TyreConstraint::getInfo2(btConstraintInfo2* info) {
  int row = 0;
  for (const TyreVehicle::Grip& g : vehicle_.Grips()) {
    if (!g.active) continue;
    const int s = row * info->rowskip;
    const btVector3 angular = g.arm.cross(g.axle);
    for (int k = 0; k < 3; ++k) {
      info->m_J1linearAxis[s + k] = g.axle[k];
      info->m_J1angularAxis[s + k] = angular[k];
    }
    info->m_constraintError[s] = 0;  // no sideways velocity at the patch
    info->m_lowerLimit[s] = -g.sideLimit;
    info->m_upperLimit[s] = g.sideLimit;
    ++row;
  }
}

}  // namespace eng::phys::internal
