// Opponents: the stop controllers and the finish line on their own, and whole
// races of the level files with the real vehicles.
#include <algorithm>

#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "game/level/level_manager.h"
#include "game/level/opponents.h"
#include "services/ai/ai_damage.h"
#include "services/ai/ai_drivers.h"
#include "tests/game/game_test_support.h"
#include "tests/game/scene_test_support.h"

namespace game::testing {
namespace {

// --- The stop controllers and the finish line, on hand-made objects ------------------

class StopTest : public GameTest {
 protected:
  // The opponent carries both drivers, so each test can see which one its controller switches off
  // and which it leaves running.
  StopTest() {
    gm = MakeController();
    auto scope = engine.Build();
    car = engine.CreateObject("Opponent");
    car->SetTag("AICar");
    body = car->AddComponent<eng::Rigidbody>();
    body->useGravity = false;
    box = car->AddComponent<eng::BoxCollider>();
    // Starts disabled because the stop is expected to switch it on.
    box->SetEnabled(false);
    drift = car->AddComponent<svc::DriftAiDriver>();
    race = car->AddComponent<svc::RaceAiDriver>();
    damage = car->AddComponent<svc::AiDamage>();
    zone = engine.CreateObject("StopZone");
    zone->SetTag("StopAi");
    auto* z = zone->AddComponent<eng::BoxCollider>();
    z->isTrigger = true;
    other = engine.CreateObject("Cone")->AddComponent<eng::BoxCollider>();
    // A trigger like the zone but without the StopAi tag, so only the tag tells the two apart.
    other->isTrigger = true;
  }
  // The tests hand this collider straight to OnTriggerEnter, so no physics contact is needed.
  eng::Collider& Zone() { return *zone->GetComponent<eng::Collider>(); }

