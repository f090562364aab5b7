/*
 * Builds a small driving scene from code alone: sky, flat ground, one ramp, five crates, then the
 * vehicles and a camera. Visible meshes and colliders are made separately, so their sizes have to
 * be kept equal by hand. The tractor comes before the trolley and the camera because both need it.
 */
#include "content/test_ground.h"

#include "content/prefabs/assets.h"
#include "content/prefabs/vehicles.h"
#include "engine/physics/components/colliders.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/follow_camera.h"

namespace content {
namespace pal = eng::palette;

void BuildTestGround(eng::Engine& engine) {
  eng::RenderSettings::SetSkybox(eng::MakeMaterial("Sky", ToColor(pal::kSky)));
  eng::RenderSettings::UpdateEnvironment();
  eng::GameObject* ground = engine.CreateObject("Ground");
  ground->SetTag("Ground");
  AddMesh(ground, "Surface", SharedMesh("testground", [] { return eng::meshgen::Plane(400.f, 400.f, 8); }),
          SharedMaterial("TestGround", ToColor(pal::kGrass), "grass"));
  // The box is 1 m thick and centred at -0.5, so it spans y from -1 to 0 and its top lies level
  // with the visible plane.
  auto* box = ground->AddComponent<eng::BoxCollider>();
  box->size = eng::Vec3(400.f, 1.f, 400.f);
  box->center = eng::Vec3(0.f, -0.5f, 0.f);

  // A gentle slope: 40 m long rising 2 m (about 3 degrees), 60 m ahead.
  eng::GameObject* slope = engine.CreateObject("Slope");
  Place(slope, eng::Vec3(0.f, 0.f, 60.f));
  AddMesh(slope, "Model", SharedMesh("testramp", [] { return eng::meshgen::Ramp(12.f, 2.f, 40.f); }),
          SharedMaterial("Ramp", ToColor(pal::kDirtRoad), "dirt"));
  auto* ramp = slope->AddComponent<eng::MeshCollider>();
  // The collider is filled from a second ramp made with the same three numbers as the visible one;
  // change both together.
  const eng::MeshData ramps = eng::meshgen::Ramp(12.f, 2.f, 40.f);
  for (const auto& v : ramps.vertices) ramp->vertices.push_back(v.position);
  ramp->indices = ramps.indices;

  const eng::MaterialPtr crate = SharedMaterial("Crate", ToColor(pal::kWood), "wood");
  const eng::MeshPtr cube = SharedMesh("box", [] { return eng::meshgen::Box(glm::vec3(1.f)); });
  // Well clear of the start, so tests can drive and turn freely.
  const eng::Vec3 props[] = {{-45, 0, 10}, {45, 0, 30}, {-40, 0, -40}, {50, 0, -50}, {0, 0, -90}};
  for (std::size_t i = 0; i < std::size(props); ++i) {
    eng::GameObject* p = engine.CreateObject(eng::Cat("Crate", i));
    // Raised by 1, half the crate's 2 m height, so the collider rests on the ground. The last
    // argument gives 0, 20, 40, 60 and 80 for the five crates.
    Place(p, props[i] + eng::Vec3(0.f, 1.f, 0.f), 20.f * static_cast<float>(i));
    AddMesh(p, "Model", cube, crate, {}, {}, eng::Vec3(2.f));
    auto* c = p->AddComponent<eng::BoxCollider>();
    c->size = eng::Vec3(2.f);
  }

  VehicleParts tractor = BuildTractor(engine, "Tractor", eng::Vec3(0.f, 0.6f, 0.f), 0.f);
  BuildTrolley(engine, "Trolly", &tractor);
  eng::GameObject* cam = engine.CreateObject("Camera");
  cam->AddComponent<eng::Camera>();
  auto* follow = cam->AddComponent<svc::FollowCamera>();
  follow->target = tractor.root;
  follow->autoFocus = true;
}

}  // namespace content
