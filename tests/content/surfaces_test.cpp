// The ground's surface volumes: a map cut into boxes that never overlap, laid
// in every gameplay scene, and met by the wheels of a tractor driving a
// level, whose dust takes each surface's colour and splashes in the water.
#include <gmock/gmock.h>

#include <map>
#include <set>

#include "content/prefabs/surfaces.h"
#include "engine/physics/components/colliders.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/vehicle/wheel_trigger_handler.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"
#include "services/vehicle/path_driver.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

float Area(const SurfaceMap::Box& b) { return (b.x1 - b.x0) * (b.z1 - b.z0); }
bool Overlap(const SurfaceMap::Box& a, const SurfaceMap::Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

// Boxes tile the square once: no overlaps, and their areas add up to it.
void ExpectTiling(const std::vector<SurfaceMap::Box>& boxes, float half) {
  float total = 0.f;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    total += Area(boxes[i]);
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      ASSERT_FALSE(Overlap(boxes[i], boxes[j])) << boxes[i].tag << " and " << boxes[j].tag;
    }
  }
  EXPECT_NEAR(total, 4.f * half * half, 1e-2f);
}

TEST(SurfaceMapTest, LaterAreasCoverEarlierOnes) {
  SurfaceMap m("_Ground", 20.f);
  EXPECT_EQ(m.Boxes().size(), 1u);
  m.Rect("_Road", eng::Vec3(0.f), {8.f, 40.f});           // a road across
  m.Rect("_Mud", eng::Vec3(0.f, 0.f, 4.f), {8.f, 4.f});   // mud on the road
  m.Disc("Water", eng::Vec3(10.f, 0.f, -10.f), 3.f);
  const auto boxes = m.Boxes();
  ExpectTiling(boxes, 20.f);
  const struct {
    eng::Vec3 at;
    const char* tag;
  } points[] = {{{-15, 0, 0}, "_Ground"}, {{0, 0, -15}, "_Road"}, {{1, 0, 5}, "_Mud"}, {{10, 0, -10}, "Water"},
                {{11, 0, -9}, "Water"},   {{14, 0, -10}, "_Ground"}};
  for (const auto& p : points) {
    EXPECT_EQ(m.TagAt(p.at), p.tag) << p.at.x << ", " << p.at.z;
    int inside = 0;
    std::string tag;
    for (const auto& b : boxes) {
      if (p.at.x >= b.x0 && p.at.x < b.x1 && p.at.z >= b.z0 && p.at.z < b.z1) {
        ++inside;
        tag = b.tag;
      }
    }
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(tag, p.tag) << p.at.x << ", " << p.at.z;
  }
}

TEST(SurfaceMapTest, DiagonalStripBecomesTilingSteps) {
  SurfaceMap m("_Ground", 30.f);
  m.Strip("_Road", eng::Vec3(-25.f, 0.f, -25.f), eng::Vec3(25.f, 0.f, 25.f), 6.f);
  const auto boxes = m.Boxes();
  ExpectTiling(boxes, 30.f);
  EXPECT_EQ(m.TagAt(eng::Vec3(10.f, 0.f, 10.f)), "_Road");
  EXPECT_EQ(m.TagAt(eng::Vec3(10.f, 0.f, -10.f)), "_Ground");
}

// --- In the scenes ------------------------------------------------------------------------

using SurfaceSceneTest = ContentTest;

const char* const kSurfaceTags[] = {"_Ground", "_Dirt", "_Mud", "_Road", "Water"};

