/*
 * Ties the ad service's medium rectangle to this component's enabled state, and does nothing while
 * no service is registered.
 */
#include "game/ads/native_banner_ad_script.h"

#include "game/ads/max_ads_manager.h"

namespace game {

void NativeBannerAdSCript::OnEnable() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowMediumRect();
}

void NativeBannerAdSCript::OnDisable() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->HideMediumRect();
}

}  // namespace game
