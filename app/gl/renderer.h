#pragma once
// The OpenGL renderer of the window front end. The scene fills a draw list each frame:
//
//   renderer.BeginFrame(width, height, params);
//   renderer.Draw(item) ...            // meshes: batched by mesh, instanced
//   renderer.DrawBillboards(particles) // dust, sparkles
//   renderer.DrawRect / DrawText ...   // UI in window pixels, in call order
//   renderer.EndFrame();               // renders everything, shows it in the window
//   context.Swap();
//
// Everything is drawn into the renderer's own framebuffer (multisampled when asked)
// and copied to the window at EndFrame, so ReadPixels and screenshots work after the
// frame, offscreen or not. Needs a current GL 3.3 core or GLES 3.0 context; destroy
// the renderer before the context.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "app/gl/font.h"
#include "app/gl/ui_batch.h"
#include "engine/render/mesh_data.h"
#include "engine/render/palette.h"

namespace eng::gl {

struct Image;

// Handles never repeat, so a stale one tests as absent. Zero is "none".
struct MeshHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const MeshHandle&) const = default;
};
struct TextureHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle&) const = default;
};

struct RendererOptions {
  int msaaSamples = 4;  // 0 or 1 turns multisampling off; capped by the driver
  // Without multisampling: smooth the 3D image's edges in a post pass (FXAA) before
  // the UI is drawn over it. It costs a software renderer a fraction of 4x MSAA.
  bool fxaa = false;
  // Copy each finished frame to the window's framebuffer. Offscreen nobody sees it:
  // ReadPixels and screenshots read the renderer's own framebuffer either way.
  bool presentToWindow = true;
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// The next smaller mipmap level of an RGBA image: each pixel the 2x2 box average of
// the level above (a side of 1 pairs with itself; an odd last row or column drops
// out, as level sizes round down), the filter GL drivers use for glGenerateMipmap.
// Returns its size; `out` gets its pixels.
glm::ivec2 HalveRgba(int width, int height, std::span<const uint8_t> rgba, std::vector<uint8_t>& out);

struct TextureOptions {
  bool repeat = true;    // wrap (tiling world textures) or clamp (UI images)
  bool smooth = true;    // linear filtering with mipmaps, or nearest
  // With `smooth`: blend the two nearest mipmap levels (trilinear), or read the nearest
  // one, about half the sampling work. Tiled noise looks the same either way: its
  // levels differ too little to show where one gives way to the next.
  bool blendLevels = true;
};

struct FrameParams {
  glm::vec3 skyColor = palette::kSky;  // the clear colour; with drawSky, the sky overhead
  // With a camera, the sky is drawn from skyColor overhead down to this colour at
  // the horizon; without (drawSky false), the frame is cleared to skyColor.
  glm::vec3 horizonColor = palette::kSky;
  bool drawSky = false;
  glm::vec3 fogColor = palette::kSky;
  float fogDensity = 0.006f;  // exp² fog per metre; 0 turns it off
  // Direction the sunlight travels: from high on the left of a camera looking +Z.
  glm::vec3 lightDirection{-0.45f, -0.82f, 0.36f};
  glm::vec3 lightColor{0.62f, 0.58f, 0.50f};
  glm::vec3 ambientSky{0.56f, 0.60f, 0.66f};
  glm::vec3 ambientGround{0.42f, 0.40f, 0.36f};
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  // For a left-handed world (+X right, +Y up, +Z ahead) seen through a right-handed
  // view: the projection's x is mirrored so world +X lands on the right of the screen,
  // and front faces wind clockwise on screen to match.
  bool mirrorX = false;
};

// The car-paint shader's inputs. An item with `enabled` draws with it: `DrawItem::color`
// is then the material's own coat, which the paint covers by its alpha.
struct PaintParams {
  bool enabled = false;
  glm::vec4 paint{0.0f};       // rgb paint; a = how much of the coat it covers
  glm::vec4 pearl{0.0f};       // tint where the surface turns away from the eye
  glm::vec4 decalColor{1.0f};  // multiplies the decal texture
  TextureHandle decal{};       // none: no decal
  float decalSize = 1.0f;      // 1 = a decal 0.7 m across, centred on every face
  float decalOpacity = 1.0f;   // 0..1
  float gloss = 0.5f;          // 0 matte .. 1 mirror-like highlight
  float metallic = 0.0f;       // 0..1: the highlight takes the paint's colour
};

struct DrawItem {
  MeshHandle mesh{};
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};  // multiplies the vertex tints; alpha < 1 draws blended, after opaque
  float emissive = 0.0f;  // 0 lit, 1 unlit full colour, above 1 brighter still
  TextureHandle texture{};  // none: untextured
  glm::vec2 uvOffset{0.0f};
  glm::vec2 uvScale{1.0f};
  PaintParams paint{};
};

