#pragma once
// What the renderer draws, as engine objects: mesh renderers with shared
// materials and per-renderer property blocks, cameras, particle emitters,
// animators and the scene's render settings (sky, ambient light). Headless
// runs keep all of it as plain state, so the game's visual logic is tested
// the same way the window shows it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/mesh_data.h"

namespace eng {

// A mesh shared by renderers; `id` lets the front end cache its upload.
struct Mesh {
  uint64_t id = 0;
  std::string name;
  MeshData data;
};
using MeshPtr = std::shared_ptr<const Mesh>;
MeshPtr MakeMesh(std::string name, MeshData data);

// The shader of the vehicles' paintable bodies: it honours "_Color" (its
// alpha is how much of the paint covers the material's own coat),
// "_PearlescentColor", "_DecalColor", "_Decal" (a procedural texture name),
// "_DecalUVScale" (the decal's size) and "_DecalTransparency" (0..1) from the
// renderer's property block, and the material floats "_Glossiness" and
// "_Metallic".
inline constexpr const char* kCarPaintShader = "FarmHaul/CarPaint";

// A material shared by renderers: changing it changes every user.
class Material {
 public:
  explicit Material(std::string name = "material", Color color = Color(1, 1, 1, 1)) : name(std::move(name)), color(color) {}
  std::string name;
  Color color;
  std::string shader;       // empty: the standard lit shader
  std::string mainTexture;  // a procedural texture name; empty = none
  Vec2 textureOffset{0.f};
  Vec2 textureScale{1.f};
  float emissive = 0.f;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Color, std::less<>> colors;
  float GetFloat(std::string_view key, float def = 0.f) const;
};
using MaterialPtr = std::shared_ptr<Material>;
MaterialPtr MakeMaterial(std::string name, Color color, std::string texture = {});

// Per-renderer overrides of material values ("_Color", "_MainTex", floats,
// texture offset and scale), without copying the material.
class MaterialPropertyBlock {
 public:
  void SetColor(std::string_view name, Color c);
  void SetFloat(std::string_view name, float v);
  void SetTexture(std::string_view name, std::string texture);
  void SetTextureOffsetScale(std::string_view name, Vec2 offset, Vec2 scale);
  bool HasColor(std::string_view name) const;
  Color GetColor(std::string_view name, Color def = Color()) const;
  float GetFloat(std::string_view name, float def = 0.f) const;
  std::string GetTexture(std::string_view name) const;
  bool GetTextureOffsetScale(std::string_view name, Vec2& offset, Vec2& scale) const;
  void Clear();
  bool empty() const;

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::string, std::less<>> textures_;
  std::map<std::string, std::pair<Vec2, Vec2>, std::less<>> offsetScales_;
};

class MeshRenderer : public Component {
  FH_COMPONENT(MeshRenderer, Component)
 public:
  MeshPtr mesh;
  MaterialPtr sharedMaterial;
  bool castShadows = true;

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }
  // The material this renderer draws with, after its property block.
  Color EffectiveColor() const;
  std::string EffectiveTexture() const;
  float EffectiveEmissive() const;

  static void Bind(TypeBuilder<MeshRenderer>& t);

 private:
  MaterialPropertyBlock block_;
};

class Camera : public Component {
  FH_COMPONENT(Camera, Component)
 public:
  float fieldOfView = 55.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 600.f;
  int depth = 0;  // the active camera with the highest depth draws
  // The camera that renders: the highest depth among active, enabled ones.
  static Camera* Main(Engine& engine);
  void OnEnable() override;
  void OnDisable() override;
  static void Bind(TypeBuilder<Camera>& t);
};

// Coloured quads for dust and sparkles, simulated on the CPU.
class ParticleSystem : public Component {
  FH_COMPONENT(ParticleSystem, Component)
 public:
  struct Particle {
    Vec3 position{0.f};
    Vec3 velocity{0.f};
    float age = 0.f, lifetime = 1.f, size = 0.2f;
    Color color{1.f, 1.f, 1.f, 1.f};  // startColor when it was emitted
  };
  float emissionRate = 20.f;  // particles per second while emitting
  float lifetime = 1.2f;
  float startSpeed = 1.5f;
  float startSize = 0.35f;
  float endSize = 0.8f;
  float spread = 0.6f;  // random sideways speed
  // Half extents of the box, in the emitter's own axes, that new particles
  // start in (0: all at the emitter's position). Snowfall fills a volume.
  Vec3 emitBox{0.f};
  float gravity = -0.5f;
  Color startColor{0.6f, 0.5f, 0.4f, 0.7f};
  Color endColor{0.6f, 0.5f, 0.4f, 0.f};
  // A particle keeps the colour it was emitted with (a new startColor tints
  // only new particles) and fades toward endColor; with endAlphaOnly it keeps
  // its own hue and only its alpha goes to endColor's.
  bool endAlphaOnly = false;
  bool playOnAwake = true;
  bool additive = false;
  int maxParticles = 200;

  void Play();
  void Stop();  // stops emitting; live particles fade out
  void Clear();
  bool isPlaying() const { return emitting_; }
  void SetEmissionRate(float r) { emissionRate = r; }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Simulate(float dt);
  static void Bind(TypeBuilder<ParticleSystem>& t);

 private:
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float toEmit_ = 0.f;
  uint32_t seed_ = 12345;
};

// Animation parameters the game sets; animations read them. A disabled
// animator leaves its object where it is.
class Animator : public Component {
  FH_COMPONENT(Animator, Component)
 public:
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  bool ConsumeTrigger(std::string_view name);
  static void Bind(TypeBuilder<Animator>& t);

 private:
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> triggers_;
};

// Sky material values the environment reads: the colour at the horizon (the
// material's own colour is the sky overhead) and the density of the distance
// fog, which takes the horizon colour. Absent, the fog takes the sky colour
// at the default density.
inline constexpr const char* kSkyHorizonColor = "_HorizonColor";
inline constexpr const char* kSkyFogDensity = "_FogDensity";
inline constexpr float kDefaultFogDensity = 0.006f;

// The scene's sky and ambient light.
class RenderSettings {
 public:
  static MaterialPtr skybox();
  static void SetSkybox(MaterialPtr sky);
  // Recomputes the ambient light from the sky (the front end reads it).
  static void UpdateEnvironment();
  static Color ambientColor();
  static Color fogColor();
  // The sky's horizon colour (its own colour without a horizon value).
  static Color horizonColor();
  static float fogDensity();
  static void SetFog(Color c, float density);
  static void Reset();
};

// Steps particle systems once per frame; keeps the enabled cameras and
// emitters so nobody walks the scene to find them.
class RenderModule : public EngineModule {
 public:
  static RenderModule& Of(Engine& engine);
  void FrameUpdate(double realDt) override;
  void BeforeSceneUnload() override;
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<ParticleSystem*>& emitters() const { return emitters_; }

 private:
  friend class Camera;
  friend class ParticleSystem;
  std::vector<Camera*> cameras_;
  std::vector<ParticleSystem*> emitters_;
};

}  // namespace eng