TEST_F(SurfaceSceneTest, EveryGameplaySceneLaysEverySurface) {
  const struct {
    const char* scene;
    int sceneValue;
  } scenes[] = {{kFarmingForest, 0}, {kOpenWorld, 1}, {kDesert, 2}};
  for (const auto& s : scenes) {
    SCOPED_TRACE(s.scene);
    Load(s.scene, s.sceneValue);
    Frames(1);
    std::map<std::string, int> count;
    std::vector<const eng::BoxCollider*> volumes;
    for (const char* tag : kSurfaceTags) {
      for (eng::GameObject* go : engine.FindGameObjectsWithTag(tag)) {
        const auto* box = go->GetComponent<eng::BoxCollider>();
        ASSERT_TRUE(box) << tag;
        EXPECT_TRUE(box->isTrigger) << tag;
        const eng::Vec3 c = go->transform().position();
        EXPECT_NEAR(c.y - box->size.y * 0.5f, kSurfaceBottom, 1e-4f);
        EXPECT_NEAR(c.y + box->size.y * 0.5f, kSurfaceTop, 1e-4f);
        ++count[tag];
        volumes.push_back(box);
      }
    }
    for (const char* tag : kSurfaceTags) EXPECT_GT(count[tag], 0) << tag;
    // Never two surfaces under one wheel.
    for (std::size_t i = 0; i < volumes.size(); ++i) {
      const eng::Vec3 a = volumes[i]->transform().position(), sa = volumes[i]->size * 0.5f;
      for (std::size_t j = i + 1; j < volumes.size(); ++j) {
        const eng::Vec3 b = volumes[j]->transform().position(), sb = volumes[j]->size * 0.5f;
        ASSERT_FALSE(std::abs(a.x - b.x) < sa.x + sb.x - 1e-3f && std::abs(a.z - b.z) < sa.z + sb.z - 1e-3f)
            << "overlapping volumes at (" << a.x << ", " << a.z << ") and (" << b.x << ", " << b.z << ")";
      }
    }
    std::printf("[ figures  ] %s: %zu surface volumes\n", s.scene, volumes.size());
  }
}

// Counts the surface volumes its object hears of once it listens.
class SurfaceEars : public eng::Component {
  FH_COMPONENT(SurfaceEars, eng::Component)
 public:
  int heard = 0;
  bool listening = false;
  void OnTriggerEnter(eng::Collider& other) override {
    if (listening && game::wheelTriggerHandler::ColorsFor(other.gameObject()->tag())) ++heard;
  }
  static void Bind(eng::TypeBuilder<SurfaceEars>&) {}
};

// The reference driver takes the tractor down a level's path; every frame
// notes the surface under the rear-left wheel and the colour of its dust.
class SurfaceDrive : public ContentTest {
 public:
  struct Sample {
    std::string under;  // the surface the wheel's centre is over
    eng::Color dust;
    bool splash = false;
    std::size_t spray = 0;  // splash particles in the air
    int wheelsDown = 0;
    bool moving = false;
  };

