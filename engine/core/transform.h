#pragma once
#include <cstdint>

#include "engine/core/math.h"

namespace eng {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent.
// World values are derived through the parent chain on demand.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  void SetLocalPositionAndRotation(Vec3 p, Quat q);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Mat4 localMatrix() const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;

  Vec3 forward() const { return Forward(rotation()); }
  Vec3 right() const { return Right(rotation()); }
  Vec3 up() const { return Up(rotation()); }

  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0));

  // Changes to this transform or any parent raise this stamp, so a body can
  // tell that game code moved its object between physics steps. Kept, not
  // walked: a change forgets the kept stamps below it, and a re-parented
  // transform forgets its own and its subtree's.
  uint64_t changeCount() const { return chainKnown_ ? chain_ : ChainStamp(); }
  // The stamp of this transform's own last change (its parents not counted).
  uint64_t ownChangeStamp() const { return changes_; }
  void MarkChanged();

 private:
  friend class GameObject;
  uint64_t ChainStamp() const;
  // The kept chain stamps of this subtree (with `self`) or of its children go.
  void ForgetChain(bool self) const;
  GameObject* owner_;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  uint64_t changes_ = 0;
  // changeCount() as last worked out, good while chainKnown_. A transform whose
  // stamp is known has known parents all the way up, so a change that finds a
  // child already forgotten can stop there: all below it are forgotten too.
  mutable uint64_t chain_ = 0;
  mutable bool chainKnown_ = false;
  // The world matrix, its inverse and the rotation as last computed, good while changeCount()
  // (the newest change in the parent chain) is the stamp they were made at:
  // the same products of the same values, so the same bits, without
  // multiplying up the hierarchy on every call.
  mutable Mat4 worldMatrix_{1.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable Mat4 worldInverse_{1.f};
  mutable uint64_t worldMatrixAt_ = ~uint64_t{0};
  mutable uint64_t worldInverseAt_ = ~uint64_t{0};
  mutable uint64_t worldRotationAt_ = ~uint64_t{0};
};

}  // namespace eng
