#pragma once
// The two reports of every advert impression that earned revenue: the
// analytics event "ad_impression" and the second analytics SDK's impression
// record. Each is built on a worker task of the runtime's pool from a copy of
// the impression, and handed back to the main thread (`post`), where the
// analytics call itself happens. The two tasks are independent, so their
// reports reach the main thread in either order.
#include <functional>
#include <string>
#include <vector>

#include "services/analytics/analytics.h"
#include "services/solar/solar_sdk.h"

namespace game {

// What the reports read of the ad SDK's information record.
struct AdImpression {
  std::string adUnitId;
  std::string format;
  std::string networkName;
  std::string networkPlacement;
  double revenue = 0;  // US dollars for this impression
};

// "ad_platform" "AppLovin", "ad_source" network, "ad_unit_name" unit,
// "ad_format" format, "value" revenue, "currency" "USD", in this order.
std::vector<svc::AnalyticsParameter> ImpressionEventParameters(const AdImpression& adInfo);
// network, "max", no app id, placement, the ad-type code, revenue x 1000
// (eCPM), "USD", rendered, no custom properties, no check id.
svc::solar::ImpressionAttributes ImpressionRecord(const AdImpression& adInfo, int AdType);

// Hands a job to the main thread; false when it could not (no job queue).
using MainThreadPost = std::function<bool(std::function<void()>)>;
// Start the worker task of each report and return at once.
void StartImpressionEventReport(const AdImpression& adInfo, MainThreadPost post);
void StartImpressionRecordReport(const AdImpression& adInfo, int AdType, MainThreadPost post);

// The ad service's revenue handlers report through these from now on (its
// firebaseAd_ImpressionEvent and solarEvent), back through MainThreadQueue.
void InstallRevenueReporting();

}  // namespace game
