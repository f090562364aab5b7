#pragma once
// On a panel: while the panel is open the medium-rectangle advert shows (and
// the second banner steps aside); when it closes the banner comes back. The
// ad service applies its own gating; without one nothing happens.
#include "engine/core/engine.h"

namespace game {

class NativeBannerAdSCript : public eng::Component {
  FH_COMPONENT(NativeBannerAdSCript, eng::Component)
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace game
