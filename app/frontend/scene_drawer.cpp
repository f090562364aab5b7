#include "app/frontend/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include "app/frontend/camera_math.h"
#include "app/gl/mesh_lod.h"
#include "app/gl/procedural_textures.h"
#include "app/gl/weather_textures.h"
#include "engine/core/log.h"
#include "engine/render/palette.h"

namespace app::frontend {
namespace {

glm::vec3 Rgb(const eng::Color& c) { return glm::vec3(c.r, c.g, c.b); }
glm::vec4 Rgba(const eng::Color& c) { return glm::vec4(c.r, c.g, c.b, c.a); }

}  // namespace

SceneDrawer::SceneDrawer(eng::gl::Renderer& renderer) : renderer_(renderer) {}

SceneDrawer::~SceneDrawer() {
  // The renderer frees whatever is left when it goes; this only returns what it can.
  if (!renderer_.Initialized()) return;
  for (auto& [id, m] : meshes_) {
    renderer_.Destroy(m.handle);
    for (const CachedMesh::Lod& lod : m.lods) renderer_.Destroy(lod.handle);
  }
  for (auto& [name, t] : textures_) renderer_.Destroy(t);
}

eng::gl::FrameParams SceneDrawer::Prepare(eng::Engine& engine, int width, int height, CameraView& camera) {
  eng::gl::FrameParams p;
  const eng::MaterialPtr sky = eng::RenderSettings::skybox();
  p.skyColor = sky ? Rgb(sky->color) : eng::palette::kSky;
  p.horizonColor = sky ? Rgb(eng::RenderSettings::horizonColor()) : p.skyColor;
  p.fogColor = Rgb(eng::RenderSettings::fogColor());
  p.fogDensity = std::max(0.f, eng::RenderSettings::fogDensity());
  const glm::vec3 ambient = Rgb(eng::RenderSettings::ambientColor());
  p.ambientSky = ambient;
  // The ground bounces a warmer, dimmer share of the sky's light.
  p.ambientGround = ambient * glm::vec3(0.75f, 0.67f, 0.55f);
  // Warm sun from high on the left of a camera looking along +Z (this world's +X is
  // right), a little behind it, so the faces the follow camera sees are lit.
  p.lightDirection = glm::normalize(glm::vec3(0.45f, -0.82f, 0.36f));
  p.mirrorX = true;

  camera = CameraView{};
  eng::Camera* cam = eng::Camera::Main(engine);
  if (!cam) return p;
  const eng::Transform& t = cam->transform();
  camera.present = true;
  p.drawSky = true;
  camera.position = t.position();
  camera.rotation = t.rotation();
  camera.view = ViewMatrix(camera.position, camera.rotation);
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.f / 9.f;
  camera.projection = ProjectionMatrix(CameraLens{cam->fieldOfView, cam->nearClip, cam->farClip}, aspect);
  pixelsPerUnit_ = camera.projection[1][1] * 0.5f * static_cast<float>(std::max(height, 1));
  p.view = camera.view;
  p.projection = camera.projection;
  return p;
}

void SceneDrawer::Draw(eng::Engine& engine, const CameraView& camera) {
  // Gribb-Hartmann planes of projection x view; mirroring x swaps the side planes
  // only, so the set is the same.
  const glm::mat4 m = glm::transpose(camera.projection * camera.view);
  const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(glm::vec3(planes[i]));
    frustum_[i] = len > 1e-12f ? planes[i] / len : glm::vec4(0.f, 0.f, 0.f, 1.f);
  }
  cull_ = camera.present;
  eye_ = camera.position;
  // exp² fog leaves exp(-(density · d)²) of a lit colour; past 2.6 fog lengths that is
  // 0.1% (under half a step of 255 for any colour), the pixel the fog colour itself.
  const float density = eng::RenderSettings::fogDensity();
  fogReach_ = std::isfinite(density) && density > 0.f ? kFullyFoggedLengths / density : INFINITY;
  drawn_ = culled_ = fogged_ = lodDrawn_ = 0;
  // Scene loads are the moment meshes of the old scene may have gone.
  if (engine.scenes().loadCount() != lastSceneLoad_) {
    lastSceneLoad_ = engine.scenes().loadCount();
    DropDeadMeshes();
  }
  for (const auto& root : engine.roots()) Visit(*root);
}

