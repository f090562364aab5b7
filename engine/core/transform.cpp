/*
 * Caches world-space values behind change stamps: a local setter stores its value and takes a new
 * stamp, and a world getter recomputes only when the newest stamp in its parent chain differs from
 * the one its result was made at. World setters convert into the parent's space and end in a local
 * setter, so each write is stamped. Const getters fill caches without a lock, so even reads must
 * not overlap between threads.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace eng {
namespace {
// One counter for all transforms: the newest change anywhere in a parent
// chain always carries the largest stamp.
uint64_t g_changeStamp = 0;
}  // namespace

// When the chain is not known, the stamps below are already forgotten, so no child needs a visit.
void Transform::MarkChanged() {
  changes_ = ++g_changeStamp;
  // The newest stamp there is: the chain's, when the parents' are known.
  if (chainKnown_) {
    chain_ = changes_;
    ForgetChain(false);
  }
}

void Transform::ForgetChain(bool self) const {
  if (self) {
    if (!chainKnown_) return;
    chainKnown_ = false;
  }
  const auto& children = owner_->children();
  for (const auto& c : children) c->transform().ForgetChain(true);
}

// Asking the parent makes its stamp known too, and so on up to the root; the early stop in
// ForgetChain relies on that. An own stamp of 4 under a parent at 7 gives 7.
uint64_t Transform::ChainStamp() const {
  const Transform* p = parent();
  const uint64_t up = p ? p->changeCount() : 0;
  chain_ = changes_ > up ? changes_ : up;
  chainKnown_ = true;
  return chain_;
}

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkChanged();
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkChanged();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkChanged();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkChanged();
}

// Scale applies first, then rotation, then translation: (1,0,0) with scale 2, a quarter turn about
// Z and position (5,0,0) goes to (2,0,0), (0,2,0), then (5,2,0).
Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.f), localPosition_);
  m = m * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorldMatrix() const {
  const uint64_t now = changeCount();
  if (now != worldMatrixAt_) {
    const Transform* p = parent();
    worldMatrix_ = p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
    worldMatrixAt_ = now;
  }
  return worldMatrix_;
}

Mat4 Transform::worldToLocalMatrix() const {
  const uint64_t now = changeCount();
  if (now != worldInverseAt_) {
    // Needs a non-zero scale on each axis up the chain, as a flattened matrix has no inverse.
    worldInverse_ = glm::inverse(localToWorldMatrix());
    worldInverseAt_ = now;
  }
  return worldInverse_;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  if (!p) return localRotation_;
  const uint64_t now = changeCount();
  if (now != worldRotationAt_) {
    // Built from quaternions, not taken from the matrix, so scale cannot skew it.
    worldRotation_ = glm::normalize(p->rotation() * localRotation_);
    worldRotationAt_ = now;
  }
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vec3 p) {
  const Transform* par = parent();
  SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
  const Transform* par = parent();
  SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  const Transform* par = parent();
  if (par) {
    SetLocalPositionAndRotation(par->InverseTransformPoint(p), glm::inverse(par->rotation()) * q);
  } else {
    SetLocalPositionAndRotation(p, q);
  }
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }

void Transform::Translate(Vec3 delta, bool worldSpace) {
  if (worldSpace) {
    SetPosition(position() + delta);
  } else {
    // The delta is turned but not scaled: (0,0,1) moves one world unit along the object's own Z
    // axis.
    SetPosition(position() + rotation() * delta);
  }
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  const Quat r = QuatFromEuler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace) {
    SetRotation(r * rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) { SetRotation(LookRotation(worldTarget - position(), up)); }

}  // namespace eng
