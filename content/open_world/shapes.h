#pragma once
// Low-poly meshes of the open world's figures, animals, buildings and loose
// props, built from primitives and cached by name for the whole run. Colours
// sit in the vertex tints: draw them with the white "Prop" material.
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh_data.h"
#include "engine/render/model/render_model.h"

namespace content::shapes {

// A person's look: shirt, trousers, skin and hat (no hat when hatBrim is 0).
struct FigureLook {
  std::string key;  // cache name
  glm::vec3 shirt{0.78f, 0.16f, 0.16f};
  glm::vec3 trousers{0.08f, 0.4f, 0.75f};
  glm::vec3 skin{1.f, 0.8f, 0.6f};
  glm::vec3 hat{0.91f, 0.77f, 0.41f};
  glm::vec3 hair{0.36f, 0.25f, 0.2f};
  float hatBrim = 0.32f;
};
FigureLook FarmerLook();

// A person standing on y = 0, facing +Z, 1.8 m tall, in parts that swing:
// the torso with head and hat, one leg (hangs from its hip at y = 0), one
// arm (hangs from its shoulder at y = 0).
eng::MeshPtr FigureTorso(const FigureLook& look);
eng::MeshPtr FigureLeg(const FigureLook& look);
eng::MeshPtr FigureArm(const FigureLook& look);
// Seated in a cab: torso, head, hat and arms forward to the wheel.
eng::MeshPtr SeatedDriver(const FigureLook& look);

eng::MeshPtr Balloon(glm::vec3 color);      // the balloon on y = 0..3 with its string from y = 0
eng::MeshPtr AlertMark();                   // a yellow "!" over a head
eng::MeshPtr DizzyStars();                  // a ring of stars over a fallen figure

enum class Animal { Cow, Sheep, Pig, Chicken, Dog };
eng::MeshPtr AnimalMesh(Animal kind);

eng::MeshPtr Farmhouse();
eng::MeshPtr Silo();
eng::MeshPtr WindmillTower();
eng::MeshPtr WindmillSails();
eng::MeshPtr Sign(glm::vec3 board);          // a post with a board, 2.4 m tall
eng::MeshPtr Trough();
eng::MeshPtr FeedBucket();
eng::MeshPtr FuelPump();
eng::MeshPtr TrafficCar(glm::vec3 body);
eng::MeshPtr GateBoom();                     // the barrier arm, 6 m along +X from its hinge
eng::MeshPtr FlatArrow();                    // a flat arrow pointing along +Z, 2.6 m long

enum class Loose { Crate, Barrel, Cone, MilkCan, SmallBale };
eng::MeshPtr LooseProp(Loose kind);
// Half extents of a loose prop's box (for its collider), centre at half height.
glm::vec3 LooseHalfExtents(Loose kind);

// The white material that shows the vertex tints.
eng::MaterialPtr PropMaterial();

}  // namespace content::shapes
