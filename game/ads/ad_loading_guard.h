#pragma once
// On the advert loading image: hides it when no advert comes up. The ad
// service shows the image just before an advert and hides it when the advert
// is closed; an advert that fails to display, a closing that the SDK never
// reports, or the start-up app-open advert found outside the splash would
// otherwise leave the image over the game for good.
#include "engine/core/engine.h"

namespace game {

class AdLoadingGuard : public eng::Component {
  FH_COMPONENT(AdLoadingGuard, eng::Component)
 public:
  float hideAfter = 2.f;  // real seconds without an advert on screen

  void OnEnable() override;
  void Update() override;
  static void Bind(eng::TypeBuilder<AdLoadingGuard>& t);

 private:
  float waited_ = 0.f;
};

}  // namespace game
