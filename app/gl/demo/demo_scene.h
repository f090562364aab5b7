#pragma once
// A small farm scene and HUD mock built from the procedural meshes: the renderer's
// showcase, its look check, and the load for its frame-time measurements.
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/gl/renderer.h"

namespace eng::gl::demo {

class FarmDemo {
 public:
  bool Build(Renderer& renderer);
  FrameParams Params(int width, int height) const;
  // Replaces the follow-camera view (close-ups while tuning the look).
  void SetCamera(const glm::vec3& position, const glm::vec3& target);
  void DrawWorld(Renderer& renderer, float time);
  void DrawHud(Renderer& renderer, int width, int height, float time);
  // The "Level Complete" card over the dimmed world.
  void DrawWinPanel(Renderer& renderer, int width, int height);
  // `count` small painted boxes on a grid in front of the camera (load test).
  void DrawManyObjects(Renderer& renderer, int count);

 private:
  struct Placed {
    MeshHandle mesh;
    glm::mat4 model;
    glm::vec4 color{1.0f};
    float emissive = 0.0f;
    TextureHandle texture;
    glm::vec2 uvScale{1.0f};
  };
  void Add(MeshHandle mesh, const glm::mat4& model, const glm::vec4& color = glm::vec4(1.0f),
           TextureHandle texture = {}, glm::vec2 uvScale = glm::vec2(1.0f), float emissive = 0.0f);
  void AddShadow(const glm::vec3& at, float sizeX, float sizeZ, float strength);
  void BuildTractor(Renderer& renderer, const glm::mat4& where, float trolleyYaw);

  StandardTextures textures_;
  std::vector<Placed> statics_;
  MeshHandle cube_, coin_, ring_, glow_, blueRing_, quad_;
  glm::vec3 goal_{0.0f};
  std::vector<glm::vec3> coins_;
  glm::vec3 cameraTarget_{0.0f};
  glm::vec3 cameraPosition_{0.0f};
  std::vector<glm::vec3> dust_;
};

}  // namespace eng::gl::demo
