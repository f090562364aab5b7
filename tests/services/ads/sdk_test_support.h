/*
 * Turns SDK callbacks and the engine's focus and pause events into one ordered list of strings, so
 * a test can compare a whole sequence at once. The fixture subscribes in its constructor; a test
 * then acts on the SDK, advances frames and calls Take for what was recorded since the last call.
 * Focus changes go into the same list and so keep their place among the ad events. Revenue records
 * are also kept whole in a second list, which Take leaves alone.
 */
#pragma once
// An engine with the SDK stand-in, frames of 1/60 s, and a journal of every
// notification the SDK delivered, in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "services/ads/mediation_sdk.h"

namespace svc::ads::testing {

class FocusSpy : public eng::Component {
  FH_COMPONENT(FocusSpy, eng::Component)
 public:
  // Borrowed from the fixture and to be set before the first focus or pause event, because both
  // handlers use it without a null check.
  std::vector<std::string>* journal = nullptr;
  void OnApplicationFocus(bool f) override { journal->push_back(f ? "focus gained" : "focus lost"); }
  void OnApplicationPause(bool p) override { journal->push_back(p ? "pause" : "resume"); }
};

class SdkTest : public ::testing::Test {
 protected:
  SdkTest() : sdk(MediationSdk::Of(engine)) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    Listen(sdk.interstitial, "interstitial");
    Listen(sdk.rewarded, "rewarded");
    Listen(sdk.appOpen, "app-open");
    Listen(sdk.banner, "banner");
    Listen(sdk.mrec, "mrec");
    sdk.initialized.Add([this](const bool&) { journal.push_back("initialised"); });
    auto* spy = engine.CreateObject("Spy")->AddComponent<FocusSpy>();
    spy->journal = &journal;
  }
  // The stderr level belongs to the whole process, so it is put back for the tests that follow.
  ~SdkTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }

  // The label is captured by value because the callbacks outlive this call and its argument. An
  // entry reads label, event, unit id, and for errors the numeric code last.
  void Listen(FullscreenNotifications& n, const std::string& f) {
    n.loaded.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " loaded " + u); });
    n.loadFailed.Add([this, f](const std::string& u, const AdError& e) {
      journal.push_back(f + " load failed " + u + " " + std::to_string(static_cast<int>(e.code)));
    });
    n.displayed.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " displayed " + u); });
    n.displayFailed.Add([this, f](const std::string& u, const AdError& e, const AdInfo&) {
      journal.push_back(f + " display failed " + u + " " + std::to_string(static_cast<int>(e.code)));
    });
    n.clicked.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " clicked " + u); });
    n.hidden.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " hidden " + u); });
    n.revenuePaid.Add([this, f](const std::string& u, const AdInfo& i) {
      journal.push_back(f + " revenue " + u);
      // The string entry gives only the unit, so the full record is stored here for tests that
      // check amounts or networks.
      revenue.push_back(i);
    });
    n.rewardReceived.Add([this, f](const std::string& u, const AdReward&, const AdInfo&) { journal.push_back(f + " reward " + u); });
  }
  // The same scheme for ads shown as views, which report expanding and collapsing here in place of
  // the display, hide and reward events above.
  void Listen(ViewNotifications& n, const std::string& f) {
    n.loaded.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " loaded " + u); });
    n.loadFailed.Add([this, f](const std::string& u, const AdError& e) {
      journal.push_back(f + " load failed " + u + " " + std::to_string(static_cast<int>(e.code)));
    });
    n.clicked.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " clicked " + u); });
    n.revenuePaid.Add([this, f](const std::string& u, const AdInfo& i) {
      journal.push_back(f + " revenue " + u);
      revenue.push_back(i);
    });
    n.expanded.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " expanded " + u); });
    n.collapsed.Add([this, f](const std::string& u, const AdInfo&) { journal.push_back(f + " collapsed " + u); });
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Rounds to the nearest whole frame instead of cutting off: 2.51 s is 150.6 frames, plus 0.5 is
  // 151.1, so 151 are run.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // The journal since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // Swapping empties the journal but keeps the same vector object, so the pointer held by the
    // spy stays valid.
    out.swap(journal);
    return out;
  }

  // Must be declared before sdk: members are built in declaration order, and the SDK reference is
  // obtained from this engine.
  eng::Engine engine;
  MediationSdk& sdk;
  std::vector<std::string> journal;
  std::vector<AdInfo> revenue;
};

}  // namespace svc::ads::testing
