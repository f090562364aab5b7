#pragma once
// Meshes and materials shared by the scene builders, built once per run.
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/meshgen.h"
#include "engine/render/model/render_model.h"
#include "engine/render/palette.h"

namespace content {

// The mesh called `key`, made by `make` the first time it is asked for.
eng::MeshPtr SharedMesh(const std::string& key, const std::function<eng::MeshData()>& make);
// The material called `name`, created with `color` (and `texture`) the first time.
eng::MaterialPtr SharedMaterial(const std::string& name, eng::Color color, const std::string& texture = {});
eng::Color ToColor(glm::vec3 rgb, float alpha = 1.f);

// A child object that draws `mesh` with `material`.
eng::MeshRenderer* AddMesh(eng::GameObject* parent, const std::string& name, const eng::MeshPtr& mesh,
                           const eng::MaterialPtr& material, eng::Vec3 localPosition = eng::Vec3(0.f),
                           eng::Vec3 localEuler = eng::Vec3(0.f), eng::Vec3 localScale = eng::Vec3(1.f));

// Placement helpers.
void Place(eng::GameObject* object, eng::Vec3 position, float yawDegrees = 0.f);

}  // namespace content
