#pragma once
// The physics world: bodies made of colliders, triggers, joints, raycast
// vehicles and queries, stepped in fixed steps. Bullet stays behind this
// header; callers hold ids, never pointers into the simulation.
//
// Stepping: Step(dt) runs exactly one simulation step of dt and returns the
// trigger and collision events of that step. Nothing is called back during the
// step; the world is locked while it runs and rejects changes (with an error
// line) until it returns.
//
// Triggers: a (trigger, other) pair gets Enter on the first step it overlaps,
// Stay on each later step and Exit on the step it stops (a pair of two
// resting objects, e.g. a sleeping crate in a zone, keeps staying). Disabling
// or removing a collider, disabling or destroying its body, or switching its
// trigger flag ends its pairs at once: each gets an Exit on the next step,
// carrying the userData it had (its ids may already test invalid). A pair that
// is still overlapping after re-enabling enters again on that same step, after
// its Exit. Triggers pair with dynamic and kinematic colliders and with other
// triggers on moving bodies; with static colliders only when asked
// (ColliderDesc::triggerSeesStatic). Events are computed from the poses at
// the start of the step, so they trail motion by one step.
//
// Collisions: solid pairs report only the step they start touching.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/physics/physics_types.h"

namespace eng::phys {

class Vehicle;
struct VehicleDesc;
namespace internal {
struct WorldImpl;
}

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const WorldSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- Bodies -------------------------------------------------------------
  BodyId CreateBody(const BodyDesc& desc);
  // Also removes its colliders, its vehicle and the joints it owns; joints
  // connected to it fall back to the world.
  void DestroyBody(BodyId body);
  bool IsValid(BodyId body) const;

  void SetBodyEnabled(BodyId body, bool enabled);  // re-enabling zeroes velocity
  bool IsBodyEnabled(BodyId body) const;
  uint64_t GetBodyUserData(BodyId body) const;
  void SetBodyUserData(BodyId body, uint64_t userData);

  Pose GetPose(BodyId body) const;
  // Teleport: no velocity is derived from the jump.
  void SetPose(BodyId body, const Pose& pose);
  // Kinematic bodies only: reach `target` over the next step, pushing what is
  // in the way with the matching velocity.
  void MoveKinematic(BodyId body, const Pose& target);

  glm::vec3 GetLinearVelocity(BodyId body) const;
  glm::vec3 GetAngularVelocity(BodyId body) const;
  glm::vec3 GetPointVelocity(BodyId body, glm::vec3 worldPoint) const;
  void SetLinearVelocity(BodyId body, glm::vec3 velocity);   // ignored unless dynamic
  void SetAngularVelocity(BodyId body, glm::vec3 velocity);  // ignored unless dynamic

  void AddForce(BodyId body, glm::vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId body, glm::vec3 force, glm::vec3 worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId body, glm::vec3 torque, ForceMode mode = ForceMode::Force);

  void SetMass(BodyId body, float mass);  // 0 makes it static
  float GetMass(BodyId body) const;
  // Kinematic keeps the pose; back to dynamic keeps the pose with zero velocity.
  void SetKinematic(BodyId body, bool kinematic);
  bool IsKinematic(BodyId body) const;
  bool IsDynamic(BodyId body) const;
  void SetUseGravity(BodyId body, bool useGravity);
  bool GetUseGravity(BodyId body) const;
  void SetDamping(BodyId body, float linear, float angular);
  float GetLinearDamping(BodyId body) const;
  float GetAngularDamping(BodyId body) const;
  // freeze:: flags; the frozen components of the velocity are zeroed.
  void SetFreeze(BodyId body, uint8_t flags);
  uint8_t GetFreeze(BodyId body) const;
  void SetNeverSleep(BodyId body, bool neverSleep);
  bool IsSleeping(BodyId body) const;
  void WakeUp(BodyId body);
  void SetFriction(BodyId body, float friction);
  void SetRestitution(BodyId body, float restitution);
  void SetCollisionLayer(BodyId body, uint8_t layer, uint32_t collidesWith);

  // --- Colliders ----------------------------------------------------------
  ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
  void RemoveCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const;
  BodyId GetColliderBody(ColliderId collider) const;
  uint64_t GetColliderUserData(ColliderId collider) const;
  void SetColliderUserData(ColliderId collider, uint64_t userData);
  void SetColliderEnabled(ColliderId collider, bool enabled);
  bool IsColliderEnabled(ColliderId collider) const;
  void SetColliderTrigger(ColliderId collider, bool isTrigger);
  bool IsColliderTrigger(ColliderId collider) const;
  void SetColliderLocalPose(ColliderId collider, const Pose& localPose);
  void SetColliderShape(ColliderId collider, const ShapeDesc& shape);

  // --- Joints -------------------------------------------------------------
  JointId CreateJoint(const JointDesc& desc);
  void DestroyJoint(JointId joint);
  bool IsValid(JointId joint) const;
  // Hooks the joint to `other` (null = the world, at the anchor's current
  // place). With `frameInOther` the joint pulls the bodies to that frame;
  // without it the bodies stay where they are.
  void SetJointConnectedBody(JointId joint, BodyId other,
                             std::optional<Pose> frameInOther = std::nullopt);
  BodyId GetJointConnectedBody(JointId joint) const;
  void SetJointAxis(JointId joint, int axis, const JointAxis& motion);
  void SetJointEnabled(JointId joint, bool enabled);
  bool IsJointEnabled(JointId joint) const;

  // --- Vehicles -----------------------------------------------------------
  // The chassis must be a dynamic body; it is kept awake from then on.
  VehicleId CreateVehicle(BodyId chassis, const VehicleDesc& desc);
  void DestroyVehicle(VehicleId vehicle);
  bool IsValid(VehicleId vehicle) const;
  // Null for a stale id. Do not keep the pointer past the vehicle's lifetime.
  Vehicle* GetVehicle(VehicleId vehicle);
  const Vehicle* GetVehicle(VehicleId vehicle) const;

  // --- Queries ------------------------------------------------------------
  // Closest hit along the ray on bodies whose layer is in `layerMask`.
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    uint32_t layerMask = kAllLayers,
                                    bool hitTriggers = false) const;

  // --- Stepping -----------------------------------------------------------
  const StepEvents& Step(float dt);
  const StepEvents& LastEvents() const;
  bool IsLocked() const;
  uint64_t StepCount() const;
  void SetGravity(glm::vec3 gravity);
  glm::vec3 GetGravity() const;
  WorldStats Stats() const;

 private:
  std::unique_ptr<internal::WorldImpl> impl_;
};

}  // namespace eng::phys
