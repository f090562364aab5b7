// 6-DoF joints over btGeneric6DofSpring2Constraint.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng::phys {
namespace internal {
namespace {

// Euler decompositions break down when the middle axis nears ±90°, so put
// the most constrained angular axis in the middle (a trailer's locked roll,
// not its free yaw).
RotateOrder PickRotateOrder(const std::array<JointAxis, 6>& axes) {
  // Lower rank means more tightly constrained. The angular axes sit at indices 3..5, hence the
  // offset.
  auto rank = [&](int a) {
    const JointAxis& j = axes[static_cast<size_t>(3 + a)];
    switch (j.motion) {
      case AxisMotion::Locked: return 0;
      case AxisMotion::Limited: return 1;
      case AxisMotion::Free: return 2;
    }
    return 2;
  };
  int middle = 1;  // Y, Bullet's default
  // The strict comparison keeps Y on ties. With X Limited, Y Free and Z Locked, X (1) beats Y (2),
  // then Z (0) beats X, giving RO_XZY with Z in the middle.
  for (int a : {0, 2}) {
    if (rank(a) < rank(middle)) middle = a;
  }
  switch (middle) {
    case 0: return RO_YXZ;
    case 2: return RO_XZY;
    default: return RO_XYZ;
  }
}

void ApplyAxis(btGeneric6DofSpring2Constraint& c, int axis, const JointAxis& a) {
  switch (a.motion) {
    case AxisMotion::Locked:
      c.setLimit(axis, 0.0f, 0.0f);
      break;
    case AxisMotion::Free:
      c.setLimit(axis, 1.0f, -1.0f);  // lower above upper: no limit
      break;
    case AxisMotion::Limited: {
      // A NaN or infinite limit becomes 0, so an infinite bound does not leave its side open.
      float lo = std::isfinite(a.lower) ? a.lower : 0.0f;
      float hi = std::isfinite(a.upper) ? a.upper : 0.0f;
      // Bullet reads lower above upper as unlimited, so a reversed pair left unswapped would free
      // the axis.
      if (lo > hi) std::swap(lo, hi);
      // Bullet measures the linear offset of the connected frame from the
      // body's; ours is the body's offset from its anchor.
      if (axis < 3) {
        // Negating a range also swaps its ends: -0.1..0.3 becomes -0.3..0.1. The old lower bound
        // is saved first because the next line overwrites it.
        const float flipped = -lo;
        lo = -hi;
        hi = flipped;
      }
      c.setLimit(axis, lo, hi);
      break;
    }
  }
}

}  // namespace

// Builds a constraint from the record but leaves it outside the Bullet world; TryAddJoint puts it
// in. The assignment frees the previous constraint, so callers run RemoveJointFromWorld first, or
// the world would keep a dangling pointer.
void WorldImpl::BuildConstraint(JointRec& j) {
  btRigidBody& a = *bodies[j.body].rb;
  // Bullet's shared fixed body sits at the world origin, so for a joint to the world frameB is a
  // world-space pose.
  btRigidBody& b = j.connected == kNoSlot ? btTypedConstraint::getFixedBody() : *bodies[j.connected].rb;
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, j.frameA, j.frameB,
                                                                 PickRotateOrder(j.axes));
  for (int i = 0; i < 6; ++i) ApplyAxis(*j.constraint, i, j.axes[static_cast<size_t>(i)]);
}

