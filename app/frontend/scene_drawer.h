#pragma once
// The 3D part of a frame: the main camera's view of every active mesh renderer and
// particle system, lit and fogged by the scene's render settings. Meshes are
// uploaded once per Mesh::id (and freed when the mesh is gone); world textures are
// made the first time a material names them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/gl/renderer.h"
#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace app::frontend {

// What the UI layer needs to know about the camera of the frame.
struct CameraView {
  bool present = false;
  eng::Vec3 position{0.f};
  eng::Quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};
};

class SceneDrawer {
 public:
  explicit SceneDrawer(eng::gl::Renderer& renderer);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  // The frame's parameters: the main camera (if any), sky, fog and light. Without a
  // camera the view is identity and only the clear colour shows.
  eng::gl::FrameParams Prepare(eng::Engine& engine, int width, int height, CameraView& camera);
  // Between BeginFrame and EndFrame: queues the world as `camera` (from Prepare) sees
  // it. Renderers whose bounds lie wholly outside the view, or wholly in the fog
  // (unless they glow), are left out: the software renderer's vertex work is what a
  // frame of the farm costs.
  void Draw(eng::Engine& engine, const CameraView& camera);

  // A standard world texture by material name ("grass", "dirt", "wood", "straw",
  // "checker", "shadow", "fade") or a decal ("decal_star", ...); none (logged once)
  // for other names.
  eng::gl::TextureHandle Texture(std::string_view name);
  std::size_t cachedMeshCount() const { return meshes_.size(); }
  // Renderers queued and left out (outside the view) in the last Draw.
  int drawnLastFrame() const { return drawn_; }
  int culledLastFrame() const { return culled_; }
  // Of those, the ones left out because the fog hides them wholly.
  int foggedLastFrame() const { return fogged_; }
  // Fog lengths (distance × density) past which nothing of a lit colour shows.
  static constexpr float kFullyFoggedLengths = 2.6f;
  // A coarser copy of a mesh is drawn where its grid cell spans at most this many
  // pixels at the renderer's nearest point (see app/gl/mesh_lod.h).
  static constexpr float kLodCellPixels = 1.f;
  static constexpr float kLodFirstCell = 0.25f;  // metres in the mesh's own units
  static constexpr int kLodLevels = 3;
  // Simpler meshes (a barn, a fence post) keep their detail: their few faces are
  // cheap, and a window pane a hand's width in front of its wall would snap into it.
  static constexpr std::size_t kLodMinTriangles = 256;
  // Renderers drawn with a coarser copy in the last Draw, and the triangles saved.
  int lodDrawnLastFrame() const { return lodDrawn_; }

 private:
  struct CachedMesh {
    eng::gl::MeshHandle handle;
    std::weak_ptr<const eng::Mesh> mesh;
    eng::Vec3 centre{0.f};  // bounding sphere in the mesh's own space
    float radius = 0.f;
    struct Lod {
      eng::gl::MeshHandle handle;
      float cell = 0.f;  // grid the copy is snapped to, mesh units
    };
    std::vector<Lod> lods;  // coarser copies, finest first
  };
  void Visit(const eng::GameObject& go);
  void DrawRenderer(const eng::MeshRenderer& r);
  // The car-paint shader's inputs from the renderer's material and property block.
  void SetPaint(const eng::MeshRenderer& r, eng::gl::DrawItem& item);
  void DrawParticles(const eng::ParticleSystem& ps);
  const CachedMesh* MeshFor(const eng::MeshPtr& mesh);
  void DropDeadMeshes();

  eng::gl::Renderer& renderer_;
  std::unordered_map<uint64_t, CachedMesh> meshes_;
  std::unordered_map<std::string, eng::gl::TextureHandle> textures_;
  std::vector<eng::gl::Billboard> billboards_;
  glm::vec4 frustum_[6]{};  // planes of the frame's view (inside: dot >= 0)
  bool cull_ = false;
  eng::Vec3 eye_{0.f};
  float fogReach_ = 0.f;  // metres past which the fog hides everything unlit by itself
  int drawn_ = 0, culled_ = 0, fogged_ = 0, lodDrawn_ = 0;
  float pixelsPerUnit_ = 0.f;  // on screen, of a length at unit distance across the view
  int lastSceneLoad_ = -1;
};

}  // namespace app::frontend
