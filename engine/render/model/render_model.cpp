/*
 * Holds the state a renderer reads and advances the part of it that moves. Cameras and particle
 * systems enter the RenderModule's lists when enabled and leave them when disabled; the module
 * steps the listed emitters each frame, and Camera::Main picks from the listed cameras. Mesh
 * renderers resolve their look on request, property block first and shared material second. Sky,
 * ambient light and fog live in one process-wide Settings object, which goes back to its defaults
 * before a scene unloads and on a process reset.
 */
#include "engine/render/model/render_model.h"
#include "engine/core/process_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

MeshPtr MakeMesh(std::string name, MeshData data) {
  // Ids start at 1, so 0 remains the mark of a Mesh that was not made here. The atomic counter
  // keeps them unique when several threads make meshes.
  static std::atomic<uint64_t> next{1};
  auto m = std::make_shared<Mesh>();
  m->id = next++;
  m->name = std::move(name);
  m->data = std::move(data);
  return m;
}

MaterialPtr MakeMaterial(std::string name, Color color, std::string texture) {
  auto m = std::make_shared<Material>(std::move(name), color);
  m->mainTexture = std::move(texture);
  return m;
}

float Material::GetFloat(std::string_view key, float def) const {
  auto it = floats.find(key);
  return it == floats.end() ? def : it->second;
}

// --- Property blocks -----------------------------------------------------------------

void MaterialPropertyBlock::SetColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
void MaterialPropertyBlock::SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
void MaterialPropertyBlock::SetTexture(std::string_view name, std::string texture) {
  textures_[std::string(name)] = std::move(texture);
}
void MaterialPropertyBlock::SetTextureOffsetScale(std::string_view name, Vec2 offset, Vec2 scale) {
  offsetScales_[std::string(name)] = {offset, scale};
}
bool MaterialPropertyBlock::HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }
Color MaterialPropertyBlock::GetColor(std::string_view name, Color def) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? def : it->second;
}
float MaterialPropertyBlock::GetFloat(std::string_view name, float def) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? def : it->second;
}
std::string MaterialPropertyBlock::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? std::string() : it->second;
}
// Returns false and leaves both outputs untouched when the name has no entry, so a caller can fill
// in its defaults beforehand.
bool MaterialPropertyBlock::GetTextureOffsetScale(std::string_view name, Vec2& offset, Vec2& scale) const {
  auto it = offsetScales_.find(name);
  if (it == offsetScales_.end()) return false;
  offset = it->second.first;
  scale = it->second.second;
  return true;
}
void MaterialPropertyBlock::Clear() {
  colors_.clear();
  floats_.clear();
  textures_.clear();
  offsetScales_.clear();
}
bool MaterialPropertyBlock::empty() const {
  return colors_.empty() && floats_.empty() && textures_.empty() && offsetScales_.empty();
}

// --- Mesh renderer ---------------------------------------------------------------------

void MeshRenderer::Bind(TypeBuilder<MeshRenderer>& t) { t.field("castShadows", &MeshRenderer::castShadows); }

// The block's "_Color" replaces the material colour outright, with no multiplying. A renderer with
// neither is white.
Color MeshRenderer::EffectiveColor() const {
  const Color base = sharedMaterial ? sharedMaterial->color : Color(1, 1, 1, 1);
  return block_.GetColor("_Color", base);
}

std::string MeshRenderer::EffectiveTexture() const {
  std::string t = block_.GetTexture("_MainTex");
  // An empty name in the block counts as no override, so a block can swap the material's texture
  // but cannot remove it.
  if (!t.empty()) return t;
  return sharedMaterial ? sharedMaterial->mainTexture : std::string();
}

float MeshRenderer::EffectiveEmissive() const {
  return block_.GetFloat("_Emission", sharedMaterial ? sharedMaterial->emissive : 0.f);
}

// --- Camera -----------------------------------------------------------------------------