 protected:
  std::vector<Sample> Drive(int levelIndex, float seconds) {
    engine.prefs().SetInt("Mode3UnlockLevels", levelIndex);
    engine.prefs().SetInt("Tutorial", 1);  // played before: no first-play tutorial
    game::wheelTriggerHandler::index_ = false;
    game::wheelTriggerHandler::_Temp = 0;
    Load(kFarmingForest, 0);
    auto* lm = game::LevelManager::Instance.get();
    for (int i = 0; i < 120 && !lm->isTimerRunning; ++i) Frames(1);
    // The tractor waits at its start until the objective is closed.
    game::GameManager::Instance->ObjectiveClose();
    eng::GameObject* tractor = game::GameManager::Instance->Tracketer.get();
    auto* car = tractor->GetComponent<svc::CarController>();
    ears = tractor->AddComponent<SurfaceEars>();
    auto* driver = tractor->AddComponent<svc::PathDriver>();
    driver->settings.cruiseKmh = 30.f;
    std::vector<svc::PathPoint> path;
    for (const eng::Vec3& p : Path(levelIndex)) path.push_back({p, 0.f});
    driver->SetPath(path);
    eng::GameObject* wheel = car->wheels[2].wheel.get();
    auto* handler = wheel->GetComponent<game::wheelTriggerHandler>();
    const float sensor = wheel->GetComponent<eng::SphereCollider>()->radius;
    // The volumes as laid, to tell which one the wheel is over.
    std::vector<eng::BoxCollider*> volumes;
    for (const char* tag : kSurfaceTags) {
      for (eng::GameObject* go : engine.FindGameObjectsWithTag(tag)) volumes.push_back(go->GetComponent<eng::BoxCollider>());
    }
    std::vector<Sample> out;
    for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
      Frames(1);
      // Settled after the drop onto its spot (which may tip the body into a volume).
      ears->listening = i >= 60;
      Sample s;
      // The surface when the wheel's sensor meets one volume only; at a
      // border it meets two, and either may colour the dust.
      const eng::Vec3 p = wheel->transform().position();
      int meets = 0;
      for (eng::BoxCollider* v : volumes) {
        const eng::Vec3 c = v->transform().position(), h = v->size * 0.5f;
        const float dx = std::max(std::abs(p.x - c.x) - h.x, 0.f), dz = std::max(std::abs(p.z - c.z) - h.z, 0.f);
        if (dx * dx + dz * dz < sensor * sensor) {
          ++meets;
          s.under = v->gameObject()->tag();
        }
      }
      if (meets != 1) s.under.clear();
      s.dust = handler->dust->startColor;
      s.splash = handler->water && handler->water->gameObject()->activeSelf();
      s.spray = handler->water ? handler->water->particles().size() : 0;
      s.wheelsDown = car->State() ? car->State()->wheelsOnGround : 0;
      s.moving = car->speed > 2.f;
      out.push_back(s);
    }
    return out;
  }
  SurfaceEars* ears = nullptr;  // on the tractor's body
  static std::vector<eng::Vec3> Path(int level) {
    if (level == 0) return {{0, 0, -100}, {0, 0, -40}};
    return {{0, 0, -40}, {0, 0, -6}, {1.5f, 0, -1.5f}, {6, 0, 0}, {45, 0, 0}};
  }
  static eng::Color DustOf(const char* tag) { return game::wheelTriggerHandler::ColorsFor(tag)->dust; }
};

// A tenth of a second on a surface is enough for its colour to show.
void ExpectDustFollows(const std::vector<SurfaceDrive::Sample>& samples, const std::set<std::string>& wanted) {
  std::set<std::string> seen;
  std::size_t run = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& s = samples[i];
    if (s.moving && i >= 60) {  // after the drop onto its start spot
      EXPECT_EQ(s.wheelsDown, 4) << "volumes stay out of the wheels' rays (frame " << i << ")";
    }
    run = (i > 0 && samples[i - 1].under == s.under) ? run + 1 : 0;  // frames on one surface alone
    if (run < 6 || s.under.empty()) continue;
    EXPECT_EQ(s.splash, s.under == "Water") << "frame " << i;
    seen.insert(s.under);
    // In water the dust keeps what the last enter or leave gave it: road
    // grey on the way in, the rim's colour once the wheel has left the rim.
    if (s.under == "Water") continue;
    const auto* c = game::wheelTriggerHandler::ColorsFor(s.under);
    ASSERT_TRUE(c) << s.under;
    EXPECT_EQ(s.dust, c->dust) << "on " << s.under << " (frame " << i << ")";
  }
  for (const std::string& w : wanted) EXPECT_TRUE(seen.count(w)) << w << " never driven over";
}

TEST_F(SurfaceDrive, DustTakesTheColourOfTheRoadAndTheMud) {
  const auto samples = Drive(0, 9.f);
  ExpectDustFollows(samples, {"_Road", "_Mud"});
  EXPECT_EQ(ears->heard, 0) << "only the wheels hear of the surfaces, not the vehicle";
}

TEST_F(SurfaceDrive, ThePuddleSplashesAndLogsEveryStep) {
  const auto samples = Drive(1, 14.f);
  ExpectDustFollows(samples, {"_Road", "Water"});
  int inWater = 0;
  std::size_t spray = 0;
  for (const auto& s : samples) {
    inWater += s.under == "Water";
    spray = std::max(spray, s.spray);
  }
  EXPECT_GT(inWater, 0);
  EXPECT_GT(spray, 10u) << "the splash throws water up";
  int lines = 0;
  for (const eng::LogLine& l : eng::log::Lines()) lines += l.text == "Water";
  EXPECT_GT(lines, inWater) << "a line for each wheel's every step in the water";
}

}  // namespace
}  // namespace content::testing
