// The controller's vehicle picks, exits and pick-point sleeps, on a scene
// wired as the open world wires it.
#include "game/ads/max_ads_manager.h"
#include "game/level/level_manager.h"
#include "services/analytics/analytics.h"
#include "tests/game/open_world_support.h"

namespace game::testing {
namespace {

// Each test writes an offer with OfferFromPickPoint or OfferOnFoot, calls one of the controller's
// pick, close or exit methods, and reads the result from the shared scene objects of
// OpenWorldTest. ExpectHandedOver and ExpectNothingHandedOver hold the two outcomes that the pick
// variants have in common, so a test adds just what is special to its variant. The offer has to
// come before the pick, because the pick reads the slots that the offer filled. Delayed effects
// are checked by advancing time to just before and just after the moment they are due.
class PickTest : public OpenWorldTest {
 protected:
  PickTest() {
    // The event counts are static and outlive a test. The Next_OpenWorld tests expect exact counts
    // of 1 and 0, so each test starts from an empty log.
    svc::Analytics::Clear();
    Frames(2);
  }

  // Call this straight after the pick, before more frames run, since it compares the vehicle's
  // world position. It expects an offer made through the pick point: a vehicle offered by its own
  // entry trigger leaves other objects switched off.
  void ExpectHandedOver() {
    EXPECT_EQ(gm->Tracketer.get(), offered.root);
    EXPECT_TRUE(offered.root->activeSelf());
    EXPECT_EQ(offered.root->parent(), nullptr) << "a picked vehicle becomes a top-level object";
    // The pick point stands at x = 30 and the vehicle at local x = 0 below it. A detach that kept
    // the local position would put the vehicle at 0 instead of 30.
    EXPECT_NEAR(offered.root->transform().position().x, 30.f, 1e-3f) << "and keeps its world position";
    EXPECT_FALSE(pickPoint->activeSelf());
    EXPECT_FALSE(gm->currentTractorPickTrigger);
    EXPECT_FALSE(gm->currentOpenWorldSelectedTracter);
    // The camera and cut scene move from the offer's slots into the controller's lasting ones, and
    // the offer's slots are left empty.
    EXPECT_EQ(gm->Cam_Customization.get(), offered.camera);
    EXPECT_EQ(gm->WinCutScene.get(), offered.cutScene);
    EXPECT_FALSE(gm->CurrecntCustomizationCamera);
    EXPECT_FALSE(gm->OpenWorld_WinCutScene);
    EXPECT_EQ(follow->target.get(), offered.root);
    EXPECT_TRUE(offered.car->enabled());
    EXPECT_EQ(arrows->player.get(), offered.root);
    // Both records start out naming the driven vehicle, so finding the offered one in each shows
    // that the whole list was copied and not just its first entry.
    EXPECT_EQ(vm->Car_Data[0].Car.get(), offered.root);
    EXPECT_EQ(vm->Car_Data[1].Car.get(), offered.root);
    EXPECT_FALSE(gm->currentTriggerTrackterData[0].Car) << "the offer is reset after the copy";
    // MakeVehicle leaves the driver figure off, so it is the pick that switched it on.
    EXPECT_TRUE(offered.entry->Driver->activeSelf());
    EXPECT_TRUE(gm->Direction_Indicator->activeSelf());
  }
  // The offered vehicle must still be an inactive child of the pick point. The pick point's own
  // state is left to the caller, because a refusal for lack of coins switches it off.
  void ExpectNothingHandedOver() {
    EXPECT_EQ(gm->Tracketer.get(), driven.root);
    EXPECT_FALSE(offered.root->activeSelf());
    EXPECT_EQ(offered.root->parent(), pickPoint);
  }
};

TEST_F(PickTest, RewardedPickHandsOverWithoutAds) {
  OfferFromPickPoint();
  EXPECT_TRUE(gm->OpenWorldTracterSelectPopupPanel->activeSelf());
  gm->pickOpenWorldTractor();
  ExpectHandedOver();
  EXPECT_FALSE(driven.root->activeSelf()) << "the vehicle driven so far disappears";
  EXPECT_FALSE(gm->OpenWorldTracterSelectPopupPanel->activeSelf());
  EXPECT_EQ(Coins(), 0);
}

TEST_F(PickTest, RewardedPickDoesNotWaitForTheVideoItAsksFor) {
  MaxAdsManager* ads = nullptr;
  {
    auto scope = engine.Build();
    ads = engine.CreateObject("Ads")->AddComponent<MaxAdsManager>();
  }
  Frames(1);
  // The pick looks the service up through this static slot. It is filled by hand if the manager
  // did not register itself during the frame, so the pick finds a manager either way.
  if (!MaxAdsManager::instance) MaxAdsManager::instance = ads;
  ASSERT_TRUE(MaxAdsManager::instance);
  OfferFromPickPoint();
  gm->pickOpenWorldTractor();
  // Whatever the service does with the request, no reward has come: the
  // vehicle is driven already.
  ExpectHandedOver();
  // The slot is static and would otherwise carry this test's manager into the next one. If the
  // assertion above ends the test early, the slot is empty and there is nothing to reset.
  MaxAdsManager::instance.reset();
}

// One row of the coin table: how the player arrives, the coins held before the pick, and whether
// the purchase should go through. The name becomes the suffix of the generated test.
struct CoinCase {
  const char* name;
  bool onFoot;
  int balance;
  bool bought;
};

class CoinGate : public PickTest, public ::testing::WithParamInterface<CoinCase> {};

// The gate is a strict "more than": 2000 coins are refused and stay 2000, while 2001 coins buy the
// vehicle and leave 1.
TEST_P(CoinGate, BuysAbove2000Only) {
  const CoinCase& c = GetParam();
  eng::Prefs::SetInt("coin", c.balance);
  if (c.onFoot) {
    OfferOnFoot();
    // The fixture's pick point offers a tractor, which is why this panel opens. A truck offered on
    // foot opens OpenWorldHiluxPick instead.
    EXPECT_TRUE(gm->OpenWorldVehiclePick->activeSelf());
    gm->pickOpenWorldTractor_ByCharacter_WithCoins();
  } else {
    OfferFromPickPoint();
    gm->pickOpenWorldTractor_Coins();
  }
  if (c.bought) {
    ExpectHandedOver();
    // The stored balance is already reduced here, with no frame run since the pick. The price does
    // not wait for the count-up.
    EXPECT_EQ(Coins(), c.balance - 2000);
    EXPECT_FALSE(gm->NotEnoughCoins_Hilux->activeSelf());
  } else {
    ExpectNothingHandedOver();
    EXPECT_EQ(Coins(), c.balance) << "nothing is paid";
    EXPECT_TRUE(gm->NotEnoughCoins_Hilux->activeSelf());
    EXPECT_FALSE(pickPoint->activeSelf()) << "the pick point sleeps after a refusal";
  }
  if (c.onFoot) {
    EXPECT_FALSE(gm->OpenWorldVehiclePick->activeSelf()) << "the on-foot variant closes its panel either way";
    // A refused farmer stays on foot, and a successful purchase puts him in the vehicle, so the
    // driving state equals the purchase result.
    EXPECT_EQ(Driving(), c.bought);
    EXPECT_TRUE(driven.root->activeSelf()) << "the vehicle left standing stays";
  } else {
    // The driven-vehicle variant closes no panel, bought or not.
    EXPECT_TRUE(gm->OpenWorldTracterSelectPopupPanel->activeSelf());
    // Buying from the driver's seat replaces the vehicle, so the old one is hidden. A refusal
    // leaves it on the road.
    EXPECT_EQ(driven.root->activeSelf(), !c.bought);
  }
  // The count-up ends on the balance.
  Seconds(1.5);
  // The same figure was read right after the pick. Reading it again 1.5 s later catches a count-up
  // that leaves an intermediate value in the saved balance.
  EXPECT_EQ(Coins(), c.bought ? c.balance - 2000 : c.balance);
}

// 2000 and 2001 sit on either side of the gate for both variants, and 0 covers an empty purse. The
// lambda turns each row's name into the test name, so the names must be unique and contain just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Picks, CoinGate,
                         ::testing::Values(CoinCase{"Driven2000", false, 2000, false},
                                           CoinCase{"Driven2001", false, 2001, true},
                                           CoinCase{"OnFoot2000", true, 2000, false},
                                           CoinCase{"OnFoot2001", true, 2001, true},
                                           CoinCase{"OnFootBroke", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickTest, FreeOnFootPickHidesEntryTrigger) {
  OfferOnFoot();
  // An offer from the pick point does not go through a vehicle's entry trigger, and the fixture
  // starts with the door button off. Switching it on here makes the later check prove that the
  // pick hides it.
  gm->Enter_Door->SetActive(true);
  gm->pickOpenWorldTractor_ByCharacter();
  ExpectHandedOver();
  EXPECT_TRUE(Driving());
  EXPECT_FALSE(gm->Enter_Door->activeSelf());
  EXPECT_FALSE(offered.entry->gameObject()->activeSelf()) << "its on-foot entry trigger is off while driven";
  EXPECT_TRUE(driven.root->activeSelf()) << "the vehicle left standing stays where it is";
  EXPECT_EQ(Coins(), 0);
}

TEST_F(PickTest, EnterDoorClimbsBackIntoVehicleLeft) {
  // This also disables the driven car, so the checks on Driving and on the car's enabled flag
  // below show work done by the pick.
  ShowOnFoot();
  driven.entry->OnTriggerEnter(*FarmerCollider());
  EXPECT_TRUE(gm->Enter_Door->activeSelf());
  // Here the trigger slot holds the vehicle's own entry trigger and not a pick point. That is why
  // the pick ends with this trigger object switched off.
  EXPECT_EQ(gm->currentTractorPickTrigger.get(), driven.entry->gameObject());
  gm->pickOpenWorldTractor_ByCharacter();
  EXPECT_EQ(gm->Tracketer.get(), driven.root);
  EXPECT_TRUE(Driving());
  EXPECT_TRUE(driven.car->enabled());
  EXPECT_FALSE(driven.entry->gameObject()->activeSelf());
  EXPECT_TRUE(driven.entry->Driver->activeSelf());
  EXPECT_EQ(vm->Car_Data[0].Car.get(), driven.root) << "only its own records are copied again";
  EXPECT_FALSE(driven.entry->isEnter) << "a trigger switched off forgets the farmer in it";
}

// The offer slots are filled by hand and currentTractorPickTrigger stays empty. The controller
// still takes over the vehicle, but the steps tied to the pick point do not run: switching the
// vehicle on (H2), the pick point off (H3) and detaching the vehicle (H4).
TEST_F(PickTest, OnFootPickWithoutAPickPointSkipsItsSteps) {
  ShowOnFoot();
  gm->currentOpenWorldSelectedTracter = offered.root;
  gm->CurrecntCustomizationCamera = offered.camera;
  gm->OpenWorld_WinCutScene = offered.cutScene;
  gm->pickOpenWorldTractor_ByCharacter();
  EXPECT_EQ(gm->Tracketer.get(), offered.root);
  EXPECT_FALSE(offered.root->activeSelf()) << "H2 is skipped with the pick point";
  EXPECT_EQ(offered.root->parent(), pickPoint) << "so is H4";
  EXPECT_TRUE(pickPoint->activeSelf()) << "and H3";
}

TEST_F(PickTest, NoOfferHandsNothingOver) {
  // A lambda cannot capture a data member by name, so the pointer is copied into a local that each
  // one captures by value.
  GameManager* c = gm;
  const std::function<void()> picks[] = {[c] { c->pickOpenWorldTractor(); }, [c] { c->pickOpenWorldTractor_Coins(); },
                                         [c] { c->pickOpenWorldTractor_ByCharacter(); },
                                         [c] { c->pickOpenWorldTractor_ByCharacter_WithCoins(); }};
  for (const auto& pickOp : picks) {
    // 5000 is well above the price, so the coin variants cannot be refusing for lack of money.
    // What stops them is the missing offer.
    eng::Prefs::SetInt("coin", 5000);
    // The panel is opened again in each round, so each of the four picks has to close it itself.
    gm->OpenWorldVehiclePick->SetActive(true);
    pickOp();
    ExpectNothingHandedOver();
    EXPECT_FALSE(gm->OpenWorldVehiclePick->activeSelf());
    EXPECT_EQ(Coins(), 5000);
    EXPECT_TRUE(driven.root->activeSelf());
  }
  // The count covers the whole loop: one line from each of the four picks.
  EXPECT_EQ(LogLines("no vehicle is on offer; nothing is handed over"), 4);
}

TEST_F(PickTest, TruckPickFromAVehicleStartsItsMissionOnce) {
  // The pick point's kind and level are set before the offer, since entering the zone is what
  // raises HiluxPick.
  pick->isTractor = false;
  pick->Level_Play = 0;
  OfferFromPickPoint();
  EXPECT_TRUE(gm->HiluxPick);
  gm->pickOpenWorldTractor();
  EXPECT_FALSE(gm->HiluxPick);
  EXPECT_TRUE(gm->LevelManagerRef->Levels[0]->activeSelf());
  EXPECT_TRUE(gm->LevelManagerRef->isTimerRunning);
  // The limit of level 0 is 120 s. It is read before another frame runs, so the timer has had no
  // time to count down.
  EXPECT_FLOAT_EQ(gm->LevelManagerRef->remainingTime, 120.f);
  EXPECT_FALSE(gm->OpenWorldTracter_PickUps->activeSelf());
}

TEST_F(PickTest, TruckPickedOnFootStartsNoMission) {
  pick->isTractor = false;
  OfferOnFoot();
  EXPECT_TRUE(gm->OpenWorldHiluxPick->activeSelf());
  EXPECT_FALSE(gm->HiluxPick) << "the farmer's entry asks for no mission";
  gm->pickOpenWorldTractor_ByCharacter();
  EXPECT_FALSE(gm->LevelManagerRef->Levels[0]->activeSelf());
  EXPECT_FALSE(gm->LevelManagerRef->isTimerRunning);
}

// HiluxPick is the request to start a mission with the next pick. If it survived a withdrawn
// offer, a later tractor pick would start the truck's mission.
TEST_F(PickTest, WithdrawnTruckOfferStartsNoMission) {
  pick->isTractor = false;
  struct Way {
    const char* name;
    std::function<void()> withdraw;
  };
  const Way ways[] = {
      {"leaving its pick point", [&] { pick->OnTriggerExit(*driven.root->GetComponent<eng::BoxCollider>()); }},
      {"closing its panel", [&] { gm->closePickOpenWorldTracterPanel(); }},
  };
  for (const Way& w : ways) {
    // Closing the panel puts the pick point to sleep, so it is woken before each offer.
    pickPoint->SetActive(true);
    OfferFromPickPoint();
    // The flag must be up first, or finding it down after the withdrawal would prove nothing.
    ASSERT_TRUE(gm->HiluxPick);
    w.withdraw();
    EXPECT_FALSE(gm->HiluxPick) << w.name;
  }
  // A tractor pick point's offer replaces the truck's too.
  pickPoint->SetActive(true);
  // The truck's offer raises the flag, and the tractor's offer then has to lower it although
  // nobody left the zone in between.
  OfferFromPickPoint();
  pick->isTractor = true;
  OfferFromPickPoint();
  EXPECT_FALSE(gm->HiluxPick);
  gm->pickOpenWorldTractor();
  EXPECT_FALSE(gm->LevelManagerRef->isTimerRunning);
}

TEST_F(PickTest, ClosedPickPointWakesAfter23s) {
  OfferFromPickPoint();
  EXPECT_TRUE(driven.body->IsKinematic()) << "the vehicle stopped at the pick point";
  gm->closePickOpenWorldTracterPanel();
  EXPECT_FALSE(pickPoint->activeSelf());
  EXPECT_FALSE(gm->OpenWorldTracterSelectPopupPanel->activeSelf());
  // Measured from the close, the checks fall at 2.95 s and 3.05 s for the vehicle's release, then
  // at 22.9 s and 23.05 s for the pick point's return.
  Seconds(2.95);
  EXPECT_TRUE(driven.body->IsKinematic());
  Seconds(0.1);
  EXPECT_FALSE(driven.body->IsKinematic());
  Seconds(19.85);
  EXPECT_FALSE(pickPoint->activeSelf());
  Seconds(0.15);
  EXPECT_TRUE(pickPoint->activeSelf()) << "back 23 s after the close";
}

// The closes come at 0 s and 10 s, so the wake-ups are due at 23 s and 33 s. The checks run at
// 23.1 s and 33.1 s, and a second close that cancelled or replaced the first routine would fail
// the earlier one.
TEST_F(PickTest, EachCloseStartsItsOwnWakeUp) {
  OfferFromPickPoint();
  gm->closePickOpenWorldTracterPanel();
  Seconds(10.0);
  gm->closePickOpenWorldTracterPanel();
  Seconds(13.1);
  EXPECT_TRUE(pickPoint->activeSelf()) << "the first routine wakes it";
  // Put back to sleep by hand, since the second wake-up could not be seen on a pick point that is
  // already awake.
  pickPoint->SetActive(false);
  Seconds(10.0);
  EXPECT_TRUE(pickPoint->activeSelf()) << "and the second wakes it again";
}

TEST_F(PickTest, SuccessfulPickKeepsThePickPointOffForGood) {
  OfferFromPickPoint();
  gm->pickOpenWorldTractor();
  // 24 s is longer than the 23 s sleep after a close, so a wake-up started by the pick would have
  // shown by now.
  Seconds(24.0);
  EXPECT_FALSE(pickPoint->activeSelf());
}

TEST_F(PickTest, ExitPoseAndEntryTriggerBack) {
  driven.root->transform().SetPositionAndRotation(eng::Vec3(10.f, 0.5f, -4.f), eng::QuatFromEuler(eng::Vec3(5.f, 70.f, 0.f)));
  // This is the state of a vehicle being driven, entry trigger off and driver shown, so that the
  // exit has something to undo.
  driven.entry->gameObject()->SetActive(false);
  driven.entry->Driver->SetActive(true);
  gm->ExitVehicle();
  const eng::Vec3 p = gm->Player->transform().position();
  // The farmer stands at the vehicle's position plus (-2, -2, 1): 10 - 2 = 8, 0.5 - 2 = -1.5 and
  // -4 + 1 = -3. The offset is not turned by the 70 degree yaw the vehicle had.
  EXPECT_NEAR(p.x, 8.f, 1e-4f);
  EXPECT_NEAR(p.y, -1.5f, 1e-4f);
  EXPECT_NEAR(p.z, -3.f, 1e-4f);
  const eng::Vec3 e = gm->Player->transform().eulerAngles();
  EXPECT_NEAR(e.x, 0.f, 1e-3f);
  EXPECT_NEAR(e.y, 320.f, 1e-3f);
  EXPECT_NEAR(e.z, 0.f, 1e-3f);
  const eng::Quat q = driven.root->transform().rotation();
  // The w of a unit quaternion is the cosine of half its angle, so 1 means no rotation at all. The
  // starting pose has a w of about 0.82. The absolute value is taken because q and -q are the same
  // rotation.
  EXPECT_NEAR(std::abs(q.w), 1.f, 1e-5f) << "the vehicle stands upright, facing the world's forward axis";
  EXPECT_TRUE(driven.body->IsKinematic());
  EXPECT_FALSE(driven.car->enabled());
  EXPECT_FALSE(gm->Direction_Indicator->activeSelf());
  EXPECT_TRUE(OnFoot()) << "the switch to on foot is the routine's first step";
  EXPECT_FALSE(driven.entry->Driver->activeSelf());
  EXPECT_EQ(gm->Tracketer.get(), driven.root) << "it still names the vehicle left standing";
  Frames(5);
  EXPECT_TRUE(driven.body->IsKinematic()) << "held still for 0.1 s";
  Frames(2);
  EXPECT_FALSE(driven.body->IsKinematic());
  Seconds(4.9);
  EXPECT_FALSE(driven.entry->gameObject()->activeSelf());
  Seconds(0.15);
  EXPECT_TRUE(driven.entry->gameObject()->activeSelf()) << "back 5.1 s after the exit";
}

TEST_F(PickTest, NextOpenWorldShowsLoadingPanel) {
  // Each object set here gets the opposite of the state expected below, so those checks show a
  // real change.
  gm->LevelComplete->SetActive(true);
  gm->WinCutScene->SetActive(true);
  gm->Levels_Particles->SetActive(false);
  gm->OpenWorldTracter_PickUps->SetActive(false);
  driven.body->SetKinematic(true);
  gm->Next_OpenWorld();
  EXPECT_FALSE(gm->LevelComplete->activeSelf());
  EXPECT_TRUE(gm->RccCanvas->activeSelf());
  EXPECT_TRUE(gm->LoadingPanel->activeSelf());
  EXPECT_FALSE(driven.body->IsKinematic());
  EXPECT_FALSE(gm->WinCutScene->activeSelf());
  EXPECT_TRUE(gm->Levels_Particles->activeSelf());
  EXPECT_TRUE(gm->OpenWorldTracter_PickUps->activeSelf());
  EXPECT_FALSE(gm->isNativeAdPanelAppeard);
  EXPECT_EQ(svc::Analytics::Count("Next_OpenWorld"), 1);
}

TEST_F(PickTest, NextOpenWorldWatchVideoShowsNoLoadingPanel) {
  gm->LevelComplete->SetActive(true);
  gm->Next_OpenWorld_WatchVideo();
  EXPECT_FALSE(gm->LevelComplete->activeSelf());
  EXPECT_FALSE(gm->LoadingPanel->activeSelf());
  EXPECT_TRUE(gm->RccCanvas->activeSelf());
  EXPECT_EQ(svc::Analytics::Count("Next_OpenWorld_WatchVideo"), 1);
  // The video variant reports under its own name and must not be counted as a plain Next_OpenWorld
  // as well.
  EXPECT_EQ(svc::Analytics::Count("Next_OpenWorld"), 0);
}

}  // namespace
}  // namespace game::testing
