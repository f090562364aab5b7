#include "services/vehicle/trailer_coupler.h"

#include "services/vehicle/car_controller.h"

namespace svc {

void TrailerCoupler::Bind(eng::TypeBuilder<TrailerCoupler>& t) { t.field("trailer", &TrailerCoupler::trailer); }

void TrailerCoupler::OnTriggerEnter(eng::Collider& other) {
  // A disabled trailer has been unhooked for good (delivered).
  if (!trailer || !trailer->isActiveAndEnabled() || trailer->attached()) return;
  TrailerAttachPoint* point = other.gameObject()->GetComponent<TrailerAttachPoint>();
  if (!point) return;
  // Only a vehicle someone drives hooks up; a parked one passing by does not.
  const CarController* car = point->gameObject()->GetComponentInParent<CarController>();
  if (!car || !car->isActiveAndEnabled()) return;
  trailer->AttachTo(point);
  eng::LogInfo(eng::Cat("Trailer '", trailer->gameObject()->name(), "' hitched to '",
                        car->gameObject()->name(), "'"));
}

}  // namespace svc