// Adds the joint when its own state and both bodies allow it, otherwise leaves it built but
// inactive. The inWorld flag keeps a repeated call from adding it twice.
void WorldImpl::TryAddJoint(uint32_t slot) {
  JointRec& j = joints[slot];
  if (j.inWorld || !j.enabled || !j.constraint) return;
  const BodyRec& a = bodies[j.body];
  if (!a.enabled) return;
  if (j.connected != kNoSlot && !bodies[j.connected].enabled) return;
  // Both ends static: nothing to solve.
  if (a.motion == Motion::Static &&
      (j.connected == kNoSlot || bodies[j.connected].motion == Motion::Static)) {
    return;
  }
  // The second argument turns off collision between the linked bodies; a joint to the world has no
  // second body to ignore.
  world->addConstraint(j.constraint.get(), !j.collideConnected && j.connected != kNoSlot);
  j.inWorld = true;
  // A sleeping body would not feel its joint.
  bodies[j.body].rb->activate(true);
  if (j.connected != kNoSlot) bodies[j.connected].rb->activate(true);
}

void WorldImpl::RemoveJointFromWorld(JointRec& j) {
  if (!j.inWorld) return;
  world->removeConstraint(j.constraint.get());
  j.inWorld = false;
}

// Unlinks the joint from the world and from both bodies' lists while its body slots are still
// readable, then frees the constraint and offers the slot for reuse.
void WorldImpl::DestroyJointSlot(uint32_t slot) {
  JointRec& j = joints[slot];
  RemoveJointFromWorld(j);
  std::erase(bodies[j.body].joints, slot);
  if (j.connected != kNoSlot) std::erase(bodies[j.connected].joints, slot);
  j.constraint.reset();
  j.alive = false;
  j.body = j.connected = kNoSlot;
  // The new generation makes old JointIds stop matching. On overflow it skips 0, which marks a
  // null handle.
  if (++j.generation == 0) j.generation = 1;
  freeJoints.push_back(slot);
}

}  // namespace internal

using internal::kNoSlot;

// Everything is checked before a slot is taken, so a failed call returns a null id and leaves no
// record behind.
JointId PhysicsWorld::CreateJoint(const JointDesc& desc) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("CreateJoint")) return {};
  internal::BodyRec* a = w.FindBody(desc.body, "CreateJoint");
  if (!a) return {};
  internal::BodyRec* b = nullptr;
  if (!desc.connected.IsNull()) {
    b = w.FindBody(desc.connected, "CreateJoint (connected body)");
    if (!b) return {};
    if (b == a) {
      LogWarning("physics: CreateJoint: a joint cannot connect a body to itself");
      return {};
    }
  }
  if (!internal::IsFinite(desc.frameInBody) || !internal::IsFinite(desc.frameInConnected)) {
    LogWarning("physics: CreateJoint: non-finite joint frame");
    return {};
  }
  uint32_t slot;
  if (!w.freeJoints.empty()) {
    slot = w.freeJoints.back();
    w.freeJoints.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.joints.size());
    w.joints.emplace_back();
  }
  internal::JointRec& j = w.joints[slot];
  j.alive = true;
  j.body = desc.body.index;
  j.connected = b ? desc.connected.index : kNoSlot;
  j.frameA = internal::ToBt(internal::Normalized(desc.frameInBody));
  if (desc.autoConnectedFrame) {
    // Carries the body's frame into world space, then into the connected body's space. Without
    // rotation, a body at x=2 with its frame at +1 has its anchor at x=3; a connected body at x=5
    // gets frameB at x=-2.
    const btTransform anchor = w.bodies[j.body].rb->getWorldTransform() * j.frameA;
    j.frameB = b ? b->rb->getWorldTransform().inverse() * anchor : anchor;
  } else {
    j.frameB = internal::ToBt(internal::Normalized(desc.frameInConnected));
  }
  j.axes = desc.axes;
  j.collideConnected = desc.collideConnected;
  j.enabled = true;
  w.BuildConstraint(j);
  // Both bodies list the joint, so destroying either one can find it.
  w.bodies[j.body].joints.push_back(slot);
  if (j.connected != kNoSlot) w.bodies[j.connected].joints.push_back(slot);
  // The joint may stay out of the world here, for example with a disabled body, and its id is
  // valid all the same.
  w.TryAddJoint(slot);
  return {slot, j.generation};
}