struct Billboard {
  glm::vec3 position{0.0f};
  float size = 1.0f;  // world units across
  glm::vec4 color{1.0f};
};

enum class TextEffect { None, Outline, Shadow };

struct TextStyle {
  bool bold = false;
  TextAlign align = TextAlign::Left;
  TextEffect effect = TextEffect::None;
  glm::vec4 effectColor{0.0f, 0.0f, 0.0f, 0.55f};
  float effectSize = 2.0f;  // pixels of outline or shadow offset
};

struct FrameStats {
  int meshDrawCalls = 0;  // instanced calls for the scene
  int meshInstances = 0;
  int64_t meshTriangles = 0;  // every instance's triangles
  int billboards = 0;
  int uiDrawCalls = 0;
  int uiQuads = 0;
  double uiPixels = 0;  // area of the UI quads, overlaps counted each time
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders for the current context's dialect and loads the fonts.
  // False (logged) when the shaders fail; missing fonts only disable text.
  bool Init(const RendererOptions& options = {});
  bool Initialized() const;
  // Changes multisampling from the next frame (0 or 1: off; capped by the driver).
  // Its buffers and the first resolve cost a software renderer much of a frame, so
  // a front end may start without and turn it on once there is 3D to smooth.
  void SetMsaaSamples(int samples);
  int MsaaSamples() const;
  // The FXAA pass from the next frame; multisampling, when on, takes its place.
  void SetFxaa(bool on);
  bool Fxaa() const;
  // The 3D view renders at this fraction of the frame's width and height (clamped
  // to 0.25..1) and is stretched to fill it; the UI keeps the full resolution.
  void SetResolutionScale(float scale);
  float ResolutionScale() const;
  // The multisample counts above 1 the driver offers, lowest first (a count it
  // does not offer is rounded up to one it does).
  std::vector<int> SupportedMsaaSamples() const;

  MeshHandle Upload(const MeshData& mesh);
  void Destroy(MeshHandle mesh);
  // `rgba` holds width × height × 4 bytes, row 0 first (v = 0).
  TextureHandle UploadTexture(int width, int height, std::span<const uint8_t> rgba,
                              const TextureOptions& options = {});
  TextureHandle UploadTexture(const Image& image, const TextureOptions& options = {});
  void Destroy(TextureHandle texture);

  void BeginFrame(int width, int height, const FrameParams& params);
  void Draw(const DrawItem& item);
  void DrawBillboards(std::span<const Billboard> billboards, bool additive = false);

  // UI, drawn over the world in call order.
  void DrawRect(const Rect& rect, const glm::vec4& color, float cornerRadius = 0.0f);
  // The part of that rectangle inside `part` only (for what shows from under
  // something opaque): the same pixels there as DrawRect, nothing elsewhere.
  void DrawRectPart(const Rect& rect, const glm::vec4& color, float cornerRadius, const Rect& part);
  void DrawRectOutline(const Rect& rect, const glm::vec4& color, float thickness = 2.0f,
                       float cornerRadius = 0.0f);
  // A blurred rounded rectangle for drop shadows, spreading `blur` pixels past `rect`.
  void DrawShadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur);
  // `fillAmount` 0..1 shows that part of the image from the side the direction starts at.
  void DrawImage(const Rect& rect, TextureHandle texture, const glm::vec4& color,
                 float fillAmount = 1.0f, FillDirection direction = FillDirection::LeftToRight,
                 float cornerRadius = 0.0f);
  // The image turned `radians` clockwise on screen about the centre of `rect`.
  void DrawImageRotated(const Rect& rect, TextureHandle texture, const glm::vec4& color, float radians);
  // `pos` is the anchor: x per the alignment, y the top of the first line.
  void DrawText(std::string_view utf8, glm::vec2 pos, float pixelSize, const glm::vec4& color,
                const TextStyle& style = {});
  glm::vec2 MeasureText(std::string_view utf8, float pixelSize, bool bold = false);
  // UI drawn until the matching pop is clipped to `rect` (nested clips intersect).
  void PushClipRect(const Rect& rect);
  void PopClipRect();

  // Renders the frame and copies it to the window's framebuffer.
  void EndFrame();

  // The last finished frame, rows top first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  bool SaveScreenshotPng(const std::string& path);

  const FrameStats& LastFrameStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The standard procedural textures, uploaded.
struct StandardTextures {
  TextureHandle grass, dirt, wood, straw, checker, shadow, fade;
};
StandardTextures UploadStandardTextures(Renderer& renderer);

}  // namespace eng::gl
