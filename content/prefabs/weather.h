#pragma once
// The weathers' looks as scene data: per weather a sky, and ground, road, tree
// and rock materials, the open world's shared tree and bush materials with a
// texture per weather, and the snowfall. The farm builder lists the meshes
// that change with the weather; the weather component swaps them.
//
// Open-world content: draw trees' crowns with OpenWorldFoliage().tree and
// bushes with OpenWorldFoliage().bushes (white vertex tints, or light ones for
// shading) and the weather of the scene colours them.
#include <array>
#include <string>
#include <vector>

#include "content/prefabs/world.h"
#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace game {
class WeatherChange;
}

namespace content {

// Index by weather: 0 forest, 1 snow, 2 desert.
template <class T>
using PerWeather = std::array<T, 3>;

struct WeatherMaterials {
  PerWeather<eng::MaterialPtr> ground, road, tree, rock;
};
// Shared for the run: the ground's texture tiles over `groundSize` metres,
// the road's `roadTiles` times a road piece; `cacti` picks the tree materials
// of a scene with cacti for trees.
const WeatherMaterials& WeatherMaterialsFor(float groundSize, bool cacti, eng::Vec2 roadTiles = eng::Vec2(2.f, 20.f));
// Meshes that the weather's materials colour: a rock built light (the rock
// material sets the stone), a tree's trunk and its white crown (the tree
// material or the open world's foliage sets the leaves).
eng::MeshPtr WeatherRockMesh(uint32_t variant);
eng::MeshPtr TreeTrunkMesh(uint32_t variant, float height);
eng::MeshPtr TreeCrownMesh(uint32_t variant, float height);
eng::MeshPtr WhiteBushMesh(uint32_t variant);
// The sky of a weather: its colour overhead, its horizon and fog density.
eng::MaterialPtr SkyFor(Weather weather);
int WeatherIndex(Weather weather);

struct OpenWorldFoliageMaterials {
  eng::MaterialPtr tree;    // the crowns of the open world's trees
  eng::MaterialPtr bushes;  // its bushes
  PerWeather<std::string> treeTextures, bushTextures;
};
const OpenWorldFoliageMaterials& OpenWorldFoliage();

// The meshes of a farm that the weather recolours.
struct WeatherRenderers {
  std::vector<eng::MeshRenderer*> ground, road, tree, rock;
};

// The scene's weather component over `renderers`, with every weather's
// materials and skies, the open-world foliage and a snowfall that follows the
// main camera (off until the snow weather is applied).
game::WeatherChange* BuildWeather(eng::Engine& engine, const WeatherRenderers& renderers, float groundSize, bool cacti);

// Keeps its object above and ahead of the main camera (position only), so a
// particle volume stays where the player looks.
class FollowMainCamera : public eng::Component {
  FH_COMPONENT(FollowMainCamera, eng::Component)
 public:
  eng::Vec3 offset{0.f, 6.f, 0.f};  // metres up
  float ahead = 20.f;               // metres along the camera's level forward
  void LateUpdate() override;
};

}  // namespace content
