/*
 * Keeps one mesh per key and one material per name in two process-wide caches, so scene builders
 * that ask for the same one share it. A first request makes and stores the item, a later one gets
 * the stored pointer, and a process reset empties both caches. The other helpers hang drawn
 * children on a parent and place objects.
 */
#include "content/prefabs/assets.h"
#include "engine/core/process_state.h"

#include <map>

namespace content {

namespace {
std::map<std::string, eng::MeshPtr>& meshes() {
  static std::map<std::string, eng::MeshPtr> cache;
  return cache;
}
std::map<std::string, eng::MaterialPtr>& materials() {
  static std::map<std::string, eng::MaterialPtr> cache;
  return cache;
}
}  // namespace

// Game code may change a shared material (the weather recolours leaves and
// ground): a relaunch makes them afresh.
FH_ON_PROCESS_RESET(SharedAssets) {
  meshes().clear();
  materials().clear();
}

// The key must name everything that shapes the mesh: on a hit `make` is not run, so two shapes
// under one key would both draw as the first.
eng::MeshPtr SharedMesh(const std::string& key, const std::function<eng::MeshData()>& make) {
  auto& cache = meshes();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  eng::MeshPtr m = eng::MakeMesh(key, make());
  cache.emplace(key, m);
  return m;
}

// On a hit `color` and `texture` are ignored: a name asked for again in another colour comes back
// in its first one.
eng::MaterialPtr SharedMaterial(const std::string& name, eng::Color color, const std::string& texture) {
  auto& cache = materials();
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  eng::MaterialPtr m = eng::MakeMaterial(name, color, texture);
  cache.emplace(name, m);
  return m;
}

eng::Color ToColor(glm::vec3 rgb, float alpha) { return eng::Color(rgb.r, rgb.g, rgb.b, alpha); }

eng::MeshRenderer* AddMesh(eng::GameObject* parent, const std::string& name, const eng::MeshPtr& mesh,
                           const eng::MaterialPtr& material, eng::Vec3 localPosition, eng::Vec3 localEuler,
                           eng::Vec3 localScale) {
  eng::GameObject* go = parent->engine().CreateObject(name, parent);
  go->transform().SetLocalPositionAndRotation(localPosition, eng::QuatFromEuler(localEuler));
  go->transform().SetLocalScale(localScale);
  auto* r = go->AddComponent<eng::MeshRenderer>();
  r->mesh = mesh;
  r->sharedMaterial = material;
  return r;
}

void Place(eng::GameObject* object, eng::Vec3 position, float yawDegrees) {
  object->transform().SetPositionAndRotation(position, eng::QuatFromEuler(eng::Vec3(0.f, yawDegrees, 0.f)));
}

}  // namespace content