void PhysicsWorld::DestroyJoint(JointId joint) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("DestroyJoint")) return;
  if (!w.FindJoint(joint, "DestroyJoint")) return;
  w.DestroyJointSlot(joint.index);
}

bool PhysicsWorld::IsValid(JointId joint) const { return impl_->FindJoint(joint, nullptr) != nullptr; }

void PhysicsWorld::SetJointConnectedBody(JointId joint, BodyId other, std::optional<Pose> frameInOther) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetJointConnectedBody")) return;
  internal::JointRec* j = w.FindJoint(joint, "SetJointConnectedBody");
  if (!j) return;
  uint32_t target = kNoSlot;
  if (!other.IsNull()) {
    if (!w.FindBody(other, "SetJointConnectedBody")) return;
    target = other.index;
    if (target == j->body) {
      LogWarning("physics: SetJointConnectedBody: a joint cannot connect a body to itself");
      return;
    }
  }
  Pose frame;
  bool useFrame = frameInOther.has_value();
  if (useFrame) frame = frameInOther.value();
  if (useFrame && !internal::IsFinite(frame)) {
    LogWarning("physics: SetJointConnectedBody: non-finite frame; keeping the bodies where they are");
    useFrame = false;
  }
  const uint32_t slot = joint.index;
  // Checks are done, so changes start here. The old constraint leaves the world and the old body's
  // list before `connected` is overwritten, as that field is the one link back to them.
  w.RemoveJointFromWorld(*j);
  if (j->connected != kNoSlot) std::erase(w.bodies[j->connected].joints, slot);
  j->connected = target;
  if (target != kNoSlot) w.bodies[target].joints.push_back(slot);
  if (useFrame) {
    j->frameB = internal::ToBt(internal::Normalized(frame));
  } else {
    const btTransform anchor = w.bodies[j->body].rb->getWorldTransform() * j->frameA;
    j->frameB = target == kNoSlot ? anchor : w.bodies[target].rb->getWorldTransform().inverse() * anchor;
  }
  w.BuildConstraint(*j);
  w.TryAddJoint(slot);
}

BodyId PhysicsWorld::GetJointConnectedBody(JointId joint) const {
  const internal::JointRec* j = impl_->FindJoint(joint, "GetJointConnectedBody");
  // A null result can mean either an invalid joint or one attached to the world.
  if (!j || j->connected == kNoSlot) return {};
  return impl_->IdOfBody(j->connected);
}

void PhysicsWorld::SetJointAxis(JointId joint, int axis, const JointAxis& motion) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetJointAxis")) return;
  internal::JointRec* j = w.FindJoint(joint, "SetJointAxis");
  if (!j) return;
  if (axis < 0 || axis > 5) {
    LogWarning(Cat("physics: SetJointAxis: axis ", axis, " is not 0..5"));
    return;
  }
  j->axes[static_cast<size_t>(axis)] = motion;
  // The rotation order may change with the axes, so rebuild.
  w.RemoveJointFromWorld(*j);
  w.BuildConstraint(*j);
  w.TryAddJoint(joint.index);
}

// Disabling keeps the constraint and the bodies' list entries, so enabling just tries to add it
// again.
void PhysicsWorld::SetJointEnabled(JointId joint, bool enabled) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetJointEnabled")) return;
  internal::JointRec* j = w.FindJoint(joint, "SetJointEnabled");
  if (!j || j->enabled == enabled) return;
  j->enabled = enabled;
  if (enabled) {
    w.TryAddJoint(joint.index);
  } else {
    w.RemoveJointFromWorld(*j);
  }
}

// Reports the requested state; an enabled joint can still be out of the world because of its
// bodies.
bool PhysicsWorld::IsJointEnabled(JointId joint) const {
  const internal::JointRec* j = impl_->FindJoint(joint, "IsJointEnabled");
  return j && j->enabled;
}

}  // namespace eng::phys