void SceneDrawer::Visit(const eng::GameObject& go) {
  if (!go.activeSelf()) return;  // nothing below an inactive object is in the scene
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    if (const auto* r = dynamic_cast<const eng::MeshRenderer*>(c.get())) {
      DrawRenderer(*r);
    } else if (const auto* ps = dynamic_cast<const eng::ParticleSystem*>(c.get())) {
      DrawParticles(*ps);
    }
  }
  for (const auto& child : go.children()) Visit(*child);
}

void SceneDrawer::DrawRenderer(const eng::MeshRenderer& r) {
  if (!r.mesh || r.mesh->data.Empty()) return;
  const CachedMesh* mesh = MeshFor(r.mesh);
  if (!mesh || !mesh->handle) return;
  eng::gl::DrawItem item;
  item.model = r.transform().localToWorldMatrix();
  if (cull_) {
    const glm::vec3 centre(item.model * glm::vec4(mesh->centre, 1.f));
    const float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                  glm::length(glm::vec3(item.model[2]))});
    const float radius = mesh->radius * scale;
    for (const glm::vec4& p : frustum_) {
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
        ++culled_;
        return;
      }
    }
    // Wholly in the fog: drawn, every pixel would be the fog colour over what lies
    // behind it, itself fogged ground or the sky's horizon. Glowing parts keep some
    // of their colour through any fog, so they stay.
    if (glm::length(centre - eye_) - radius > fogReach_ && !(r.EffectiveEmissive() > 0.f)) {
      ++culled_;
      ++fogged_;
      return;
    }
  }
  ++drawn_;
  item.mesh = mesh->handle;
  if (cull_ && !mesh->lods.empty()) {
    // The coarsest copy whose cells stay within a pixel where the renderer comes
    // nearest the camera.
    const glm::vec3 centre(item.model * glm::vec4(mesh->centre, 1.f));
    const float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                  glm::length(glm::vec3(item.model[2]))});
    const float nearest = glm::length(centre - eye_) - mesh->radius * scale;
    for (auto it = mesh->lods.rbegin(); it != mesh->lods.rend(); ++it) {
      if (nearest > 0.f && it->cell * scale * pixelsPerUnit_ <= kLodCellPixels * nearest) {
        item.mesh = it->handle;
        ++lodDrawn_;
        break;
      }
    }
  }
  if (r.sharedMaterial && r.sharedMaterial->shader == eng::kCarPaintShader) {
    SetPaint(r, item);
    renderer_.Draw(item);
    return;
  }
  item.color = Rgba(r.EffectiveColor());
  item.emissive = r.EffectiveEmissive();
  const std::string texture = r.EffectiveTexture();
  if (!texture.empty()) item.texture = Texture(texture);
  if (r.sharedMaterial) {
    item.uvOffset = r.sharedMaterial->textureOffset;
    item.uvScale = r.sharedMaterial->textureScale;
  }
  eng::Vec2 offset, scale;
  if (r.propertyBlock().GetTextureOffsetScale("_MainTex", offset, scale)) {
    item.uvOffset = offset;
    item.uvScale = scale;
  }
  renderer_.Draw(item);
}

void SceneDrawer::SetPaint(const eng::MeshRenderer& r, eng::gl::DrawItem& item) {
  // The material is the coat under the paint; the block holds what the paint
  // editor chose. Nothing chosen yet: no paint covers the coat, and no decal.
  const eng::Material& m = *r.sharedMaterial;
  const eng::MaterialPropertyBlock& b = r.propertyBlock();
  item.color = Rgba(m.color);
  item.emissive = m.emissive;
  eng::gl::PaintParams& p = item.paint;
  p.enabled = true;
  const eng::Color paint = b.GetColor("_Color", eng::Color(0.f, 0.f, 0.f, 0.f));
  p.paint = Rgba(paint);
  p.pearl = Rgba(b.GetColor("_PearlescentColor", paint));
  p.decalColor = Rgba(b.GetColor("_DecalColor", eng::Color(1.f, 1.f, 1.f, 1.f)));
  const std::string decal = b.GetTexture("_Decal");
  if (!decal.empty()) p.decal = Texture(decal);
  p.decalSize = b.GetFloat("_DecalUVScale", m.GetFloat("_DecalUVScale", 1.f));
  p.decalOpacity = b.GetFloat("_DecalTransparency", m.GetFloat("_DecalTransparency", 1.f));
  p.gloss = m.GetFloat("_Glossiness", 0.5f);
  p.metallic = m.GetFloat("_Metallic", 0.f);
}

