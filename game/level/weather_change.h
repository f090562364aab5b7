#pragma once
// The look of a gameplay scene in one of three weathers: forest (the
// default), snow and desert. Swaps the sky, the materials of the ground,
// roads, trees and rocks and, in the open world, the main texture of the
// shared tree and bush materials. A scene's weather component, reached
// through `instance`; GameManager decides which weather to apply.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace game {

class WeatherChange : public eng::Component {
  FH_COMPONENT(WeatherChange, eng::Component)
 public:
  // Fields in declaration order; all but the last two are set by the scene.
  std::vector<eng::Ref<eng::MeshRenderer>> Groundmaterial;
  std::vector<eng::Ref<eng::MeshRenderer>> RoadMaterial;
  std::vector<eng::Ref<eng::MeshRenderer>> TreeMaterial;
  std::vector<eng::Ref<eng::MeshRenderer>> RoackMaterial;
  eng::MaterialPtr Forest_Mat, Snow_Mat, Desert_Mat;
  eng::MaterialPtr ForestRoad, SnowRoad, DesertRoad;
  eng::MaterialPtr ForestTree, SnowTree, DesertTree;
  eng::MaterialPtr ForestRock, SnowRock, DesertRock;
  // 1 forest, 0 snow, 2 desert; nothing reads it.
  int SkidMarsk_Change = 0;
  // Open-world tree and bush textures by weather: 0 forest, 1 snow, 2 desert.
  std::vector<std::string> Tree_Texture;
  std::vector<std::string> Bushes_Texture;
  // The shared materials of the open world's trees and bushes.
  eng::MaterialPtr Tree_Materail;
  eng::MaterialPtr Bushes_Material;
  // Sky by weather: 0 forest, 1 snow, 2 desert.
  std::vector<eng::MaterialPtr> skyboxes;
  static eng::Ref<WeatherChange> instance;
  // The falling snow: on in the snow weather only (absent: no snowfall).
  eng::Ref<eng::GameObject> SnowParticles;

  void Awake() override;

  void Forest_Weather();
  void Snow_Weather();
  void Desert_Weather();
  void SwitchSkybox(int currentSkyboxIndex);

  static void Bind(eng::TypeBuilder<WeatherChange>& t);

 private:
  struct Look {
    int index;  // into skyboxes and the texture arrays
    int skidMarks;
    const eng::MaterialPtr* ground;
    const eng::MaterialPtr* road;
    const eng::MaterialPtr* tree;
    const eng::MaterialPtr* rock;
    const char* name;
  };
  void Apply(const Look& look);
};

}  // namespace game