  GameManager* gm = nullptr;
  eng::GameObject* car = nullptr;
  eng::Rigidbody* body = nullptr;
  eng::BoxCollider* box = nullptr;
  svc::DriftAiDriver* drift = nullptr;
  svc::RaceAiDriver* race = nullptr;
  svc::AiDamage* damage = nullptr;
  eng::GameObject* zone = nullptr;
  eng::BoxCollider* other = nullptr;
};

TEST_F(StopTest, DriftStopFailsTheLevelBeforeArrival) {
  auto* stop = engine.CreateObject("Sensor")->AddComponent<AiController>();
  stop->AICar = car;
  Frames(1);
  stop->OnTriggerEnter(*other);  // not a stop zone
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_FALSE(gm->Fail);
  // Win is still false here, so stopping the opponent also fails the level.
  stop->OnTriggerEnter(Zone());
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(drift->enabled());
  EXPECT_TRUE(race->enabled()) << "the drift controller leaves the race driver alone";
  EXPECT_TRUE(box->enabled());
  EXPECT_TRUE(damage->enabled()) << "only the race controller takes the damage component off";
  EXPECT_TRUE(car->CompareTag("StopAi"));
  EXPECT_TRUE(gm->Fail);
}

TEST_F(StopTest, RaceStopAfterTheWinFailsNothing) {
  auto* stop = engine.CreateObject("Sensor")->AddComponent<RacMode_AiController>();
  stop->AICar = car;
  Frames(1);
  // Set before the stop: the opponent is frozen and tagged as usual, but Fail has to stay false.
  gm->Win = true;
  stop->OnTriggerEnter(Zone());
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(race->enabled());
  EXPECT_TRUE(drift->enabled());
  EXPECT_TRUE(box->enabled());
  EXPECT_FALSE(damage->enabled());
  EXPECT_TRUE(car->CompareTag("StopAi"));
  EXPECT_FALSE(gm->Fail);
}

TEST_F(StopTest, AStoppedOpponentIsAStopForTheNextOne) {
  auto* first = engine.CreateObject("Sensor")->AddComponent<RacMode_AiController>();
  first->AICar = car;
  eng::GameObject* second = engine.CreateObject("Second");
  second->SetTag("AICar");
  second->AddComponent<eng::Rigidbody>()->useGravity = false;
  second->AddComponent<eng::BoxCollider>()->SetEnabled(false);
  // There is no drift driver on this one; the race controller does its work without it.
  second->AddComponent<svc::RaceAiDriver>();
  second->AddComponent<svc::AiDamage>();
  auto* behind = engine.CreateObject("Sensor2")->AddComponent<RacMode_AiController>();
  behind->AICar = second;
  Frames(1);
  // This stop enables the first opponent's box and tags the car StopAi, which is what makes the
  // box count as a zone in the next call.
  first->OnTriggerEnter(Zone());
  behind->OnTriggerEnter(*box);  // the first opponent's own collider, tagged now
  EXPECT_TRUE(second->GetComponent<eng::Rigidbody>()->IsKinematic());
  EXPECT_TRUE(second->CompareTag("StopAi"));
}

TEST_F(StopTest, WithoutItsDriverLoggedNotTagged) {
  // Removed a frame before the sensor is used, so the controller finds no drift driver on the car.
  engine.Destroy(drift);
  Frames(1);
  auto* stop = engine.CreateObject("Sensor")->AddComponent<AiController>();
  stop->AICar = car;
  Frames(1);
  // The missing driver ends the handler with one logged null reference, before it gets as far as
  // failing the level.
  engine.Guarded(stop, "OnTriggerEnter", [&] { stop->OnTriggerEnter(Zone()); });
  EXPECT_EQ(LogLines("NullReference"), 1);
  EXPECT_FALSE(gm->Fail);
}

TEST_F(StopTest, FinishLineFreezesAndPlaysEffects) {
  TrigerHandler* line = nullptr;
  eng::GameObject* player = nullptr;
  eng::BoxCollider* playerBox = nullptr;
  eng::Rigidbody* trolleyBody = nullptr;
  eng::BoxCollider* trolleyBox = nullptr;
  {
  auto scope = engine.Build();
  line = engine.CreateObject("FinishLine")->AddComponent<TrigerHandler>();
  line->Particles = engine.CreateObject("Particles");
  line->EndCutscene = engine.CreateObject("EndCutscene");
  // Both effects start inactive, so finding them active later shows that the line switched them
  // on.
  line->Particles->SetActive(false);
  line->EndCutscene->SetActive(false);
  player = engine.CreateObject("Tractor");
  player->SetTag("Player");
  player->AddComponent<eng::Rigidbody>()->useGravity = false;
  playerBox = player->AddComponent<eng::BoxCollider>();
  eng::GameObject* trolley = engine.CreateObject("Trolly");
  trolley->SetTag("Trolly");
  trolleyBody = trolley->AddComponent<eng::Rigidbody>();
  trolleyBody->useGravity = false;
  trolleyBox = trolley->AddComponent<eng::BoxCollider>();
  // The fixture leaves this box off; here it serves as the opponent's collider at the line.
  box->SetEnabled(true);
  }
  Frames(1);

  // A trolley crossing is logged but neither frozen nor celebrated.
  line->OnTriggerEnter(*trolleyBox);
  EXPECT_EQ(LogLines("Triger"), 1);
  EXPECT_FALSE(trolleyBody->IsKinematic());
  // The opponent is frozen at the line too, yet the effects stay off; they wait for the player.
  line->OnTriggerEnter(*box);
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(LogLines("AICar"), 1);
  EXPECT_FALSE(line->Particles->activeSelf());
  line->OnTriggerEnter(*playerBox);
  EXPECT_TRUE(player->GetComponent<eng::Rigidbody>()->IsKinematic());
  EXPECT_TRUE(line->Particles->activeSelf());
  EXPECT_TRUE(line->EndCutscene->activeSelf());
  // One line for each of the three crossings, whatever the tag of the object.
  EXPECT_EQ(LogLines("Triger"), 3);
  for (const eng::LogLine& l : eng::log::Lines()) {
    if (l.text == "Triger" || l.text == "Player" || l.text == "AICar") {
      // These messages are written at error level, so a filter on errors will show them in a
      // normal race.
      EXPECT_EQ(l.level, eng::LogLevel::Error);
    }
  }
}

// --- Races of the level files ---------------------------------------------------------------

class RaceTest : public SceneTest {
 protected:
  // A race level with its objective typed and closed by OK: the start.
  void StartRace(const char* scene, int level) {
    Play(scene, level);
    // Time for the objective to finish typing; the OK button must be showing before it can be
    // pressed.
    Seconds(5.5);
    ASSERT_TRUE(gm().OkBtn->activeSelf());
    gm().OkBtn->GetComponent<eng::ui::Button>()->Press();
    auto drivers = engine.FindObjectsOfType<svc::AiDriver>();
    ASSERT_EQ(drivers.size(), 1u);
    // The ASSERT macros need a void function, so the driver is handed to the tests through this
    // member. Each StartRace sets it anew for the level just loaded.
    opponent = drivers.front();
  }
  // Returned by reference, so what Drive writes reaches the axes of the script input source
  // itself.
  svc::DriveAxes& input() { return svc::DrivingInput::Of(svc::InputSource::Script); }
  void Drive(float throttle, float steer, double seconds) {
    input().throttle = throttle;
    input().steer = steer;
    Seconds(seconds);
    // Back to neutral, so a later Seconds call runs without any throttle or steering left over.
    input() = svc::DriveAxes{};
  }
  svc::AiDriver* opponent = nullptr;
};

TEST_F(RaceTest, TwoRacesInEachTimedMode) {
  for (const char* scene : {content::kFarmingForest, content::kDesert}) {
    int races = 0;
    for (int level = 0; level < 6; ++level) {
      Play(scene, level);
      const auto opponents = engine.FindObjectsOfType<svc::AiDriver>();
      const auto lines = engine.FindObjectsOfType<TrigerHandler>();
      // Levels without an opponent are not races; the checks below apply only to the ones that
      // have one.
      if (opponents.empty()) continue;
      ++races;
      EXPECT_EQ(lines.size(), 1u) << scene << " " << level;
      EXPECT_FALSE(engine.FindGameObjectsWithTag("StopAi").empty()) << scene << " " << level;
      EXPECT_TRUE(opponents[0]->gameObject()->CompareTag("AICar"));
      EXPECT_FALSE(opponents[0]->driving) << "it waits for the start";
    }
    EXPECT_GE(races, 2) << scene;
  }
}

TEST_F(RaceTest, OpponentWaitsForOk) {
  Play(content::kFarmingForest, 2);
  auto* car = engine.FindObjectsOfType<svc::AiDriver>().front()->car.get();
  const eng::Vec3 start = car->transform().position();
  // OK is never pressed in this test, so neither side should start.
  Drive(1.f, 0.f, 3.0);  // the player's inputs, tractor still held
  eng::Vec3 moved = car->transform().position() - start;
  // Only movement over the ground counts.
  moved.y = 0.f;  // it settles on its wheels meanwhile
  EXPECT_LT(glm::length(moved), 0.3f);
  EXPECT_EQ(car->throttleInput, 0.f);
}

TEST_F(RaceTest, OpponentFirstFailsTheLevel) {
  StartRace(content::kFarmingForest, 2);
  // With the 16 s drive below, 22 s pass after the start, enough for the opponent to reach its
  // stop zone first.
  Seconds(6.0);  // the player hesitates
  Drive(1.f, 0.f, 16.0);
  EXPECT_TRUE(gm().Fail);
  EXPECT_TRUE(opponent->gameObject()->CompareTag("StopAi"));
  EXPECT_FALSE(opponent->driving);
  // Lets the player finish and the result panel come up. Win and Fail are then both true, and the
  // earlier failure decides which panel is shown.
  Seconds(7.0);
  EXPECT_TRUE(gm().Win) << "the player did arrive";
  EXPECT_TRUE(gm().LevelFail->activeSelf());
  EXPECT_FALSE(gm().LevelComplete->activeSelf());
  // The unlocked level stays at 2, while the winning race below raises it to 3.
  EXPECT_EQ(eng::Prefs::GetInt("Mode3UnlockLevels", 0), 2);
  // That makes 2000 coins, all collected while driving.
  EXPECT_EQ(eng::Prefs::GetInt("coin", 0), 4 * 500) << "the coins on the road, and no pay for the result";
}

TEST_F(RaceTest, PlayerFirstWins) {
  StartRace(content::kFarmingForest, 2);
  // The same race without the six seconds of waiting, so the player arrives while Fail is still
  // false.
  Drive(1.f, 0.f, 14.5);
  EXPECT_TRUE(gm().Win);
  EXPECT_FALSE(gm().Fail);
  // Time for the opponent to arrive as well; its stop must not turn the win into a failure.
  Seconds(6.0);
  EXPECT_TRUE(opponent->gameObject()->CompareTag("StopAi")) << "it stopped after the player's arrival";
  EXPECT_FALSE(gm().Fail);
  EXPECT_TRUE(gm().LevelComplete->activeSelf());
  EXPECT_EQ(eng::Prefs::GetInt("Mode3UnlockLevels", 0), 3);
}

TEST_F(RaceTest, OpponentBrakesForCornerStopsInZone) {
  const struct {
    const char* scene;
    int level;
  } corners[] = {{content::kFarmingForest, 3}, {content::kDesert, 3}};
  for (const auto& c : corners) {
    StartRace(c.scene, c.level);
    float cruise = 0.f, slowest = 1e9f;
    bool turned = false;
    // The limit of 2400 frames ends the loop if the opponent never stops; the check on driving
    // after it tells the two endings apart.
    for (int i = 0; i < 60 * 40 && opponent->driving; ++i) {
      Frames(1);
      const float kmh = opponent->car->speed;
      const eng::Vec3 fwd = opponent->transform().forward();
      // On level ground, a forward z below 0.5 means the heading is within 30 degrees of the X
      // axis. Only this first leg feeds cruise, which keeps the highest speed seen.
      if (!turned && std::abs(fwd.z) < 0.5f) {
        cruise = std::max(cruise, kmh);  // on the first leg, heading along X
      } else if (std::abs(fwd.z) >= 0.5f) {
        // Never reset within a race, so a later stretch along X is not taken for the first leg.
        turned = true;
      }
      if (cruise > 0.f && !turned) slowest = std::min(slowest, kmh);
      if (turned && std::abs(fwd.z) < 0.9f) slowest = std::min(slowest, kmh);
    }
    EXPECT_TRUE(turned) << c.scene;
    // The opponent must get close to its set speed before the corner: with a speedKmh of 40, for
    // example, cruise has to exceed 36.
    EXPECT_GT(cruise, opponent->speedKmh * 0.9f) << c.scene;
    EXPECT_LT(slowest, cruise - 2.f) << c.scene << ": it slows for the corner";
    EXPECT_FALSE(opponent->driving) << c.scene;
    EXPECT_TRUE(opponent->gameObject()->CompareTag("StopAi")) << c.scene;
    // No input is given in these races, so the opponent is first to arrive and the level fails.
    EXPECT_TRUE(gm().Fail) << c.scene << ": the player never moved";
  }
}

}  // namespace
}  // namespace game::testing
