/*
 * Turns one advert notification into work on two threads: the reporter copies the fields it needs,
 * a pool task builds the report from that copy, and the task posts a closure that makes the
 * analytics call. The builders read only the copy they are given, so the two reports share no
 * state.
 */
#include "game/ads/ad_revenue_reports.h"

#include "engine/core/task_pool.h"
#include "game/ads/ad_revenue.h"
#include "game/ads/main_thread_queue.h"

namespace game {

std::vector<svc::AnalyticsParameter> ImpressionEventParameters(const AdImpression& adInfo) {
  return {
      {"ad_platform", std::string("AppLovin")}, {"ad_source", adInfo.networkName}, {"ad_unit_name", adInfo.adUnitId},
      {"ad_format", adInfo.format},             {"value", adInfo.revenue},         {"currency", std::string("USD")},
  };
}

svc::solar::ImpressionAttributes ImpressionRecord(const AdImpression& adInfo, int AdType) {
  svc::solar::ImpressionAttributes a;
  a.ad_platform = adInfo.networkName;
  a.mediation_platform = "max";
  a.ad_id = adInfo.networkPlacement;
  a.ad_type = AdType;
  // Revenue is for one impression and eCPM is per thousand, so 0.002 becomes 2.0.
  a.ad_ecpm = adInfo.revenue * 1000.0;
  a.currency_type = "USD";
  a.is_rendered = true;
  return a;
}

void StartImpressionEventReport(const AdImpression& adInfo, MainThreadPost post) {
  eng::TaskPool::Run([adInfo, post = std::move(post)] {
    std::vector<svc::AnalyticsParameter> parameters = ImpressionEventParameters(adInfo);
    // Mutable, so that the captured list can be moved into LogEvent; the job is therefore good for
    // one call only.
    post([parameters = std::move(parameters)]() mutable { svc::Analytics::LogEvent("ad_impression", std::move(parameters)); });
  });
}

void StartImpressionRecordReport(const AdImpression& adInfo, int AdType, MainThreadPost post) {
  eng::TaskPool::Run([adInfo, AdType, post = std::move(post)] {
    svc::solar::ImpressionAttributes record = ImpressionRecord(adInfo, AdType);
    post([record = std::move(record)] { svc::solar::SolarSdk::Instance().TrackAdImpression(record); });
  });
}

namespace {

// The fields are filled by position, so this order must follow AdImpression: two swapped strings
// would still compile.
AdImpression Copy(const svc::ads::AdInfo& info) {
  return {info.adUnitId, info.format, info.networkName, info.networkPlacement, info.revenue};
}

bool PostToMain(std::function<void()> job) {
  // The scenes place a queue wherever an advert can earn revenue; a report
  // without one is counted by the queue and told in the log.
  return MainThreadQueue::Post(std::move(job));
}

class RevenueReporting final : public AdRevenueReporter {
 public:
  // On the main thread, inside the SDK's notification: only start the tasks.
  void firebaseAd_ImpressionEvent(const svc::ads::AdInfo& adInfo) override {
    StartImpressionEventReport(Copy(adInfo), &PostToMain);
  }
  void solarEvent(const svc::ads::AdInfo& adInfo, int AdType) override {
    StartImpressionRecordReport(Copy(adInfo), AdType, &PostToMain);
  }
};

}  // namespace

void InstallRevenueReporting() {
  // A function-local static lives until the process exits, so the pointer handed over stays valid,
  // and a repeated call installs the same object.
  static RevenueReporting reporting;
  SetAdRevenueReporter(&reporting);
}

}  // namespace game
