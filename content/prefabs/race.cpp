/*
 * Builds the pieces of a race under a given parent: an opponent, stop zones and a finish line. The
 * opponent starts as a complete player tractor, which is then retagged, repainted and given new
 * colliders, a driver and a stop controller. Stop zones and the finish line are trigger boxes
 * standing on their spot; the line adds its looks, plus confetti and a camera that wait switched
 * off. Meshes and materials come from the shared caches.
 */
#include "content/prefabs/race.h"

#include <glm/gtc/matrix_transform.hpp>

#include "content/prefabs/assets.h"
#include "engine/physics/components/colliders.h"
#include "game/level/opponents.h"
#include "services/ai/ai_damage.h"

namespace content {
namespace pal = eng::palette;

namespace {

eng::MeshPtr BoxMesh() {
  return SharedMesh("box", [] { return eng::meshgen::Box(glm::vec3(1.f)); });
}

// Squares of `cells` x `rows`, alternating black and white, in one mesh of
// unit size (scaled by its renderer).
eng::MeshPtr Chequer(int cells, int rows) {
  // The key carries both counts, as 12 x 2 and 14 x 2 are different meshes; w and h size the
  // squares so they fill one unit.
  return SharedMesh(eng::Cat("chequer_", cells, "x", rows), [cells, rows] {
    const eng::MeshData cube = eng::meshgen::Box(glm::vec3(1.f));
    std::vector<eng::meshgen::MeshPart> parts;
    const float w = 1.f / static_cast<float>(cells), h = 1.f / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cells; ++c) {
        eng::meshgen::MeshPart p;
        p.mesh = &cube;
        // The centre of each square: with 12 cells w is about 0.083, so c = 0 sits at -0.458 and c
        // = 11 at 0.458.
        const glm::vec3 at(-0.5f + (static_cast<float>(c) + 0.5f) * w, 0.f, -0.5f + (static_cast<float>(r) + 0.5f) * h);
        p.transform = glm::scale(glm::translate(glm::mat4(1.f), at), glm::vec3(w, 1.f, h));
        p.tint = (r + c) % 2 == 0 ? glm::vec3(0.96f) : glm::vec3(0.08f);
        parts.push_back(p);
      }
    }
    return eng::meshgen::Merge(parts);
  });
}

}  // namespace

