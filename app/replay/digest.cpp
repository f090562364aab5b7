/*
 * Writes the game's state as text, one fact a line, and hashes that text. ComputeDigest gathers
 * the facts in a fixed order from the engine and the game's singletons, and the helpers above it
 * round numbers and poses so that tiny differences drop out. The recorder stores such hashes and
 * the player compares its own with them, so a changed word, unit or order here makes earlier
 * recordings differ.
 */
#include "app/replay/digest.h"

#include <charconv>
#include <cmath>

#include "app/replay/replay_format.h"
#include "engine/core/engine.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "services/ads/mediation_sdk.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/trailer.h"

namespace app::replay {
namespace {

template <class T>
std::string Num(T v) {
  // to_chars gives the shortest digits that read back as the same value, whatever the locale. It
  // writes no terminating zero, hence the string built from the end pointer.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A length in whole millimetres; a quaternion component in 1/10000.
long long Milli(float v) { return std::isfinite(v) ? std::llround(static_cast<double>(v) * 1000.0) : 0; }
// NaN and infinity count as 0, since llround has no defined result for them. A component of
// 0.70710678 becomes 7071.
long long TenThousandth(float v) { return std::isfinite(v) ? std::llround(static_cast<double>(v) * 10000.0) : 0; }

std::string PathOf(const eng::GameObject& go) {
  std::string path = go.name();
  for (const eng::GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

std::string Pose(const eng::GameObject& go) {
  const eng::Vec3 p = go.transform().position();
  eng::Quat q = go.transform().rotation();
  // q and -q are one rotation: keep the form with w >= 0.
  if (q.w < 0) q = -q;
  return eng::Cat(PathOf(go), go.activeInHierarchy() ? "" : " (inactive)", " at ", Milli(p.x), " ", Milli(p.y), " ",
                  Milli(p.z), " mm, turned ", TenThousandth(q.w), " ", TenThousandth(q.x), " ", TenThousandth(q.y), " ",
                  TenThousandth(q.z));
}

// The type is part of the text, so an int 1 and a float 1 give different digests.
std::string PrefText(const eng::PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return eng::Cat(*i, " (int)");
  if (auto* f = std::get_if<float>(&v)) return Num(*f) + " (float)";
  return eng::Cat("\"", std::get<std::string>(v), "\" (string)");
}

}  // namespace

Digest ComputeDigest(eng::Engine& engine) {
  std::string t;
  const eng::SceneInfo& scene = engine.scenes().active();
  t += eng::Cat("scene ", scene.name.empty() ? "(none)" : scene.name, " (build number ", scene.buildIndex, ")\n");
  t += "time scale " + Num(engine.clock().timeScale) + "\n";
  t += eng::Cat("coins ", engine.prefs().GetInt("coin", 0), "\n");
  if (game::LevelManager* lm = game::LevelManager::Instance.get()) {
    t += eng::Cat("level ", lm->CurrentLevel, ", ", std::llround(static_cast<double>(lm->remainingTime) * 100.0),
                  " hundredths of a second left, timer ", lm->isTimerRunning ? "running" : "stopped", "\n");
  } else {
    t += "level none\n";
  }
  if (game::GameManager* gm = game::GameManager::Instance.get()) {
    t += eng::Cat("result ", gm->Win ? "won" : "not won", ", ", gm->Fail ? "failed" : "not failed", "\n");
  }
  for (svc::CarController* car : engine.FindObjectsOfType<svc::CarController>(true)) {
    t += "vehicle " + Pose(*car->gameObject()) + eng::Cat(", ", Milli(car->speed), " m/h\n");
  }
  for (svc::Trailer* trailer : engine.FindObjectsOfType<svc::Trailer>(true)) {
    t += "trailer " + Pose(*trailer->gameObject()) + (trailer->attached() ? ", hitched\n" : ", loose\n");
  }
  // Without the module there is no advert line at all, which is a different digest from `advert
  // none`.
  if (auto* sdk = engine.GetModule<svc::ads::MediationSdk>()) {
    const auto* f = sdk->fullscreen();
    t += eng::Cat("advert ", f ? f->unit : std::string("none"), "\n");
  }
  t += eng::Cat("analytics events ", svc::Analytics::Events().size(), "\n");
  t += eng::Cat("saved preferences ", engine.prefs().size(), "\n");
  for (const auto& [key, value] : engine.prefs().values()) t += "  " + key + " = " + PrefText(value) + "\n";
  Digest d;
  // Has to come before the move, which leaves `t` with unspecified content.
  d.hash = Fnv1a(t);
  d.text = std::move(t);
  return d;
}

}  // namespace app::replay
