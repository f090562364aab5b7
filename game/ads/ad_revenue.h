#pragma once
// Where the ad service sends the revenue of each advert impression: the
// analytics "ad_impression" event and the second analytics SDK's impression
// record. The revenue reporting installs a reporter; until one is installed
// the service only counts the impressions.
//
// Both calls come on the main thread from inside an SDK notification and must
// return at once: the reports are assembled on worker tasks and handed back
// through MainThreadQueue.
#include "services/ads/ad_types.h"

namespace game {

// Ad-type codes of the second analytics SDK.
namespace ad_type {
inline constexpr int kAppOpen = 0;
inline constexpr int kRewarded = 1;
inline constexpr int kInterstitial = 3;
inline constexpr int kBanner = 5;
inline constexpr int kMRec = 10;
}  // namespace ad_type

class AdRevenueReporter {
 public:
  virtual ~AdRevenueReporter() = default;
  virtual void firebaseAd_ImpressionEvent(const svc::ads::AdInfo& adInfo) = 0;
  virtual void solarEvent(const svc::ads::AdInfo& adInfo, int AdType) = 0;
};

// The reporter the ad service calls; null (the default) for none. The caller
// keeps it alive while it is installed.
void SetAdRevenueReporter(AdRevenueReporter* reporter);
AdRevenueReporter* CurrentAdRevenueReporter();

}  // namespace game