void Camera::Bind(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& v, T* x) {
  // Enabling twice must not list an object twice: an emitter listed twice would be simulated twice
  // per frame.
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void Remove(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

Camera* Camera::Main(Engine& engine) {
  RenderModule* m = engine.GetModule<RenderModule>();
  if (!m) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : m->cameras()) {
    // The strict comparison lets the camera listed first win a tie in depth. With no camera
    // enabled the result is null.
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

void Camera::OnEnable() { AddOnce(RenderModule::Of(engine()).cameras_, this); }
void Camera::OnDisable() {
  // Looks the module up instead of calling Of, which would create one just to remove a camera from
  // an empty list.
  if (RenderModule* m = engine().GetModule<RenderModule>()) Remove(m->cameras_, this);
}

// --- Particles ----------------------------------------------------------------------------

void ParticleSystem::Bind(TypeBuilder<ParticleSystem>& t) {
  t.field("emissionRate", &ParticleSystem::emissionRate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .op("Play", &ParticleSystem::Play)
      .op("Stop", &ParticleSystem::Stop)
      .op("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::Awake() {
  // Derives the random seed from the object's index, so emitters with different indices scatter
  // differently while the same index repeats its sequence. The unsigned product wraps; index 0
  // gives seed 1.
  seed_ = id().index * 2654435761u + 1u;
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { AddOnce(RenderModule::Of(engine()).emitters_, this); }

void ParticleSystem::Play() { emitting_ = true; }
void ParticleSystem::Stop() { emitting_ = false; }
void ParticleSystem::Clear() {
  particles_.clear();
  toEmit_ = 0;
}
void ParticleSystem::OnDisable() {
  // Live particles and the emission remainder are dropped, but emitting_ keeps its value, so a
  // system that was playing resumes when enabled again.
  Clear();
  if (RenderModule* m = engine().GetModule<RenderModule>()) Remove(m->emitters_, this);
}

namespace {
// Advances the caller's seed with a linear congruential step modulo 2^32. The upper 24 bits, which
// a float holds exactly, are divided by 2^24, so the result is at least 0 and always below 1.
float Rand01(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
}
Color Lerp(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
}  // namespace

Color ParticleSystem::ColorAt(const Particle& p) const {
  // The floor of 1e-3 avoids a division by zero for a particle with no lifetime.
  const float t = std::clamp(p.age / std::max(p.lifetime, 1e-3f), 0.f, 1.f);
  const Color end = endAlphaOnly ? Color(p.color.r, p.color.g, p.color.b, endColor.a) : endColor;
  return Lerp(p.color, end, t);
}
float ParticleSystem::SizeAt(const Particle& p) const {
  const float t = std::clamp(p.age / std::max(p.lifetime, 1e-3f), 0.f, 1.f);
  // Reads the emitter's current sizes, not p.size, so changing startSize or endSize also resizes
  // live particles.
  return startSize + (endSize - startSize) * t;
}

// Moves and expires the live particles first, then emits, so a new particle is first shown at its
// start position with age 0. Velocity changes before position, so the new speed already applies to
// this step.
void ParticleSystem::Simulate(float dt) {
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  // Comes after the ageing above, so a stopped system still lets its remaining particles live out
  // their time.
  if (!emitting_ || !isActiveAndEnabled()) return;
  // Carries the fraction of a particle between steps. At 20 per second and a dt of 0.02, toEmit_
  // goes 0.4, 0.8, 1.2; the third step emits one and keeps 0.2.
  toEmit_ += emissionRate * dt;
  const Vec3 origin = transform().position();
  const Vec3 up = transform().up();
  const bool volume = emitBox.x > 0.f || emitBox.y > 0.f || emitBox.z > 0.f;
  const Vec3 right = transform().right(), forward = transform().forward();
  // Room for a full system at the first emission, not a regrowth each time it
  // reaches a new peak during play.
  if (toEmit_ >= 1.f && particles_.capacity() == 0) particles_.reserve(static_cast<std::size_t>(std::clamp(maxParticles, 1, 4096)));
  while (toEmit_ >= 1.f && static_cast<int>(particles_.size()) < maxParticles) {
    toEmit_ -= 1.f;
    Particle p;
    p.position = origin;
    if (volume) {
      // Each random number is mapped from 0..1 to -1..1 and scaled by the half extent along the
      // emitter's own axis, so the box turns with the emitter.
      p.position += right * ((Rand01(seed_) - 0.5f) * 2.f * emitBox.x) + up * ((Rand01(seed_) - 0.5f) * 2.f * emitBox.y) +
                    forward * ((Rand01(seed_) - 0.5f) * 2.f * emitBox.z);
    }
    // The sideways scatter is along world X and Z, whatever way the emitter points; only
    // startSpeed follows its up axis.
    p.velocity = up * startSpeed + Vec3((Rand01(seed_) - 0.5f) * 2.f * spread, 0.f, (Rand01(seed_) - 0.5f) * 2.f * spread);
    // Varies the lifetime from 75% to just under 125%, so 1.2 s gives 0.9 to 1.5 s and particles
    // emitted together do not vanish together.
    p.lifetime = lifetime * (0.75f + 0.5f * Rand01(seed_));
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
  // While the system is full the backlog would keep growing; capped at 1, it refills a freed slot
  // at once but cannot release a burst later.
  if (toEmit_ > 1.f) toEmit_ = 1.f;
}

// --- Animator --------------------------------------------------------------------------------

void Animator::Bind(TypeBuilder<Animator>& t) { t.op("SetTrigger", &Animator::SetTrigger); }
void Animator::SetBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
void Animator::SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}
void Animator::SetTrigger(std::string_view name) { triggers_[std::string(name)] = true; }
// Reports a set trigger once and resets it. Setting it several times before it is consumed still
// counts as one.
bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

// --- Render settings -----------------------------------------------------------------------

namespace {
struct Settings {
  MaterialPtr sky;
  Color ambient{0.56f, 0.60f, 0.66f, 1.f};
  Color fog{0.53f, 0.81f, 0.92f, 1.f};
  float fogDensity = kDefaultFogDensity;
};
Settings& settings() {
  static Settings s;
  return s;
}
}  // namespace

// Scenes set the sky and light; a relaunch starts from the defaults again.
FH_ON_PROCESS_RESET(RenderSettings) { settings() = Settings{}; }

MaterialPtr RenderSettings::skybox() { return settings().sky; }
void RenderSettings::SetSkybox(MaterialPtr sky) { settings().sky = std::move(sky); }
void RenderSettings::UpdateEnvironment() {
  Settings& s = settings();
  // Without a sky the ambient light and fog stay as they were.
  if (!s.sky) return;
  // Ambient is a soft mix of the sky with grey; fog fades into the horizon.
  const Color c = s.sky->color;
  // Each channel lands between 0.35 and 0.65 for sky colours in 0..1, so a black sky still leaves
  // some light. A sky channel of 0.5 gives 0.5.
  s.ambient = Color(0.35f + 0.3f * c.r, 0.35f + 0.3f * c.g, 0.35f + 0.3f * c.b, 1.f);
  // Overwrites what SetFog stored, so a custom fog has to be set after this call.
  s.fog = horizonColor();
  const float density = s.sky->GetFloat(kSkyFogDensity, kDefaultFogDensity);
  // The finite check comes first because clamp would let a NaN through.
  s.fogDensity = std::isfinite(density) ? std::clamp(density, 0.f, 1.f) : kDefaultFogDensity;
}
Color RenderSettings::horizonColor() {
  const MaterialPtr& sky = settings().sky;
  // With no sky the current fog colour stands in for the horizon.
  if (!sky) return settings().fog;
  auto it = sky->colors.find(kSkyHorizonColor);
  return it == sky->colors.end() ? sky->color : it->second;
}
Color RenderSettings::ambientColor() { return settings().ambient; }
Color RenderSettings::fogColor() { return settings().fog; }
float RenderSettings::fogDensity() { return settings().fogDensity; }
void RenderSettings::SetFog(Color c, float density) {
  settings().fog = c;
  settings().fogDensity = density;
}
void RenderSettings::Reset() { settings() = Settings{}; }

// --- Module ------------------------------------------------------------------------------------

RenderModule& RenderModule::Of(Engine& engine) {
  if (RenderModule* m = engine.GetModule<RenderModule>()) return *m;
  return *engine.AddModule(std::make_unique<RenderModule>());
}

void RenderModule::FrameUpdate(double /*realDt*/) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  // Particles follow the engine clock's step, not the real time passed in.
  const float dt = e->clock().deltaTime;
  for (std::size_t i = 0; i < emitters_.size(); ++i) emitters_[i]->Simulate(dt);
}

// Keeps one scene's sky and fog from carrying over into the next.
void RenderModule::BeforeSceneUnload() { RenderSettings::Reset(); }

}  // namespace eng
