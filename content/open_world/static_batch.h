#pragma once
// Static props merged into one mesh per material and per square of the map, so
// the whole farm draws as a few dozen renderers and the view culls whole
// squares. The merged meshes are built once per run and shared by every load
// of the scene (the layout is the same each time).
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace content {

class StaticBatch {
 public:
  explicit StaticBatch(std::string name, float cellSize = 80.f) : name_(std::move(name)), cell_(cellSize) {}

  // `mesh` must stay alive until Build (shared meshes do).
  void Add(const eng::MeshPtr& mesh, const glm::mat4& transform, const eng::MaterialPtr& material,
           glm::vec3 tint = glm::vec3(1.f));
  // One renderer per material and square under `parent`; returns how many.
  int Build(eng::GameObject* parent);

 private:
  struct Item {
    eng::MeshPtr mesh;
    glm::mat4 transform;
    glm::vec3 tint;
  };
  std::string name_;
  float cell_;
  std::map<std::tuple<std::string, int, int>, std::pair<eng::MaterialPtr, std::vector<Item>>> cells_;
};

// Position, yaw (degrees) and scale as a matrix.
glm::mat4 Pose(eng::Vec3 position, float yawDegrees = 0.f, eng::Vec3 scale = eng::Vec3(1.f));

}  // namespace content
