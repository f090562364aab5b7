#pragma once
// The vehicle package's coupling trigger: a trigger volume at a trailer's
// drawbar that hooks the trailer to the first driven vehicle whose attach
// point (the hitch, carrying a collider) backs into it.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "services/vehicle/trailer.h"

namespace svc {

class TrailerCoupler : public eng::Component {
  FH_COMPONENT(TrailerCoupler, eng::Component)
 public:
  eng::Ref<Trailer> trailer;  // the trailer this drawbar belongs to

  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<TrailerCoupler>& t);
};

}  // namespace svc
