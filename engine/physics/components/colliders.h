#pragma once
#include <memory>
#include <vector>

#include "engine/physics/components/rigidbody.h"

namespace eng {

class Collider : public Component {
  FH_COMPONENT(Collider, Component)
 public:
  bool isTrigger = false;
  Vec3 center{0.f};
  // A trigger on a moving body that must see static colliders too.
  bool triggerSeesStatic = false;

  Rigidbody* attachedRigidbody() const;
  phys::ColliderId collider() const { return collider_; }
  void SetTrigger(bool trigger);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Bind(TypeBuilder<Collider>& t);

 protected:
  virtual phys::ShapeDesc Shape(Vec3 lossyScale) const = 0;
  void Rebuild();

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;
  void Attach();
  void Detach();
  phys::ColliderDesc Desc();
  phys::ColliderId collider_;
  phys::BodyId ownBody_;  // a static body of its own when no Rigidbody is above it
  Ref<Rigidbody> attached_;
  uint64_t syncedStamp_ = 0;
  // The contact calls that the components of this collider's object and of its
  // body's object take, as of the engine's structure version `heardVersion_`
  // and the body `heardBody_` (see PhysicsSystem::Dispatch).
  unsigned heard_ = 0;
  uint64_t heardVersion_ = ~uint64_t{0};
  ObjectId heardBody_;
};

class BoxCollider : public Collider {
  FH_COMPONENT(BoxCollider, Collider)
 public:
  Vec3 size{1.f};
  void SetSize(Vec3 s);
  static void Bind(TypeBuilder<BoxCollider>& t);

 protected:
  phys::ShapeDesc Shape(Vec3 lossyScale) const override;
};

class SphereCollider : public Collider {
  FH_COMPONENT(SphereCollider, Collider)
 public:
  float radius = 0.5f;
  static void Bind(TypeBuilder<SphereCollider>& t);

 protected:
  phys::ShapeDesc Shape(Vec3 lossyScale) const override;
};

// Upright capsule (along local Y): total height includes both caps.
class CapsuleCollider : public Collider {
  FH_COMPONENT(CapsuleCollider, Collider)
 public:
  float radius = 0.5f;
  float height = 2.f;
  static void Bind(TypeBuilder<CapsuleCollider>& t);

 protected:
  phys::ShapeDesc Shape(Vec3 lossyScale) const override;
};

class MeshCollider : public Collider {
  FH_COMPONENT(MeshCollider, Collider)
 public:
  bool convex = false;
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  // On a live collider: the shape is rebuilt (a moving body needs a convex one).
  void SetConvex(bool v);
  static void Bind(TypeBuilder<MeshCollider>& t);

 protected:
  phys::ShapeDesc Shape(Vec3 lossyScale) const override;
};

// What collision-enter notifications pass.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 relativeVelocity{0.f};
  Vec3 point{0.f};
};

}  // namespace eng
