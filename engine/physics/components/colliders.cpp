/*
 * Gives each collider component a counterpart in the physics world and keeps the two in step.
 * Attach hangs the world collider on the body of the Rigidbody that GetComponentInParent finds, or
 * else on a static body of its own, which it registers with PhysicsSystem so that later moves of
 * the transform are followed. Desc gathers the description, taking the geometry from the
 * subclass's Shape, and Rebuild sends a changed shape to the live collider. Enabling and disabling
 * only switch that collider; Detach removes it on destruction.
 */
#include "engine/physics/components/colliders.h"

#include <cmath>

#include "engine/physics/components/physics_system.h"

namespace eng {

void Collider::Bind(TypeBuilder<Collider>& t) {
  t.field("isTrigger", &Collider::isTrigger).op("SetTrigger", &Collider::SetTrigger);
}

Rigidbody* Collider::attachedRigidbody() const { return attached_.get(); }

phys::ColliderDesc Collider::Desc() {
  phys::ColliderDesc d;
  const Transform& t = transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  d.shape = Shape(scale);
  d.isTrigger = isTrigger;
  d.enabled = isActiveAndEnabled();
  d.triggerSeesStatic = triggerSeesStatic;
  d.userData = PhysicsSystem::Pack(id());
  const Vec3 centerWorld = t.TransformPoint(center);
  if (Rigidbody* rb = attached_.get()) {
    const Transform& bt = rb->transform();
    const Quat inv = glm::inverse(bt.rotation());
    // The pose is relative to the body, in world units: with an unrotated body at (10, 0, 0) and a
    // centre at (10, 1, 0), it is (0, 1, 0).
    d.localPose.position = inv * (centerWorld - bt.position());
    d.localPose.rotation = glm::normalize(inv * t.rotation());
  } else {
    // The collider's own body takes the object's position and rotation, so only the centre offset
    // is left to express.
    d.localPose.position = glm::inverse(t.rotation()) * (centerWorld - t.position());
  }
  return d;
}

void Collider::Attach() {
  // Lets both Awake and OnEnable call this without making a second collider.
  if (!collider_.IsNull()) return;
  PhysicsSystem& sys = PhysicsSystem::Of(engine());
  attached_ = gameObject()->GetComponentInParent<Rigidbody>();
  phys::BodyId body;
  if (Rigidbody* rb = attached_.get()) {
    body = rb->EnsureBody();
  } else {
    phys::BodyDesc bd;
    bd.pose = phys::Pose{transform().position(), transform().rotation()};
    bd.mass = 0.f;
    bd.userData = PhysicsSystem::Pack(id());
    ownBody_ = sys.world().CreateBody(bd);
    // Marks the pose as already synced, so SyncBeforeStep leaves the body alone until the
    // transform changes.
    syncedStamp_ = transform().changeCount();
    sys.RegisterStatic(this);
    body = ownBody_;
  }
  collider_ = sys.world().AddCollider(body, Desc());
}

void Collider::Detach() {
  PhysicsSystem* sys = PhysicsSystem::Find(engine());
  if (!sys) return;
  // The body may have gone first and taken its colliders with it.
  if (!collider_.IsNull() && sys->world().IsValid(collider_)) sys->world().RemoveCollider(collider_);
  collider_ = {};
  if (!ownBody_.IsNull()) {
    // PhysicsSystem keeps raw pointers to its statics and follows them every step, so this one
    // must leave the list before the component is gone.
    sys->UnregisterStatic(this);
    sys->world().DestroyBody(ownBody_);
    ownBody_ = {};
  }
}

void Collider::Rebuild() {
  PhysicsSystem* sys = PhysicsSystem::Find(engine());
  // Before Attach there is nothing to update; Attach later reads the current fields through Desc.
  if (!sys || collider_.IsNull()) return;
  const phys::ColliderDesc d = Desc();
  sys->world().SetColliderShape(collider_, d.shape);
  sys->world().SetColliderLocalPose(collider_, d.localPose);
}

void Collider::Awake() { Attach(); }

void Collider::OnEnable() {
  if (collider_.IsNull()) Attach();
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine())) {
    if (!ownBody_.IsNull()) {
      // SyncBeforeStep skips inactive objects, so a move made meanwhile is applied here, before
      // the collider is switched on.
      sys->world().SetPose(ownBody_, phys::Pose{transform().position(), transform().rotation()});
      syncedStamp_ = transform().changeCount();
    }
    sys->world().SetColliderEnabled(collider_, true);
  }
}

void Collider::OnDisable() {
  // A body destroyed with a parent object may have taken this collider first.
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine()); sys && !collider_.IsNull() && sys->world().IsValid(collider_)) {
    sys->world().SetColliderEnabled(collider_, false);
  }
}

void Collider::OnDestroy() { Detach(); }

void Collider::SetTrigger(bool trigger) {
  isTrigger = trigger;
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine()); sys && !collider_.IsNull()) {
    sys->world().SetColliderTrigger(collider_, trigger);
  }
}

// --- Shapes -------------------------------------------------------------------------

void BoxCollider::Bind(TypeBuilder<BoxCollider>& t) { (void)t; }
void BoxCollider::SetSize(Vec3 s) {
  size = s;
  Rebuild();
}
// Passes half extents: size (2, 1, 1) at scale (3, 1, 1) gives (3, 0.5, 0.5).
phys::ShapeDesc BoxCollider::Shape(Vec3 scale) const { return phys::ShapeDesc::Box(glm::abs(size * scale) * 0.5f); }

void SphereCollider::Bind(TypeBuilder<SphereCollider>& t) { t.field("radius", &SphereCollider::radius); }
phys::ShapeDesc SphereCollider::Shape(Vec3 scale) const {
  // A sphere can't stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) becomes 1.5.
  return phys::ShapeDesc::Sphere(radius * std::max(scale.x, std::max(scale.y, scale.z)));
}

void CapsuleCollider::Bind(TypeBuilder<CapsuleCollider>& t) {
  t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}
phys::ShapeDesc CapsuleCollider::Shape(Vec3 scale) const {
  const float r = radius * std::max(scale.x, scale.z);
  const float h = height * scale.y;
  // Passes the length between the caps: radius 0.5 and height 2 leave 1. A height below two radii
  // is clamped to 0, leaving a sphere.
  return phys::ShapeDesc::Capsule(r, std::max(0.f, h - 2.f * r));
}

void MeshCollider::Bind(TypeBuilder<MeshCollider>& t) { t.field("convex", &MeshCollider::convex); }
void MeshCollider::SetConvex(bool v) {
  convex = v;
  Rebuild();
}
phys::ShapeDesc MeshCollider::Shape(Vec3 scale) const {
  std::vector<glm::vec3> v;
  v.reserve(vertices.size());
  for (const Vec3& p : vertices) v.push_back(p * scale);
  // Without indices there are no triangles to build from, so the points become a hull even when
  // `convex` is false.
  if (convex || indices.empty()) return phys::ShapeDesc::ConvexHull(std::move(v));
  return phys::ShapeDesc::TriangleMesh(std::move(v), indices);
}

}  // namespace eng