OpponentParts BuildOpponent(eng::Engine& engine, eng::GameObject* parent, const std::string& name,
                            const OpponentLayout& layout) {
  OpponentParts o;
  VehicleParts parts = BuildTractor(engine, name, layout.start.position, layout.start.yaw, parent);
  o.root = parts.root;
  o.controller = parts.controller;
  // Replaces the "Player" tag that BuildTractor sets, so a lookup by tag does not take the
  // opponent for the player.
  o.root->SetTag("AICar");
  // Never the player's inputs: only its driver moves it.
  o.controller->canControl = false;
  const eng::MaterialPtr red = SharedMaterial("OpponentBody", ToColor(pal::kBarnRed));
  // Swaps the material each renderer points to; recolouring the shared "TractorBody" would repaint
  // the other tractors too.
  for (eng::MeshRenderer* r : parts.bodyMeshes) r->sharedMaterial = red;

  // While it races it is two round shells (so it glances off what it brushes);
  // the full box comes on when it stops.
  if (auto* box = o.root->GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  // The balls span z 0.1 to 1.7 and -1.6 to 0, close to the box's -1.7 to 1.8.
  for (float z : {0.9f, -0.8f}) {
    auto* shell = o.root->AddComponent<eng::SphereCollider>();
    shell->radius = 0.8f;
    shell->center = eng::Vec3(0.f, 1.1f, z);
  }

  // The stop sensor: a trigger ball ahead of its nose, on the body itself so
  // the stop controller beside it hears what the ball meets.
  auto* sensor = o.root->AddComponent<eng::SphereCollider>();
  sensor->isTrigger = true;
  sensor->radius = 0.9f;
  // Reaches from z 1.9 to 3.7, so it begins just ahead of the front shell, which ends at 1.7.
  sensor->center = eng::Vec3(0.f, 1.1f, 2.8f);
  o.sensor = sensor;

  // Each driver type is paired with its own stop controller; the settings they share are made
  // below through the base pointer.
  if (layout.drift) {
    o.driver = o.root->AddComponent<svc::DriftAiDriver>();
    o.root->AddComponent<game::AiController>()->AICar = o.root;
  } else {
    o.driver = o.root->AddComponent<svc::RaceAiDriver>();
    o.root->AddComponent<game::RacMode_AiController>()->AICar = o.root;
  }
  o.driver->car = o.controller;
  o.driver->speedKmh = layout.speedKmh;
  // From where it stands, so its progress counts from the start.
  o.driver->waypoints.push_back(layout.start.position);
  o.driver->waypoints.insert(o.driver->waypoints.end(), layout.path.begin(), layout.path.end());
  o.root->AddComponent<svc::AiDamage>();
  return o;
}

eng::GameObject* BuildStopZone(eng::Engine& engine, eng::GameObject* parent, const ZoneLayout& zone) {
  eng::GameObject* go = engine.CreateObject("StopZone", parent);
  Place(go, zone.spot.position, zone.spot.yaw);
  go->SetTag("StopAi");
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = zone.size;
  // Raised by half its height so the box stands on the spot: a zone 4 m tall spans y 0 to 4.
  box->center = eng::Vec3(0.f, zone.size.y * 0.5f, 0.f);
  return go;
}

FinishLineParts BuildFinishLine(eng::Engine& engine, eng::GameObject* parent, const ZoneLayout& line) {
  FinishLineParts f;
  f.root = engine.CreateObject("FinishLine", parent);
  Place(f.root, line.spot.position, line.spot.yaw);
  const float width = line.size.x;
  auto* trigger = f.root->AddComponent<eng::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = line.size;
  trigger->center = eng::Vec3(0.f, line.size.y * 0.5f, 0.f);

  const eng::MaterialPtr chequer = SharedMaterial("Chequer", eng::Color(1.f, 1.f, 1.f, 1.f));
  AddMesh(f.root, "Strip", Chequer(12, 2), chequer, {0.f, 0.03f, 0.f}, {}, {width, 0.02f, 1.2f});
  const eng::MaterialPtr post = SharedMaterial("FinishPost", ToColor(pal::kTrim));
  for (float side : {-1.f, 1.f}) {
    // For a 10 m line the posts stand at x -5.4 and 5.4, just outside the trigger, and reach from
    // y 0 to 4.4.
    AddMesh(f.root, side < 0.f ? "PostLeft" : "PostRight", BoxMesh(), post, {side * (width * 0.5f + 0.4f), 2.2f, 0.f}, {},
            {0.25f, 4.4f, 0.25f});
  }
  // Turned 90 degrees about X so the flat chequer stands upright, its 0.7 m depth becoming the
  // banner's height.
  AddMesh(f.root, "Banner", Chequer(14, 2), chequer, {0.f, 4.1f, 0.f}, {90.f, 0.f, 0.f}, {width + 1.2f, 0.1f, 0.7f});

  // Confetti over the line, and a camera beside it looking along it.
  f.particles = engine.CreateObject("FinishParticles", f.root);
  const eng::Color colors[3] = {eng::Color::Hex("#FFD54F"), eng::Color::Hex("#29B6F6"), eng::Color::Hex("#E53935")};
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* burst = engine.CreateObject(eng::Cat("Confetti", i), f.particles);
    burst->transform().SetLocalPosition(eng::Vec3((static_cast<float>(i) - 1.f) * width * 0.35f, 4.f, 0.f));
    auto* ps = burst->AddComponent<eng::ParticleSystem>();
    ps->emissionRate = 50.f;
    ps->startSpeed = 4.f;
    ps->spread = 2.5f;
    ps->gravity = -4.f;
    ps->startSize = 0.3f;
    ps->endSize = 0.2f;
    ps->startColor = colors[i];
    ps->endColor = eng::Color(colors[i].r, colors[i].g, colors[i].b, 0.f);
  }
  f.particles->SetActive(false);
  f.endCutscene = engine.CreateObject("FinishCamera", f.root);
  // Position plus view direction gives (0, 1, 0), so the camera aims 1 m above the middle of the
  // line whatever the width.
  f.endCutscene->transform().SetLocalPositionAndRotation(eng::Vec3(width * 0.5f + 6.f, 3.5f, 9.f),
                                                         eng::LookRotation(eng::Vec3(-width * 0.5f - 6.f, -2.5f, -9.f)));
  f.endCutscene->AddComponent<eng::Camera>()->depth = 4;
  f.endCutscene->SetActive(false);
  f.root->AddComponent<game::TrigerHandler>()->Particles = f.particles;
  f.root->GetComponent<game::TrigerHandler>()->EndCutscene = f.endCutscene;
  return f;
}

}  // namespace content