void SceneDrawer::DrawParticles(const eng::ParticleSystem& ps) {
  if (ps.particles().empty()) return;
  billboards_.clear();
  for (const eng::ParticleSystem::Particle& p : ps.particles()) {
    billboards_.push_back(eng::gl::Billboard{p.position, ps.SizeAt(p), Rgba(ps.ColorAt(p))});
  }
  renderer_.DrawBillboards(billboards_, ps.additive);
}

const SceneDrawer::CachedMesh* SceneDrawer::MeshFor(const eng::MeshPtr& mesh) {
  auto it = meshes_.find(mesh->id);
  if (it != meshes_.end()) return &it->second;
  // A mesh that fails to upload is remembered as none, so it is reported once.
  CachedMesh c;
  c.handle = renderer_.Upload(mesh->data);
  c.mesh = mesh;
  if (c.handle) {
    for (eng::gl::MeshLodLevel& level : eng::gl::BuildMeshLods(mesh->data, kLodFirstCell, kLodLevels, kLodMinTriangles)) {
      if (const eng::gl::MeshHandle h = renderer_.Upload(level.data)) c.lods.push_back(CachedMesh::Lod{h, level.cell});
    }
  }
  // Bounds from the vertices: generators do not all fill in boundsMin/Max.
  eng::Vec3 lo(1e30f), hi(-1e30f);
  for (const eng::Vertex& v : mesh->data.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  if (lo.x <= hi.x) {
    c.centre = (lo + hi) * 0.5f;
    c.radius = glm::length(hi - lo) * 0.5f;
  }
  return &meshes_.emplace(mesh->id, std::move(c)).first->second;
}

void SceneDrawer::DropDeadMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.mesh.expired()) {
      renderer_.Destroy(it->second.handle);
      for (const CachedMesh::Lod& lod : it->second.lods) renderer_.Destroy(lod.handle);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

eng::gl::TextureHandle SceneDrawer::Texture(std::string_view name) {
  auto it = textures_.find(std::string(name));
  if (it != textures_.end()) return it->second;
  namespace tg = eng::gl::texgen;
  // The tiled world textures are noise (grass, dirt, planks, straw, snow, foliage):
  // the nearest mipmap level looks the same as a blend of two, at half the reads.
  const eng::gl::TextureOptions tiled{.blendLevels = false}, clamped{false, true};
  if (const eng::gl::Image weather = tg::WeatherTextureByName(name); !weather.rgba.empty()) {
    const eng::gl::TextureHandle w = renderer_.UploadTexture(weather, tiled);
    textures_.emplace(std::string(name), w);
    return w;
  }
  eng::gl::TextureHandle t;
  if (name == "grass") t = renderer_.UploadTexture(tg::GrassNoise(), tiled);
  else if (name == "dirt") t = renderer_.UploadTexture(tg::Dirt(), tiled);
  else if (name == "wood") t = renderer_.UploadTexture(tg::WoodPlanks(), tiled);
  else if (name == "straw") t = renderer_.UploadTexture(tg::Straw(), tiled);
  else if (name == "checker") t = renderer_.UploadTexture(tg::Checker(), tiled);
  else if (name == "shadow") t = renderer_.UploadTexture(tg::SoftShadow(), clamped);
  else if (name == "fade") t = renderer_.UploadTexture(tg::VerticalFade(), clamped);
  else if (const eng::gl::Image decal = tg::DecalByName(name); !decal.rgba.empty()) t = renderer_.UploadTexture(decal, clamped);
  else eng::LogWarning(eng::Cat("frontend: no texture called '", name, "'; drawing untextured"));
  textures_.emplace(std::string(name), t);
  return t;
}

}  // namespace app::frontend
