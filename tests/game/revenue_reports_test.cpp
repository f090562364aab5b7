// The two revenue reports of an advert impression: their contents (revenue
// 0.25 as "value" 0.25 and as eCPM 250; an empty network name still sends
// both) and their way back: built on worker tasks, run on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "engine/core/task_pool.h"
#include "game/ads/ad_revenue.h"
#include "game/ads/ad_revenue_reports.h"
#include "tests/game/ads_test_support.h"

namespace game {
namespace {

// A stand-in main-thread queue: posts from any thread, drained here.
struct Queue {
  // Guards `jobs` only; the other members are either atomic or fixed once the queue is built.
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  // Counts posts made off the thread that built the queue. It is atomic because several workers
  // may raise it at once, before they take the mutex.
  std::atomic<int> postedFrom{0};
  std::thread::id main = std::this_thread::get_id();
  MainThreadPost Poster() {
    // The lambda keeps a bare pointer to this queue, so the queue must outlive every task given a
    // poster. A test with a local queue has to wait for the task pool in its own body, since the
    // fixture's wait comes after locals are destroyed.
    return [this](std::function<void()> job) {
      if (std::this_thread::get_id() != main) ++postedFrom;
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
      return true;
    };
  }
  // Runs jobs in posting order until none is left and returns how many ran, including jobs that
  // were posted while draining.
  int Drain() {
    int n = 0;
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (jobs.empty()) return n;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with the mutex released: a job that posts again would otherwise lock a mutex its own
      // thread already holds.
      job();
      ++n;
    }
  }
};

class RevenueReports : public ::testing::Test {
 protected:
  RevenueReports() {
    // Both services keep their records beyond a single test, so they are emptied before and after
    // each one to keep the counts exact.
    svc::Analytics::Clear();
    svc::solar::SolarSdk::Instance().Reset();
  }
  ~RevenueReports() override {
    // Lets running tasks finish first, so no worker is still busy while the services are being
    // cleared.
    eng::TaskPool::WaitIdle();
    svc::Analytics::Clear();
    svc::solar::SolarSdk::Instance().Reset();
  }
  static AdImpression Banner() { return {"banner-unit", "BANNER", "NetworkA", "placement-7", 0.25}; }
};

// The order is part of the contract: other tests here read the network at index 1, the ad unit at
// 2 and the value at 4.
TEST_F(RevenueReports, EventParametersInOrder) {
  const std::vector<svc::AnalyticsParameter> p = ImpressionEventParameters(Banner());
  const char* names[] = {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"};
  ASSERT_EQ(p.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(p[i].name, names[i]);
  EXPECT_EQ(std::get<std::string>(p[0].value), "AppLovin");
  EXPECT_EQ(std::get<std::string>(p[1].value), "NetworkA");
  EXPECT_EQ(std::get<std::string>(p[2].value), "banner-unit");
  EXPECT_EQ(std::get<std::string>(p[3].value), "BANNER");
  EXPECT_EQ(std::get<double>(p[4].value), 0.25);
  EXPECT_EQ(std::get<std::string>(p[5].value), "USD");
}

TEST_F(RevenueReports, RecordCarriesTheTypeAndEcpm) {
  struct Case {
    int type;
    double revenue, ecpm;
  };
  // eCPM is revenue per thousand impressions, so 0.0123 becomes 12.3 and zero stays zero. Pairing
  // each revenue with a different type also shows that the type is passed through unchanged.
  for (const Case c : {Case{5, 0.25, 250}, Case{1, 0.0123, 12.3}, Case{10, 0, 0}, Case{0, 2.5, 2500}, Case{3, 0.001, 1}}) {
    SCOPED_TRACE(c.type);
    AdImpression a = Banner();
    a.revenue = c.revenue;
    const svc::solar::ImpressionAttributes r = ImpressionRecord(a, c.type);
    EXPECT_EQ(r.ad_platform, "NetworkA");
    EXPECT_EQ(r.mediation_platform, "max");
    EXPECT_EQ(r.ad_appid, "");
    EXPECT_EQ(r.ad_id, "placement-7");
    EXPECT_EQ(r.ad_type, c.type);
    // Compared with a tolerance for rounding, as products such as 0.0123 x 1000 need not be exact
    // in binary.
    EXPECT_DOUBLE_EQ(r.ad_ecpm, c.ecpm);
    EXPECT_EQ(r.currency_type, "USD");
    EXPECT_TRUE(r.is_rendered);
    EXPECT_TRUE(r.customProperties.empty());
    EXPECT_EQ(r.checkId, "");
  }
}

TEST_F(RevenueReports, BothReportsComeBackOnTheMainThread) {
  Queue q;
  AdImpression empty = Banner();
  // A missing network name must not suppress either report, so the second impression carries an
  // empty one.
  empty.networkName.clear();
  for (const AdImpression& a : {Banner(), empty}) {
    StartImpressionEventReport(a, q.Poster());
    StartImpressionRecordReport(a, 5, q.Poster());
  }
  // Nothing reaches the services before the main thread drains.
  eng::TaskPool::WaitIdle();
  EXPECT_EQ(svc::Analytics::Count("ad_impression"), 0);
  EXPECT_TRUE(svc::solar::SolarSdk::Instance().impressions().empty());
  // Two impressions with two reports each make four posts, and none may come from the main thread.
  EXPECT_EQ(q.postedFrom.load(), 4) << "every report is posted from a worker";
  EXPECT_EQ(q.Drain(), 4);
  ASSERT_EQ(svc::Analytics::Count("ad_impression"), 2);
  const auto impressions = svc::solar::SolarSdk::Instance().impressions();
  ASSERT_EQ(impressions.size(), 2u);
  // Every task is independent: the reports may come back in any order.
  int named = 0, unnamed = 0;
  for (const auto& r : impressions) {
    // Adds the comparison as 0 or 1, which counts matches without relying on the order of arrival.
    named += r.ad_platform == "NetworkA";
    unnamed += r.ad_platform.empty();
    EXPECT_DOUBLE_EQ(r.ad_ecpm, 250);
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(unnamed, 1);
  int withSource = 0, empties = 0;
  for (const svc::AnalyticsEvent& e : svc::Analytics::Events()) {
    // The event log may hold other events, whose parameters need not have these positions.
    if (e.name != "ad_impression") continue;
    EXPECT_EQ(std::get<double>(e.parameters[4].value), 0.25);
    const std::string& source = std::get<std::string>(e.parameters[1].value);
    withSource += source == "NetworkA";
    empties += source.empty();
  }
  EXPECT_EQ(withSource, 1);
  EXPECT_EQ(empties, 1);
}

// Through the ad service's hook: the handler only starts the tasks; both
// reports wait in the job queue and run on the main thread when it drains.
TEST_F(RevenueReports, TheAdServiceReportsThroughTheJobQueue) {
  testing::AdsWorld w;
  // Puts the reporting handler into the ad service's hook. The hook outlasts this test's world, so
  // the last line of the test takes it out again.
  InstallRevenueReporting();
  // One frame lets the world's job queue register itself as the shared instance, which is where
  // the handler's tasks will post.
  w.Frames(1);
  ASSERT_EQ(MainThreadQueue::wkr.get(), w.queue);
  svc::ads::AdInfo info;
  info.adUnitId = "rewarded";
  info.format = "REWARDED";
  info.networkName = "NetworkB";
  info.networkPlacement = "rewarded_placement_3";
  info.revenue = 0.25;
  w.ads->firebaseAd_ImpressionEvent(info);
  w.ads->solarEvent(info, ad_type::kRewarded);
  // Waiting here makes the pending count certain: both tasks have posted, yet no frame has run to
  // drain them.
  eng::TaskPool::WaitIdle();
  EXPECT_EQ(w.queue->pending(), 2u);
  EXPECT_EQ(svc::Analytics::Count("ad_impression"), 0);
  EXPECT_TRUE(svc::solar::SolarSdk::Instance().impressions().empty());
  w.Frames(1);
  EXPECT_EQ(w.queue->pending(), 0u);
  ASSERT_EQ(svc::Analytics::Count("ad_impression"), 1);
  const svc::AnalyticsEvent& e = svc::Analytics::Events().back();
  EXPECT_EQ(std::get<double>(e.parameters[4].value), 0.25);
  EXPECT_EQ(std::get<std::string>(e.parameters[2].value), "rewarded");
  const auto records = svc::solar::SolarSdk::Instance().impressions();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(records[0].ad_ecpm, 250);
  // The rewarded type passed to the service arrives in the record as 1.
  EXPECT_EQ(records[0].ad_type, 1);
  EXPECT_EQ(records[0].ad_id, "rewarded_placement_3");
  SetAdRevenueReporter(nullptr);
}

}  // namespace
}  // namespace game
