// Where the scenes put the vehicle add-ons and the reward and panel
// behaviours: the boosts, behaviour changers and wheel handlers on the
// vehicles, the coins that fly from the win card to the coin counter, the
// notice that hides itself and the result cards that close the side cards.
#include <gmock/gmock.h>

#include "content/ads/ads_content.h"
#include "game/ads/max_ads_manager.h"
#include "game/level/game_manager.h"
#include "game/pickups/coin_collect_animation.h"
#include "game/ui/timed_panels.h"
#include "game/vehicle/custom_controls.h"
#include "game/vehicle/rcc_behaviour_changer.h"
#include "game/vehicle/wheel_trigger_handler.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/path_driver.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

using AddonsContentTest = ContentTest;

// Every vehicle: its boost, a handler on each wheel and, for the player's,
// the behaviour changer framing the follow camera.
TEST_F(AddonsContentTest, EveryVehicleCarriesItsAddOns) {
  Load(kOpenWorld, 1);
  // The vehicles' camera (asleep while the farmer walks).
  const svc::FollowCamera* cam = game::GameManager::Instance->RccCam->GetComponent<svc::FollowCamera>();
  ASSERT_TRUE(cam);
  int tractors = 0, trucks = 0;
  for (svc::CarController* car : engine.FindObjectsOfType<svc::CarController>(true)) {
    eng::GameObject* v = car->gameObject();
    SCOPED_TRACE(v->name());
    const bool truck = v->CompareTag("Hilux");
    (truck ? trucks : tractors) += 1;
    EXPECT_EQ(v->GetComponent<game::CustomControls>() != nullptr, !truck);
    EXPECT_EQ(v->GetComponent<game::OffRoad_RT_CustomControls>() != nullptr, truck);
    auto* changer = v->GetComponent<game::RCC_BehaviourChanger>();
    if (v->GetComponent<svc::PathDriver>()) {
      // The farm hand's tractor, driven by its own driver, leaves the camera alone.
      EXPECT_FALSE(changer);
      --tractors;
      continue;
    }
    ASSERT_TRUE(changer);
    EXPECT_EQ(changer->Cam.get(), cam);
    EXPECT_EQ(changer->SetCamera, truck) << "tractors are framed with what they tow by auto-focus";
    EXPECT_EQ(changer->Type, 0) << "the tuned stock behaviour";
    ASSERT_TRUE(v->GetComponent<game::ShowRCCValues>());
    EXPECT_EQ(v->GetComponent<game::ShowRCCValues>()->RCC_Vehicle.get(), car);
    for (const svc::WheelSetup& w : car->wheels) {
      EXPECT_TRUE(w.wheel->GetComponent<game::wheelTriggerHandler>());
      EXPECT_EQ(w.wheel->childCount(), 2u) << "dust (with its cloud) and the splash";
    }
  }
  EXPECT_EQ(tractors, 4) << "the player's and three to pick";
  EXPECT_EQ(trucks, 1);
}

TEST_F(AddonsContentTest, TimedLevelTractorKeepsAutoFocus) {
  Load(kFarmingForest, 0);
  Frames(2);
  EXPECT_TRUE(svc::FollowCamera::Instance->autoFocus);
  EXPECT_GT(svc::FollowCamera::Instance->distance, 9.f) << "framed with its trolley";
}

struct WinCase {
  const char* scene;
  int sceneValue;
  bool flies;
};

// The win card's coins fly to the HUD's coin; created while "SceneValue" is
// 0 (the forest mode) the animation looks for the main menu's spot instead
// and, with no main menu, shows nothing.
TEST_F(AddonsContentTest, WinCardCoinsFlyToTheCounter) {
  for (const WinCase c : {WinCase{kDesert, 2, true}, WinCase{kFarmingForest, 0, false}}) {
    SCOPED_TRACE(c.scene);
    Load(c.scene, c.sceneValue);
    Frames(40);
    game::GameManager& gm = *game::GameManager::Instance;
    gm.Controls_On = true;
    gm.LevelWin();
    auto* flight = gm.LevelComplete->GetComponentInChildren<game::CoinCollectAnimation>();
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->TargetPos.get() != nullptr, c.flies);
    EXPECT_FALSE(gm.Controls_On) << "the card closes the side cards";
    eng::GameObject* stars = engine.FindByPath("PanelsCanvas/LevelComplete/Card/Body/Stars");
    ASSERT_TRUE(stars);
    EXPECT_FALSE(stars->activeSelf()) << "the stars come a moment after the card";
    eng::GameObject* coin = flight->coins[0].get();
    EXPECT_EQ(coin->activeSelf(), c.flies);
    if (!c.flies) continue;
    const eng::Vec3 from = coin->transform().position();
    const eng::Vec3 to = engine.FindByPath("GameplayCanvas/CoinCounter/CoinIcon")->transform().position();
    ASSERT_GT(glm::length(to - from), 200.f) << "window pixels from the reward line to the counter";
    Frames(30);
    EXPECT_TRUE(stars->activeSelf());
    const float done = glm::dot(coin->transform().position() - from, to - from) / glm::dot(to - from, to - from);
    EXPECT_NEAR(done, 0.5f, 0.1f) << "halfway at half the flight";
    Frames(40);
    EXPECT_FALSE(coin->activeSelf()) << "landed";
    EXPECT_NEAR(glm::length(coin->transform().position() - from), 0.f, 1e-3f) << "back on the reward line";
    Frames(25);  // the sixth coin, launched half a second after the first
    for (const auto& other : flight->coins) EXPECT_FALSE(other->activeSelf());
  }
}

// The notices a player only needs to glance at: not enough coins, no video.
TEST_F(AddonsContentTest, NoticesHideThemselves) {
  BuildAdService(engine);  // as the splash scene does
  Load(kOpenWorld, 1);
  ASSERT_TRUE(game::MaxAdsManager::instance);
  for (eng::GameObject* notice :
       {game::GameManager::Instance->NotEnoughCoins_Hilux.get(), game::MaxAdsManager::instance->noAd.get()}) {
    ASSERT_TRUE(notice && notice->GetComponent<game::DisablePanel>());
    SCOPED_TRACE(notice->name());
    notice->SetActive(true);
    Frames(170);
    EXPECT_TRUE(notice->activeSelf());
    Frames(20);
    EXPECT_FALSE(notice->activeSelf()) << "gone after 3 s";
  }
}

}  // namespace
}  // namespace content::testing
