#pragma once
// Physics components over the physics world: a Rigidbody moves its object,
// Colliders give it a shape (colliders on an object without a Rigidbody, or
// under one, join the nearest Rigidbody above them; with none they are static).
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"

namespace eng {

using phys::ForceMode;
namespace RigidbodyConstraints = phys::freeze;

class Collider;

class Rigidbody : public Component {
  FH_COMPONENT(Rigidbody, Component)
 public:
  // Settings read when the body is created (scene data); the setters below
  // change them on a live body.
  float mass = 1.f;
  float drag = 0.f;          // linear drag, 1/s, as scene data gives it (0.1 light, 50 nearly held)
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  uint8_t constraints = RigidbodyConstraints::kNone;
  bool neverSleep = false;
  float friction = 0.6f;

  bool IsKinematic() const { return isKinematic; }
  void SetKinematic(bool kinematic);
  float GetDrag() const { return drag; }
  void SetDrag(float d);
  void SetAngularDrag(float d);
  void SetMass(float m);
  void SetUseGravity(bool g);
  void SetConstraints(uint8_t flags);
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 v);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // Kinematic bodies: reach this pose by the next physics step, pushing what is in the way.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);
  void WakeUp();

  phys::BodyId body() const { return body_; }
  // Creates the body now if it does not exist yet (colliders below may wake first).
  phys::BodyId EnsureBody();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Bind(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsSystem;
  friend class Collider;
  phys::PhysicsWorld* World() const;
  phys::BodyId body_;
  uint64_t syncedStamp_ = 0;
  bool movedKinematically_ = false;  // a MovePosition/MoveRotation waits for the next step
  phys::Pose kinematicTarget_;
  // The pose the last step wrote into the transform and the transform's stamp
  // right after (see PhysicsSystem::SyncAfterStep).
  phys::Pose writtenPose_;
  uint64_t writtenStamp_ = 0;
  bool written_ = false;
  // Whether no other body or static collider sits below this one, as of the
  // engine's structure version `leafVersion_`.
  bool leaf_ = false;
  uint64_t leafVersion_ = ~uint64_t{0};
};

}  // namespace eng
