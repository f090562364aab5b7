#pragma once
// Stand-in for the vehicle-physics package's trailer: the attach point on
// the towing vehicle and the trailer that hitches to it with a joint.
#include "engine/core/engine.h"
#include "engine/physics/components/joint.h"

namespace svc {

class TrailerAttachPoint : public eng::Component {
  FH_COMPONENT(TrailerAttachPoint, eng::Component)
 public:
  static void Bind(eng::TypeBuilder<TrailerAttachPoint>& t);
};

class Trailer : public eng::Component {
  FH_COMPONENT(Trailer, eng::Component)
 public:
  eng::Ref<TrailerAttachPoint> attachedTo;

  // Hooks to the vehicle's attach point (the joint's anchors meet there).
  void AttachTo(TrailerAttachPoint* point);
  void Detach();
  bool attached() const { return static_cast<bool>(attachedTo); }

  // Seats the trailer behind its attach point (after the towing vehicle was
  // placed somewhere else); done by itself when the two end up far apart.
  void SnapBehind();

  void Start() override;
  void FixedUpdate() override;
  static void Bind(eng::TypeBuilder<Trailer>& t);
};

}  // namespace svc
