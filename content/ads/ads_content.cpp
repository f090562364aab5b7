/*
 * Builds the advertising objects of two kinds of scene and connects them by setting fields on
 * their components. BuildAdService loads the settings file, copies it into the ad manager and the
 * interval timer, and makes the hidden loading image and no-advert panel that the manager refers
 * to. BuildAdPacing reads no settings: it makes the forced-advert timer with its countdown card
 * and gives it the panels it must not interrupt. That second step looks for a GameManager, so the
 * scene's manager and panels have to exist before it is called.
 */
#include "content/ads/ads_content.h"

#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_builder.h"
#include "game/ads/ad_loading_guard.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "game/ads/timer_checker.h"
#include "game/level/game_manager.h"
#include "game/ui/timed_panels.h"

namespace content {
namespace {

namespace ui = eng::ui;
namespace style = eng::ui::style;
using eng::ui::Placement;

}  // namespace

std::filesystem::path AdSettingsFile() { return AssetsDir() / "ads" / "ad_units.json"; }

void BuildAdService(eng::Engine& engine) {
  // A bad or missing file still yields usable settings, so building goes on without a failure
  // path.
  const AdSettings s = LoadAdSettings(AdSettingsFile());
  auto scope = engine.Build();

  eng::GameObject* root = engine.CreateObject("MaxAdsManager");
  auto* ads = root->AddComponent<game::MaxAdsManager>();
  // Revenue reports come back through a queue that lives as long as the service.
  root->AddComponent<game::MainThreadQueue>();
  // The copy is written out field by field, so a setting added to AdSettings has no effect until
  // it gets a line here or, for intervals, at the timer below.
  ads->isAllAdsOFF = s.isAllAdsOFF;
  ads->SdkKey = s.sdkKey;
  ads->bannerAdUnitId = s.bannerAdUnitId;
  ads->Sec_bannerAdUnitId = s.Sec_bannerAdUnitId;
  ads->mrecAdUnitId = s.mrecAdUnitId;
  ads->AppOpenAdUnitId = s.AppOpenAdUnitId;
  ads->Interstitial_id = s.Interstitial_id;
  ads->Interstitial_ActingAppOpen_id = s.Interstitial_ActingAppOpen_id;
  ads->ForcedInterstitial_id = s.ForcedInterstitial_id;
  ads->RewardedVideo_id = s.RewardedVideo_id;
  ads->First_BannerPos = s.First_BannerPos;
  ads->Sec_BannerPos = s.Sec_BannerPos;

  // Over every game canvas: the loading image and the no-advert panel.
  ui::Canvas* canvas = ui::MakeCanvas(engine, "AdsCanvas", 100, root);
  eng::GameObject* c = canvas->gameObject();
  ui::Image* loading = ui::MakeImage(c, "AdLoadingImage", Placement::Fill(), eng::Color(0.f, 0.f, 0.f, 0.55f));
  ui::Image* pill = ui::MakeImage(loading->gameObject(), "Pill", Placement::Centered({440.f, 110.f}), style::kPill);
  // Half of the pill's height of 110, which makes the ends fully round.
  pill->cornerRadius = 55.f;
  pill->raycastTarget = false;
  ui::MakeText(pill->gameObject(), "Text", Placement::Fill(), "Loading advert...", ui::TitleText(40.f));
  loading->gameObject()->AddComponent<game::AdLoadingGuard>();
  loading->gameObject()->SetActive(false);
  // The image starts inactive, so the manager needs this reference to be able to show it.
  ads->adloadingImage = loading->gameObject();

  ui::Panel noAd = ui::MakePanel(c, "NoAdPanel", "No Video Available", Placement::Centered({680.f, 380.f}));
  ui::MakeText(noAd.body, "Message", Placement::At({0.5f, 0.f}, {600.f, 110.f}, {0.f, 10.f}, {0.5f, 0.f}),
               "No video is ready right now. Please try again in a moment.", ui::BodyText(30.f));
  ui::Button* ok = ui::MakeButton(noAd.body, "Ok", Placement::At({0.5f, 1.f}, {240.f, 90.f}, {0.f, -10.f}, {0.5f, 1.f}), {"OK"});
  // The target method is bound by its name as text, so a renamed method is not caught by the
  // compiler.
  ok->onClick.Add(noAd.root, "SetActive", eng::Value(false));
  // A notice: it also goes away by itself.
  noAd.root->AddComponent<game::DisablePanel>()->disableTime = 3.f;
  // Hidden after its parts and its timer component are in place; the manager holds the root and
  // can bring it back.
  noAd.root->SetActive(false);
  ads->noAd = noAd.root;

  // A separate object, not a child of the ad manager's root, so it does not depend on that object
  // being active.
  auto* timer = engine.CreateObject("TimerChecker")->AddComponent<game::TimerChecker>();
  timer->AdsTimer = s.AdsTimer;
  timer->GamePlayAdInterval = s.GamePlayAdInterval;
  timer->CanHideAllAds = s.CanHideAllAds;
  timer->CanHideMenuAds = s.CanHideMenuAds;
}

void BuildAdPacing(eng::Engine& engine) {
  auto scope = engine.Build();
  engine.CreateObject("MainThreadQueue")->AddComponent<game::MainThreadQueue>();
  auto* forced = engine.CreateObject("TimerAd_ForcedAd")->AddComponent<game::TimerAd_ForcedAd>();

  // The advert-break card under the timer; the game goes on beneath it.
  ui::Canvas* canvas = ui::MakeCanvas(engine, "AdBreakCanvas", 20);
  // This canvas has order 20 against 100 for the ad service's canvas, so the loading image and the
  // no-advert panel lie above the card.
  ui::Image* card = ui::MakeImage(canvas->gameObject(), "AdBreak", Placement::At({0.5f, 0.f}, {420.f, 150.f}, {0.f, 190.f}, {0.5f, 0.f}),
                                  style::kPill);
  card->cornerRadius = style::kCardRadius;
  // The card covers part of the play area, so it must not take touches meant for the game beneath.
  card->raycastTarget = false;
  ui::MakeText(card->gameObject(), "Title", Placement::At({0.5f, 0.f}, {400.f, 50.f}, {0.f, 12.f}, {0.5f, 0.f}), "Advert break in",
               ui::TitleText(30.f));
  ui::Text* count = ui::MakeText(card->gameObject(), "TimmerText", Placement::At({0.5f, 1.f}, {200.f, 80.f}, {0.f, -8.f}, {0.5f, 1.f}),
                                 "3", ui::TitleText(64.f));
  count->color = style::kGold;
  card->gameObject()->SetActive(false);
  forced->adBreak = card->gameObject();
  // The timer gets both the card and its number, so it can show the card and rewrite the count;
  // the "3" is just the starting text.
  forced->TimmerText = count;

  // No forced advert over a paused game, a result or a loading screen.
  if (auto* gm = engine.FindObjectOfType<game::GameManager>(/*includeInactive=*/true)) {
    // The search includes inactive objects, so a manager that is switched off is still found.
    // Without one the list stays empty and no panel holds an advert back.
    for (const eng::Ref<eng::GameObject>* panel : {&gm->PausePanel, &gm->LevelComplete, &gm->LevelFail, &gm->LoadingPanel}) {
      // A scene may lack some of these panels, and empty references are left out of the list.
      if (*panel) forced->Dont_Affect_Panels.push_back(*panel);
    }
  }
}

}  // namespace content
