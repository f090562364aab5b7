/*
 * Counts real seconds since its object was enabled or a fullscreen advert was last seen, and
 * deactivates that object once hideAfter is reached; enabling it again restarts the count.
 */
#include "game/ads/ad_loading_guard.h"

#include "services/ads/mediation_sdk.h"

namespace game {

void AdLoadingGuard::Bind(eng::TypeBuilder<AdLoadingGuard>& t) { t.field("hideAfter", &AdLoadingGuard::hideAfter); }

void AdLoadingGuard::OnEnable() { waited_ = 0.f; }

void AdLoadingGuard::Update() {
  if (svc::ads::MediationSdk::Of(engine()).fullscreen()) {
    waited_ = 0.f;
    return;
  }
  waited_ += eng::Time::unscaledDeltaTime();
  if (waited_ < hideAfter) return;
  eng::LogInfo("Advert loading image hidden: no advert came up");
  gameObject()->SetActive(false);
}

}  // namespace game
