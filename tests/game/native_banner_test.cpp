// A panel carrying NativeBannerAdSCript: the medium rectangle while it is
// open, the second banner back when it closes, the ad service's gating on
// both, and nothing at all in a scene without the ad service.
#include <gtest/gtest.h>

#include "game/ads/native_banner_ad_script.h"
#include "tests/game/ads_test_support.h"

namespace game::testing {
namespace {

eng::GameObject* Panel(eng::Engine& engine) {
  auto scope = engine.Build();
  eng::GameObject* panel = engine.CreateObject("PausePanel");
  panel->SetActive(false);
  panel->AddComponent<NativeBannerAdSCript>();
  return panel;
}

TEST(NativeBannerPanel, OpenShowsMrecCloseBringsBannerBack) {
  struct Case {
    const char* name;
    bool hideAll;
    std::vector<std::string> open, close;
  };
  const Case cases[] = {
      {"served", false, {"show mrec", "hide banner-2"}, {"hide mrec", "show banner-2"}},
      // "Hide_Ads" turns the medium rectangle off, and leaves the banners as they are.
      {"hide all", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsWorld w;
    w.ads->isAllAdsOFF = false;
    w.timer->CanHideAllAds = c.hideAll;
    eng::GameObject* panel = Panel(w.engine);
    w.Frames(1);
    std::size_t from = w.sdk.calls().size();
    panel->SetActive(true);
    EXPECT_EQ(w.CallsSince(from), c.open);
    from = w.sdk.calls().size();
    panel->SetActive(false);
    EXPECT_EQ(w.CallsSince(from), c.close);
    // Opened again: the same again, once per opening.
    from = w.sdk.calls().size();
    panel->SetActive(true);
    panel->SetActive(false);
    std::vector<std::string> twice = c.open;
    twice.insert(twice.end(), c.close.begin(), c.close.end());
    EXPECT_EQ(w.CallsSince(from), twice);
  }
}

TEST(NativeBannerPanel, NoAdServiceNothingHappens) {
  eng::log::Clear();
  eng::Engine engine;
  engine.scenes().Register("Level", [](eng::Engine&) {});
  engine.scenes().Load(0);
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(MaxAdsManager::instance.get(), nullptr);
  eng::GameObject* panel = Panel(engine);
  engine.Frame(1.0 / 60.0);
  panel->SetActive(true);
  panel->SetActive(false);
  engine.Destroy(panel);
  engine.Frame(1.0 / 60.0);
  for (const eng::LogLine& l : eng::log::Lines()) EXPECT_LT(l.level, eng::LogLevel::Warning) << l.text;
}

}  // namespace
}  // namespace game::testing
