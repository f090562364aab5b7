/*
 * Records a frame of meshes, billboards and interface calls, then draws it with OpenGL. Between
 * BeginFrame and EndFrame the draw calls fill lists in Impl, and text may also update its atlas
 * texture. EndFrame makes the targets, draws the opaque world, sky, see-through items and
 * billboards, brings the result into a plain buffer and puts the interface on top; the window copy
 * and ReadPixels read that buffer. Meshes and textures are held by id. Init must succeed first,
 * and the GL context must be current for work that reaches GL.
 */
#include "app/gl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "app/gl/draw_list.h"
#include "app/gl/gl_program.h"
#include "app/gl/procedural_textures.h"
#include "app/gl/sky_pass.h"
#include "engine/core/log.h"

namespace eng::gl {
namespace {

// The GL objects of one uploaded mesh. The struct frees nothing by itself: Destroy and Release
// make the glDelete calls, and erasing a map entry without them would leak the objects. indexCount
// counts indices, not triangles.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  GLuint name = 0;
  int width = 0, height = 0;
};

// Instance attributes 4..13 of the mesh program; see shaders::kMeshVertex.
void BindInstanceAttributes(GLuint buffer, std::size_t firstInstance) {
  // glVertexAttribPointer stores the buffer bound at that moment into the bound vertex array, so
  // the mesh's vertex array must be bound before this call and the buffer before the pointers. The
  // same mesh may be drawn from the instance buffer or from the paint buffer, at different
  // offsets, so the pointers are set anew for each draw.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  // The first instance is chosen by shifting the pointers, not by a draw parameter: with
  // firstInstance = 3 the attributes start 3 * sizeof(InstanceData) bytes into the buffer, and the
  // draw's instance 0 reads that entry.
  const std::size_t base = firstInstance * sizeof(InstanceData);
  auto attrib = [&](GLuint location, GLint size, std::size_t offset) {
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offset));
  };
  // A mat4 attribute takes four consecutive locations, one for each column, so the model matrix
  // fills 4 to 7 and the normal vectors follow from 8.
  for (GLuint c = 0; c < 4; ++c) attrib(4 + c, 4, offsetof(InstanceData, model) + c * sizeof(glm::vec4));
  attrib(8, 3, offsetof(InstanceData, normal0));
  attrib(9, 3, offsetof(InstanceData, normal1));
  attrib(10, 3, offsetof(InstanceData, normal2));
  attrib(11, 4, offsetof(InstanceData, color));
  attrib(12, 4, offsetof(InstanceData, params));
  attrib(13, 4, offsetof(InstanceData, uv));
}

// Grows a stream buffer when needed and replaces its contents.
void StreamUpload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Growth at least doubles, so a slowly rising load reallocates rarely: with 1000 bytes held, a
  // need of 1200 gives 2000 and a need of 5000 gives 5000. Allocating without data leaves the
  // contents undefined, which does no harm because the new bytes are written from offset 0 right
  // after. The capacity passed in must be the one kept for this buffer.
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// An empty RGBA8 texture for a render target, sampled with `filter`.
GLuint MakeTargetTexture(int w, int h, GLint filter) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has level 0 alone. GL's default minifying filter expects mipmap levels and would
  // make it incomplete for sampling, so the filter passed in must be one without mipmaps. The
  // texture stays bound on return, and EnsureTargets relies on that to set its wrap modes.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  return tex;
}

// Multisampled colour and depth and their framebuffer, left bound; true when complete.
bool MakeMsaaTargets(int samples, int w, int h, GLuint& color, GLuint& depth, GLuint& fbo) {
  // Colour and depth get the same sample count, since a framebuffer with mixed counts is
  // incomplete. On failure the three names still exist and the caller has to delete them:
  // EnsureTargets does so directly, EnsureScaledTargets through DestroyScaledTargets.
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

// The state behind the public class: GL objects that live from Init to Release, targets rebuilt
// when the size or the anti-aliasing changes, and the lists of the frame being recorded, which
// BeginFrame empties. There are two sets of targets, the frame's own at full size and `scaled` for
// a reduced 3D view.
struct Renderer::Impl {
  RendererOptions options;
  bool initialized = false;
  ShaderDialect dialect = ShaderDialect::Glsl330;

  GLuint billboardProgram = 0, paintProgram = 0;
  SkyPass sky;
  // Meshes without a texture and with one: the first samples nothing.
  // The camera, light and fog uniforms every lit program (mesh and paint) reads.
  struct SceneUniforms {
    // A location is -1 when the linked program has no active uniform of that name. glUniform calls
    // ignore -1, so Set can write the whole list to the mesh programs and the paint program alike.
    GLint viewProjection, lightDirection, lightColor, ambientSky, ambientGround, fogColor, fogDensity,
        cameraPosition;
    void Locate(GLuint program) {
      viewProjection = glGetUniformLocation(program, "uViewProjection");
      lightDirection = glGetUniformLocation(program, "uLightDirection");
      lightColor = glGetUniformLocation(program, "uLightColor");
      ambientSky = glGetUniformLocation(program, "uAmbientSky");
      ambientGround = glGetUniformLocation(program, "uAmbientGround");
      fogColor = glGetUniformLocation(program, "uFogColor");
      fogDensity = glGetUniformLocation(program, "uFogDensity");
      cameraPosition = glGetUniformLocation(program, "uCameraPosition");
    }
    // For the program in use.
    void Set(const FrameParams& params, const glm::mat4& viewProjectionMatrix, const glm::vec3& toLight,
             const glm::vec3& eye) const {
      glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjectionMatrix));
      glUniform3fv(lightDirection, 1, glm::value_ptr(toLight));
      glUniform3fv(lightColor, 1, glm::value_ptr(params.lightColor));
      glUniform3fv(ambientSky, 1, glm::value_ptr(params.ambientSky));
      glUniform3fv(ambientGround, 1, glm::value_ptr(params.ambientGround));
      glUniform3fv(fogColor, 1, glm::value_ptr(params.fogColor));
      // A negative density is raised to 0. RenderBillboards does the same, so both passes get the
      // same fog value.
      glUniform1f(fogDensity, std::max(params.fogDensity, 0.0f));
      glUniform3fv(cameraPosition, 1, glm::value_ptr(eye));
    }
  };
  // The mesh shader in one of its two builds, with or without a texture. RenderScene picks one for
  // each batch and counts the white fallback texture as untextured.
  struct MeshProgram {
    GLuint program = 0;
    SceneUniforms scene;
    GLint texture;
  };
  MeshProgram plainMesh{}, texturedMesh{};
  struct {
    SceneUniforms scene;
    GLint decal, hasDecal, paint, pearl, decalColor, decalSize, decalOpacity, gloss, metallic;
  } paint{};
  struct {
    GLint viewProjection, fogColor, fogDensity, cameraPosition;
  } billboard{};
  // UI calls by kind (see UiKind): shapes, images, text, text outlines.
  struct UiProgram {
    GLuint program = 0;
    GLint screenSize = -1, texture = -1;
  };
  UiProgram ui[4];
  // The FXAA pass, compiled the first time it is used (menus never need it).
  GLuint postProgram = 0, postVao = 0;
  struct {
    GLint scene, texel;
  } post{};
  bool fxaa = false;
  // Multisampling wins over FXAA: with both asked for, fxaa stays true but the pass is skipped
  // while samples is above 0. When multisampling fails, EnsureTargets sets samples to 0, and FXAA
  // can take over within the same call.
  bool FxaaActive() const { return fxaa && samples == 0; }

  std::unordered_map<uint32_t, GpuMesh> meshes;
  std::unordered_map<uint32_t, GpuTexture> textures;
  // Ids start at 1 and are not reused after Destroy, so an old handle finds nothing in the map
  // instead of a newer object. The two warned sets hold the ids already reported, which keeps a
  // bad handle drawn each frame down to one log line.
  uint32_t nextMesh = 1, nextTexture = 1;
  std::unordered_set<uint32_t> warnedMeshes, warnedTextures;
  // A 1x1 white texture that takes the place of an absent one. TextureName returns it, and callers
  // compare names with it to recognise the untextured case.
  GLuint white = 0;

  GLuint instanceBuffer = 0;
  std::size_t instanceCapacity = 0;
  // Painted items draw one by one: each has its own paint uniforms.
  struct PaintedItem {
    uint32_t mesh;
    InstanceData data;
    PaintParams paint;
  };
  std::vector<PaintedItem> painted;
  // The items' instance data in queue order, gathered for a single upload, so an index into
  // `painted` is also the instance's index in paintBuffer.
  std::vector<InstanceData> paintedInstances;
  // The painted items nearest first (indices into `painted`), merged into the opaque
  // batches' order so a vehicle goes in before the road and ground it hides.
  std::vector<uint32_t> paintedOrder;
  // paintedDepth is indexed like `painted`, while paintedNext is a position in paintedOrder.
  // RenderPainted moves paintedNext forward, so repeated calls in one frame carry on where the
  // last one stopped; PreparePainted sets it back to 0.
  std::vector<float> paintedDepth;
  std::size_t paintedNext = 0;
  GLuint paintBuffer = 0;
  std::size_t paintCapacity = 0;
  GLuint billboardVao = 0, billboardBuffer = 0;
  std::size_t billboardCapacity = 0;
  GLuint uiVao = 0, uiBuffer = 0;
  std::size_t uiCapacity = 0;

  // Offscreen targets: multisampled scene buffer resolved into a plain one.
  int samples = 0;
  GLint maxSamples = 0;
  // Turns a wanted count into one within the driver's maximum, where 0 means no multisampling.
  // With a maximum of 4, a wish of 8 gives 4 and a wish of 1 gives 0; with a maximum of 1 the
  // result is 0 for any wish.
  int ClampSamples(int wanted) const {
    const int s = wanted > 1 ? std::min(wanted, static_cast<int>(maxSamples)) : 0;
    return s < 2 ? 0 : s;
  }
  int targetWidth = 0, targetHeight = 0;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  GLuint fxaaFbo = 0, fxaaColor = 0;  // the 3D image before smoothing (shares resolveDepth)
  // True once EndFrame has filled the current targets. DestroyTargets clears it, because a newly
  // made buffer holds no image for ReadPixels.
  bool haveFrame = false;
  // Offscreen nothing waits for a frame to be shown, and a software renderer queues
  // every frame asked of it: each holds its binned draws (megabytes of them). The last
  // frame's fence keeps one frame in flight, as a window's swap does.
  GLsync frameFence = nullptr;

  // Below a scale of 1 the 3D view renders into its own smaller targets (multisampled
  // when asked) and is stretched onto the frame's plain target, so the UI drawn over
  // it keeps every pixel of the window.
  float resolutionScale = 1.0f;
  struct SceneTargets {
    int width = 0, height = 0, samples = 0;
    bool fxaa = false;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint smoothFbo = 0, smoothColor = 0;  // the FXAA pass's output at the scaled size
  } scaled;
  // A scale within a thousandth of 1 counts as full size, so a rounding error does not send the
  // frame through the extra targets and the stretch.
  bool SceneScaled() const { return resolutionScale < 0.999f && (drawList.Size() > 0 || !alphaBillboards.empty() ||
                                                                  !additiveBillboards.empty()); }
  // Rounded to the nearest pixel and held at 1 or more, since a target cannot have a side of zero:
  // 1279x720 at 0.5 gives 640x360, as 639.5 rounds up.
  glm::ivec2 ScaledSize() const {
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * resolutionScale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * resolutionScale)))};
  }
  bool EnsureScaledTargets(int w, int h);
  void DestroyScaledTargets();
  void RenderScaledScene();

  FontFace regular, bold;
  // An atlas's texture covers what is baked (rounded up to powers of two), not the
  // whole atlas: a title's few big letters need a strip, not 4 MiB. It is replaced by
  // a larger one when baking runs past it.
  struct AtlasUpload {
    GLuint name = 0;
    uint32_t version = 0;
    int width = 0, height = 0;  // the texture's size in texels
    int uploadedTop = 0;        // rows above this are up to date
  };
  std::unordered_map<const FontAtlas*, AtlasUpload> atlasTextures;
  // Atlas textures replaced this frame: text queued earlier still draws from them.
  std::vector<GLuint> retiredAtlasTextures;

  // The frame being recorded.
  bool inFrame = false;
  bool warnedOutsideFrame = false;
  int width = 0, height = 0;
  FrameParams params;
  DrawList drawList;
  std::vector<BillboardInput> alphaBillboards, additiveBillboards;
  std::vector<BillboardVertex> billboardVertices;  // reused each frame
  BillboardScratch billboardScratch;
  TextLayout textScratch;                          // reused by DrawText
  UiBatcher uiBatcher;
  FrameStats stats, lastStats;

  bool CreatePrograms();
  bool EnsurePostProgram();
  void RenderFxaa(GLuint source, GLuint target, int w, int h);
  void RenderWorld();
  bool EnsureTargets(int w, int h);
  void DestroyTargets();
  GLuint TextureName(TextureHandle handle);
  // The texture holding `atlas`'s glyphs, and the factor its texture coordinates are
  // multiplied by for it (powers of two, so the texels sampled are the same).
  GLuint AtlasTexture(const FontAtlas* atlas, glm::vec2& uvScale);
  bool Recording(const char* what);
  void RenderScene();
  // Uploads the painted items and orders them nearest first; then each call draws the
  // ones not yet drawn whose origin is nearer than `depth` (view-space z; -inf: all).
  void PreparePainted();
  void RenderPainted(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& toLight,
                     float depth);
  void RenderBillboards(const std::vector<BillboardInput>& list, bool additive, const glm::vec3& eye);
  void RenderUi();
  void Release();
  // Mirroring negates clip-space x after the projection, so the picture flips left to right while
  // the view and the depths stay as they were. EndFrame picks the front face from the same flag;
  // without that, culling would remove the faces turned to the camera.
  glm::mat4 Projection() const {
    if (!params.mirrorX) return params.projection;
    glm::mat4 mirror(1.0f);
    mirror[0][0] = -1.0f;
    return mirror * params.projection;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() { impl_->Release(); }

bool Renderer::Initialized() const { return impl_->initialized; }

void Renderer::SetMsaaSamples(int wanted) {
  Impl& m = *impl_;
  if (!m.initialized) {
    m.options.msaaSamples = wanted;
    return;
  }
  // The comparison is made after clamping, so asking for 16 samples on a driver limited to 8, with
  // 8 already in use, rebuilds nothing.
  const int samples = m.ClampSamples(wanted);
  if (samples == m.samples) return;
  m.samples = samples;
  // New targets at the next frame; the last frame stays readable until then.
  m.targetWidth = m.targetHeight = -1;
}

int Renderer::MsaaSamples() const { return impl_->samples; }

void Renderer::SetFxaa(bool on) {
  Impl& m = *impl_;
  m.options.fxaa = on;
  if (on == m.fxaa) return;
  m.fxaa = on;
  // A size of -1 matches no frame, because BeginFrame passes on at least 1 each way, so the next
  // EnsureTargets call rebuilds the targets with or without the FXAA buffer. Before Init there are
  // no targets to replace.
  if (m.initialized) m.targetWidth = m.targetHeight = -1;
}

// Tells whether the pass would run, not what was asked for: with multisampling on this is false
// even after SetFxaa(true).
bool Renderer::Fxaa() const { return impl_->FxaaActive(); }

bool Renderer::Impl::EnsurePostProgram() {
  // After a failed compile postProgram is still 0, so a later call tries again. EnsureTargets
  // keeps that from happening each frame by turning fxaa off when this returns false.
  if (postProgram != 0) return true;
  postProgram = CompileProgram(dialect, shaders::kPostVertex, shaders::kFxaaFragment, "fxaa");
  if (postProgram == 0) return false;
  post.scene = glGetUniformLocation(postProgram, "uScene");
  post.texel = glGetUniformLocation(postProgram, "uTexel");
  // The pass sets up no vertex attributes, but a core profile still refuses to draw without a
  // vertex array bound, so an empty one is made.
  glGenVertexArrays(1, &postVao);
  return true;
}

void Renderer::SetResolutionScale(float scale) {
  // std::clamp lets NaN through, and it would then reach the integer sizes in ScaledSize.
  // Non-finite values become 1 first, so minus infinity also means full size and not the lower
  // limit of 0.25.
  if (!std::isfinite(scale)) scale = 1.0f;
  impl_->resolutionScale = std::clamp(scale, 0.25f, 1.0f);
}

float Renderer::ResolutionScale() const { return impl_->resolutionScale; }

std::vector<int> Renderer::SupportedMsaaSamples() const {
  std::vector<int> out;
  if (!impl_->initialized) return out;
  // Drivers may offer only some counts (llvmpipe: 4 alone) and round a request up.
  const bool query = epoxy_is_desktop_gl() ? (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query"))
                                           : epoxy_gl_version() >= 30;
  if (query) {
    GLint n = 0;
    // Asked in two steps: first how many counts there are, then the counts into an array of that
    // length. GL lists them from high to low, hence the sort at the end.
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (n > 0) {
      std::vector<GLint> counts(static_cast<std::size_t>(n));
      glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, n, counts.data());
      for (GLint c : counts) {
        if (c > 1) out.push_back(c);
      }
    }
  }
  // Without the query, or when it reports nothing above 1, the driver's maximum is the single
  // choice offered. An empty result means that no multisampling is available or that Init has not
  // completed.
  if (out.empty() && impl_->maxSamples > 1) out.push_back(impl_->maxSamples);
  std::sort(out.begin(), out.end());
  return out;
}

// Compiles the programs the renderer cannot do without; the sky and FXAA shaders are made
// elsewhere, and their failure is tolerated. On failure this returns false with the programs that
// did compile still set, and Init deletes them.
bool Renderer::Impl::CreatePrograms() {
  plainMesh.program = CompileProgram(dialect, shaders::kMeshVertex, shaders::kMeshFragment, "mesh");
  // The variant text goes in front of the same shader source, so the plain and the textured
  // program share one source. Both stages need it, or their inputs and outputs could disagree.
  const std::string texturedVertex = std::string(shaders::kTexturedVariant) + shaders::kMeshVertex;
  const std::string texturedFragment = std::string(shaders::kTexturedVariant) + shaders::kMeshFragment;
  texturedMesh.program = CompileProgram(dialect, texturedVertex, texturedFragment, "textured mesh");
  billboardProgram =
      CompileProgram(dialect, shaders::kBillboardVertex, shaders::kBillboardFragment, "billboard");
  // The order here must match the values of UiKind, because RenderUi uses the batch kind as an
  // index into `ui`: 0 is shapes, 1 images, 2 text and 3 text outlines.
  const char* const uiVariants[4] = {"", shaders::kUiImageVariant, shaders::kUiTextVariant,
                                     shaders::kUiTextOutlineVariant};
  const char* const uiNames[4] = {"ui shapes", "ui images", "ui text", "ui text outlines"};
  for (int k = 0; k < 4; ++k) {
    ui[k].program = CompileProgram(dialect, std::string(uiVariants[k]) + shaders::kUiVertex,
                                   std::string(uiVariants[k]) + shaders::kUiFragment, uiNames[k]);
    if (ui[k].program == 0) return false;
    ui[k].screenSize = glGetUniformLocation(ui[k].program, "uScreenSize");
    ui[k].texture = glGetUniformLocation(ui[k].program, "uTexture");
  }
  paintProgram = CompileProgram(dialect, shaders::kPaintVertex, shaders::kPaintFragment, "paint");
  if (plainMesh.program == 0 || texturedMesh.program == 0 || billboardProgram == 0 || paintProgram == 0) return false;
  auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
  for (MeshProgram* mp : {&plainMesh, &texturedMesh}) {
    mp->scene.Locate(mp->program);
    mp->texture = loc(mp->program, "uTexture");
  }
  billboard.viewProjection = loc(billboardProgram, "uViewProjection");
  billboard.fogColor = loc(billboardProgram, "uFogColor");
  billboard.fogDensity = loc(billboardProgram, "uFogDensity");
  billboard.cameraPosition = loc(billboardProgram, "uCameraPosition");
  paint.scene.Locate(paintProgram);
  paint.decal = loc(paintProgram, "uDecal");
  paint.hasDecal = loc(paintProgram, "uHasDecal");
  paint.paint = loc(paintProgram, "uPaint");
  paint.pearl = loc(paintProgram, "uPearl");
  paint.decalColor = loc(paintProgram, "uDecalColor");
  paint.decalSize = loc(paintProgram, "uDecalSize");
  paint.decalOpacity = loc(paintProgram, "uDecalOpacity");
  paint.gloss = loc(paintProgram, "uGloss");
  paint.metallic = loc(paintProgram, "uMetallic");
  return true;
}

bool Renderer::Init(const RendererOptions& options) {
  Impl& m = *impl_;
  // A second call reports success and ignores its options; later changes go through the setters.
  if (m.initialized) return true;
  m.options = options;
  m.dialect = CurrentDialect();
  // Errors left by earlier GL calls are read away first, so that the check at the end of set-up
  // reports the ones raised here.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!m.CreatePrograms()) {
    for (GLuint p : {m.plainMesh.program, m.texturedMesh.program, m.billboardProgram, m.paintProgram,
                     m.ui[0].program, m.ui[1].program, m.ui[2].program, m.ui[3].program}) {
      if (p != 0) glDeleteProgram(p);
    }
    // The names are zeroed after deletion, so another Init attempt starts from nothing and cannot
    // delete or use a stale program.
    m.plainMesh.program = m.texturedMesh.program = m.billboardProgram = m.paintProgram = 0;
    for (auto& u : m.ui) u.program = 0;
    return false;
  }

  // A flat sky is a fair fallback: the frame stays usable without the gradient.
  if (!m.sky.Init(m.dialect)) LogWarning("renderer: the sky shader failed; the sky is drawn flat");

  // The maximum has to be read before ClampSamples uses it: at its initial 0, the clamp would turn
  // any wish into no multisampling.
  glGetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
  m.samples = m.ClampSamples(options.msaaSamples);
  m.fxaa = options.fxaa;

  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.white);
  glBindTexture(GL_TEXTURE_2D, m.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &m.instanceBuffer);
  glGenBuffers(1, &m.paintBuffer);

  glGenVertexArrays(1, &m.billboardVao);
  glGenBuffers(1, &m.billboardBuffer);
  // Each pointer call records billboardBuffer in the vertex array, so drawing later needs just the
  // vertex array bound. StreamUpload may give the buffer new storage but keeps its name, so the
  // pointers stay valid. The interface's vertex array below works the same way.
  glBindVertexArray(m.billboardVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.billboardBuffer);
  const auto bbStride = static_cast<GLsizei>(sizeof(BillboardVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bbStride, reinterpret_cast<const void*>(offsetof(BillboardVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, bbStride, reinterpret_cast<const void*>(offsetof(BillboardVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bbStride, reinterpret_cast<const void*>(offsetof(BillboardVertex, color)));

  glGenVertexArrays(1, &m.uiVao);
  glGenBuffers(1, &m.uiBuffer);
  glBindVertexArray(m.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiBuffer);
  const auto uiStride = static_cast<GLsizei>(sizeof(UiVertex));
  const std::size_t uiOffsets[] = {offsetof(UiVertex, position), offsetof(UiVertex, uv), offsetof(UiVertex, color),
                                   offsetof(UiVertex, shape), offsetof(UiVertex, params)};
  const GLint uiSizes[] = {2, 2, 4, 4, 4};
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, uiSizes[i], GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(uiOffsets[i]));
  }
  glBindVertexArray(0);

  if (!m.regular.Load(options.regularFont)) LogWarning("renderer: regular font missing; text is not drawn");
  if (!m.bold.Load(options.boldFont)) LogWarning("renderer: bold font missing; bold text uses the regular font");

  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    LogError(Cat("renderer: GL error 0x", std::hex, error, " during set-up"));
    return false;
  }
  m.initialized = true;
  return true;
}

// Called by the destructor. It returns at once when Init did not complete, and clearing
// `initialized` makes a second call return too. The glDelete calls need a current context, so that
// is checked before any of them is made.
void Renderer::Impl::Release() {
  if (!initialized) return;
  if (SDL_GL_GetCurrentContext() == nullptr) {
    LogWarning("renderer: destroyed after its GL context; its GPU objects went with the context");
    initialized = false;
    return;
  }
  if (frameFence) glDeleteSync(frameFence);
  frameFence = nullptr;
  for (auto& [id, gm] : meshes) {
    glDeleteVertexArrays(1, &gm.vao);
    glDeleteBuffers(1, &gm.vbo);
    glDeleteBuffers(1, &gm.ebo);
  }
  meshes.clear();
  for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
  textures.clear();
  for (auto& [atlas, upload] : atlasTextures) glDeleteTextures(1, &upload.name);
  atlasTextures.clear();
  for (GLuint name : retiredAtlasTextures) glDeleteTextures(1, &name);
  retiredAtlasTextures.clear();
  glDeleteTextures(1, &white);
  glDeleteBuffers(1, &instanceBuffer);
  glDeleteBuffers(1, &paintBuffer);
  glDeleteVertexArrays(1, &billboardVao);
  glDeleteBuffers(1, &billboardBuffer);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiBuffer);
  DestroyTargets();
  DestroyScaledTargets();
  glDeleteProgram(plainMesh.program);
  glDeleteProgram(texturedMesh.program);
  glDeleteProgram(billboardProgram);
  for (UiProgram& u : ui) glDeleteProgram(u.program);
  if (postProgram != 0) glDeleteProgram(postProgram);
  if (postVao != 0) glDeleteVertexArrays(1, &postVao);
  postProgram = postVao = 0;
  glDeleteProgram(paintProgram);
  sky.Release();
  initialized = false;
}

// --- Resources -----------------------------------------------------------------------

MeshHandle Renderer::Upload(const MeshData& data) {
  Impl& m = *impl_;
  if (!m.initialized) {
    LogError("renderer: Upload before Init");
    return {};
  }
  if (data.indices.empty() || data.vertices.empty()) {
    LogWarning("renderer: empty mesh not uploaded");
    return {};
  }
  // The draw call does not promise to check indices against the vertex buffer, so one past the end
  // could read outside it on the GPU. With 4 vertices the largest usable index is 3. The scan is
  // paid once at upload and costs nothing at draw time.
  for (uint32_t index : data.indices) {
    if (index >= data.vertices.size()) {
      LogError(Cat("renderer: mesh index ", index, " is out of range (", data.vertices.size(), " vertices); not uploaded"));
      return {};
    }
  }
  GpuMesh gm;
  glGenVertexArrays(1, &gm.vao);
  glGenBuffers(1, &gm.vbo);
  glGenBuffers(1, &gm.ebo);
  // The vertex array records both the attribute set-up and the element buffer binding. It is bound
  // before either is made and unbound afterwards, so that a later element buffer binding does not
  // end up in this mesh.
  glBindVertexArray(gm.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  const std::size_t offsets[] = {offsetof(Vertex, position), offsetof(Vertex, normal), offsetof(Vertex, color),
                                 offsetof(Vertex, uv)};
  const GLint sizes[] = {3, 3, 3, 2};
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsets[i]));
  }
  // The instance attributes are enabled with a divisor of 1, so they advance once per instance and
  // not once per vertex. They have no pointers yet: BindInstanceAttributes must set those before
  // the mesh is drawn.
  for (GLuint i = 4; i <= 13; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  gm.indexCount = static_cast<GLsizei>(data.indices.size());
  const uint32_t id = m.nextMesh++;
  m.meshes.emplace(id, gm);
  return MeshHandle{id};
}

// An unknown or already destroyed id is ignored. Items queued this frame hold the id alone, so
// RenderScene and RenderPainted find no entry for it and skip them.
void Renderer::Destroy(MeshHandle handle) {
  auto it = impl_->meshes.find(handle.id);
  if (it == impl_->meshes.end()) return;
  glDeleteVertexArrays(1, &it->second.vao);
  glDeleteBuffers(1, &it->second.vbo);
  glDeleteBuffers(1, &it->second.ebo);
  impl_->meshes.erase(it);
}

// Averages each 2x2 block of pixels into one, channel by channel, and returns the new size. Sides
// halve rounding down, to at least 1, which is GL's rule for mipmap levels: 5x3 becomes 2x1, and
// the odd last column and row are left out. If rgba holds too few bytes, out is a zero-filled
// image of the new size. out must not be the storage behind rgba, as it is overwritten before rgba
// is read.
glm::ivec2 HalveRgba(int width, int height, std::span<const uint8_t> rgba, std::vector<uint8_t>& out) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
  out.assign(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4, 0);
  if (rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return {nw, nh};
  const auto at = [w](int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
  };
  for (int y = 0; y < nh; ++y) {
    // The limit matters for a side of length 1: both source rows are then row 0, and the average
    // counts that row twice. The columns below follow the same rule.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < nw; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const std::size_t a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
      uint8_t* px = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * 4];
      for (std::size_t k = 0; k < 4; ++k) {
        // The bytes are promoted to int, so four values of 255 add up to 1020 without wrapping.
        // Adding 2 rounds to the nearest value: 10, 20, 30 and 42 sum to 102, and 104 / 4 gives 26
        // for a mean of 25.5.
        const int sum = rgba[a + k] + rgba[b + k] + rgba[c + k] + rgba[d + k];
        px[k] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return {nw, nh};
}

namespace {

// Uploads levels 1.. of the bound texture from level 0's pixels; returns the last level.
int UploadMipmaps(int width, int height, std::span<const uint8_t> rgba) {
  std::vector<uint8_t> above(rgba.begin(), rgba.end()), below;
  glm::ivec2 size{width, height};
  int level = 0;
  // Each level is made from the one above it, so the two buffers trade places and the level just
  // written becomes the next source. A 5x3 image gets 2x1 as level 1 and 1x1 as level 2, and 2 is
  // returned; a 1x1 image needs no more levels and returns 0.
  while (size.x > 1 || size.y > 1) {
    size = HalveRgba(size.x, size.y, above, below);
    glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    above.swap(below);
  }
  return level;
}

}  // namespace

TextureHandle Renderer::UploadTexture(int width, int height, std::span<const uint8_t> rgba,
                                      const TextureOptions& options) {
  Impl& m = *impl_;
  if (!m.initialized) {
    LogError("renderer: UploadTexture before Init");
    return {};
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    LogError(Cat("renderer: texture size ", width, "x", height, " is not usable (max ", maxSize, ")"));
    return {};
  }
  // Computed in size_t after the size check, because an int is too small for large images:
  // 32768x32768 pixels take 4 GiB.
  const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() < need) {
    LogError(Cat("renderer: texture ", width, "x", height, " needs ", need, " bytes, got ", rgba.size()));
    return {};
  }
  GpuTexture t{0, width, height};
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (options.smooth) {
    // The smaller levels are made here: a software GL makes them by drawing, and
    // compiling the shaders for that costs tens of milliseconds on the first frame.
    const int levels = UploadMipmaps(width, height, rgba.first(need));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    options.blendLevels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else {
    // Nearest filtering reads level 0 alone, so this branch makes no smaller levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  const uint32_t id = m.nextTexture++;
  m.textures.emplace(id, t);
  return TextureHandle{id};
}

TextureHandle Renderer::UploadTexture(const Image& image, const TextureOptions& options) {
  return UploadTexture(image.width, image.height, image.rgba, options);
}

// A texture destroyed after a mesh was queued with it does not cancel the draw: TextureName falls
// back to white for batches and for decals. Interface images store the GL name when they are
// queued, so their texture has to live until EndFrame.
void Renderer::Destroy(TextureHandle handle) {
  auto it = impl_->textures.find(handle.id);
  if (it == impl_->textures.end()) return;
  glDeleteTextures(1, &it->second.name);
  impl_->textures.erase(it);
}

// An empty handle means untextured by choice and gives white silently. An id that is not in the
// map also gives white, with one warning for that id.
GLuint Renderer::Impl::TextureName(TextureHandle handle) {
  if (!handle) return white;
  auto it = textures.find(handle.id);
  if (it != textures.end()) return it->second.name;
  if (warnedTextures.insert(handle.id).second) {
    LogWarning(Cat("renderer: texture ", handle.id, " does not exist; drawing untextured"));
  }
  return white;
}

namespace {

int PowerOfTwoAtLeast(int n, int cap) {
  // Starting at 64 spares a small atlas a row of tiny textures as it fills. The cap need not be a
  // power of two: n = 300 gives 512 under a cap of 1024, but 400 under a cap of 400.
  int p = 64;
  while (p < n && p < cap) p *= 2;
  return std::min(p, cap);
}

// Rows [top, bottom) and columns [0, width) of the atlas into the bound texture.
void UploadAtlasRows(const FontAtlas& atlas, int width, int top, int bottom) {
  if (bottom <= top || width <= 0) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Source rows lie atlas.Width() bytes apart while just `width` texels of each are taken, so GL
  // has to be told the row length. It goes back to 0 afterwards, because the other uploads pass
  // tightly packed rows. In an atlas 1024 wide, top = 100 starts reading at byte 102400.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, atlas.Width());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, width, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                  atlas.Coverage().data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(atlas.Width()));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

}  // namespace

// Finds or makes the GL copy of a font atlas and brings it up to date. If the baked part has
// outgrown the texture, that texture is retired and a larger one is filled from the top; if there
// is none yet, one is made; if just the version moved on, the rows that may have changed are sent.
// BeginFrame deletes the retired textures.
GLuint Renderer::Impl::AtlasTexture(const FontAtlas* atlas, glm::vec2& uvScale) {
  const int wantWidth = PowerOfTwoAtLeast(atlas->UsedWidth(), atlas->Width());
  const int wantHeight = PowerOfTwoAtLeast(atlas->UsedHeight(), atlas->Height());
  auto it = atlasTextures.find(atlas);
  if (it != atlasTextures.end() && (wantWidth > it->second.width || wantHeight > it->second.height)) {
    // Baking ran past the texture: text queued this frame keeps the old one (and
    // its coordinates) until the frame is drawn.
    retiredAtlasTextures.push_back(it->second.name);
    atlasTextures.erase(it);
    it = atlasTextures.end();
  }
  if (it == atlasTextures.end()) {
    AtlasUpload upload;
    upload.width = wantWidth;
    upload.height = wantHeight;
    glGenTextures(1, &upload.name);
    glBindTexture(GL_TEXTURE_2D, upload.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, upload.width, upload.height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The rest of the texture is never sampled: every glyph has a blank texel
    // around it inside the used part.
    UploadAtlasRows(*atlas, upload.width, 0, atlas->UsedHeight());
    upload.version = atlas->Version();
    upload.uploadedTop = atlas->ShelfTop();
    it = atlasTextures.emplace(atlas, upload).first;
  } else if (it->second.version != atlas->Version()) {
    // Glyphs baked since the last upload lie on the shelves from the one being
    // filled then; existing ones keep their place, so text already queued this
    // frame stays right.
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    UploadAtlasRows(*atlas, it->second.width, it->second.uploadedTop, atlas->UsedHeight());
    it->second.version = atlas->Version();
    it->second.uploadedTop = atlas->ShelfTop();
  }
  // Glyph coordinates are fractions of the whole atlas, while the texture may hold just its first
  // rows and columns. For an atlas 1024 wide and a texture 256 wide the factor is 4: u = 0.1
  // becomes 0.4, and both mean texel 102.4.
  uvScale = {static_cast<float>(atlas->Width()) / static_cast<float>(it->second.width),
             static_cast<float>(atlas->Height()) / static_cast<float>(it->second.height)};
  return it->second.name;
}

// --- Render targets ----------------------------------------------------------------------

void Renderer::Impl::DestroyTargets() {
  const GLuint fbos[] = {msaaFbo, resolveFbo, fxaaFbo};
  const GLuint rbs[] = {msaaColor, msaaDepth, resolveDepth};
  for (GLuint f : fbos) {
    if (f != 0) glDeleteFramebuffers(1, &f);
  }
  for (GLuint r : rbs) {
    if (r != 0) glDeleteRenderbuffers(1, &r);
  }
  if (resolveColor != 0) glDeleteTextures(1, &resolveColor);
  if (fxaaColor != 0) glDeleteTextures(1, &fxaaColor);
  msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
  fxaaFbo = fxaaColor = 0;
  targetWidth = targetHeight = 0;
  haveFrame = false;
}

// Keeps the targets while the size stays the same and rebuilds them all otherwise. Multisampling
// and FXAA are optional: if one cannot be made, its setting is turned off and the frame goes on. A
// failure of the plain buffer returns false with everything destroyed again.
bool Renderer::Impl::EnsureTargets(int w, int h) {
  if (w == targetWidth && h == targetHeight && resolveFbo != 0) return true;
  // The frame in flight holds the old targets until it is drawn: let it finish, so
  // they are freed before the new ones are made rather than alongside them.
  if (resolveFbo != 0) glFinish();
  DestroyTargets();
  if (samples > 0 && !MakeMsaaTargets(samples, w, h, msaaColor, msaaDepth, msaaFbo)) {
    // Multisampling is a nicety: fall back to the plain buffer.
    LogWarning(Cat("renderer: ", samples, "x multisampled framebuffer unavailable; rendering without"));
    // MakeMsaaTargets leaves its objects behind when it fails, so they are freed here. Setting
    // samples to 0 makes the code below give the plain target a depth buffer, and lets FXAA step
    // in if it was asked for.
    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    msaaFbo = msaaColor = msaaDepth = 0;
    samples = 0;
  }
  resolveColor = MakeTargetTexture(w, h, GL_NEAREST);
  glGenFramebuffers(1, &resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
  // Multisampled, the world has its own depth buffer and the UI drawn here needs none.
  if (samples == 0) {
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
  }
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && FxaaActive()) {
    if (EnsurePostProgram()) {
      fxaaColor = MakeTargetTexture(w, h, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glGenFramebuffers(1, &fxaaFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fxaaFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fxaaColor, 0);
      // The depth buffer is shared with the plain target. It exists here because FxaaActive
      // requires samples to be 0, the same condition under which it was made above. RenderFxaa
      // draws with the depth test off, so the sharing causes no clash.
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
    }
    // fxaaFbo is still 0 when the shader did not compile, so that is tested first; otherwise the
    // status asked for is that of the framebuffer bound just above.
    if (fxaaFbo == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Smoothing is a nicety too: draw the world straight into the plain buffer.
      LogWarning("renderer: the FXAA pass is unavailable; rendering without");
      if (fxaaFbo != 0) glDeleteFramebuffers(1, &fxaaFbo);
      if (fxaaColor != 0) glDeleteTextures(1, &fxaaColor);
      fxaaFbo = fxaaColor = 0;
      fxaa = false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    LogError(Cat("renderer: cannot create a ", w, "x", h, " framebuffer"));
    DestroyTargets();
    return false;
  }
  // The size is recorded last, so a failed attempt does not pass the early return at the top and
  // the next frame tries again.
  targetWidth = w;
  targetHeight = h;
  return true;
}

void Renderer::Impl::DestroyScaledTargets() {
  SceneTargets& t = scaled;
  for (GLuint f : {t.msaaFbo, t.fbo, t.smoothFbo}) {
    if (f != 0) glDeleteFramebuffers(1, &f);
  }
  for (GLuint r : {t.msaaColor, t.msaaDepth, t.depth}) {
    if (r != 0) glDeleteRenderbuffers(1, &r);
  }
  for (GLuint c : {t.color, t.smoothColor}) {
    if (c != 0) glDeleteTextures(1, &c);
  }
  t = SceneTargets{};
}

// Makes the targets for the reduced 3D view. They are kept while size, sample count and smoothing
// all match, so a change of those settings is noticed here without the size reset that the
// full-size targets need.
bool Renderer::Impl::EnsureScaledTargets(int w, int h) {
  SceneTargets& t = scaled;
  const bool smooth = FxaaActive();
  if (t.fbo != 0 && t.width == w && t.height == h && t.samples == samples && t.fxaa == smooth) return true;
  DestroyScaledTargets();
  t.color = MakeTargetTexture(w, h, GL_LINEAR);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok && samples > 0) ok = MakeMsaaTargets(samples, w, h, t.msaaColor, t.msaaDepth, t.msaaFbo);
  // FXAA runs at the scaled size, where the steps are one texel wide, before the stretch.
  if (ok && smooth && EnsurePostProgram()) {
    t.smoothColor = MakeTargetTexture(w, h, GL_LINEAR);
    glGenFramebuffers(1, &t.smoothFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.smoothFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.smoothColor, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      LogWarning("renderer: the FXAA pass is unavailable at the scaled size; the scene is stretched unsmoothed");
      glDeleteFramebuffers(1, &t.smoothFbo);
      glDeleteTextures(1, &t.smoothColor);
      t.smoothFbo = t.smoothColor = 0;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    LogError(Cat("renderer: cannot create a ", w, "x", h, " scaled scene framebuffer; drawing at full size"));
    DestroyScaledTargets();
    return false;
  }
  t.width = w;
  t.height = h;
  t.samples = samples;
  // This records that smoothing was wanted, not that it worked. After a failure smoothFbo is 0,
  // yet the early return still matches, so the attempt and its warning are not repeated each
  // frame.
  t.fxaa = smooth;
  return true;
}

// The 3D view at the scaled size, then stretched over the whole of the frame's plain
// target, ready for the UI.
void Renderer::Impl::RenderScaledScene() {
  const glm::ivec2 size = ScaledSize();
  const int w = size.x, h = size.y;
  SceneTargets& t = scaled;
  // EndFrame has made both sets of targets by now. A 1280x720 frame at a scale of 0.5 is drawn at
  // 640x360, resolved or smoothed at that size, and then stretched to 1280x720.
  glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo != 0 ? t.msaaFbo : t.fbo);
  glViewport(0, 0, w, h);
  RenderWorld();
  if (t.msaaFbo != 0) {
    // GL does not let one blit both resolve samples and change the size, so the multisampled image
    // goes into the plain scaled buffer first and is stretched from there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else if (t.smoothFbo != 0) {
    RenderFxaa(t.color, t.smoothFbo, w, h);
  }
  // smoothFbo is made only with multisampling off, so at most one of the branches above applies.
  // With neither, t.fbo already holds the scene.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.smoothFbo != 0 ? t.smoothFbo : t.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
  glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // RenderUi binds no target and sets no viewport of its own, so the plain buffer and the full
  // size are left set for it.
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glViewport(0, 0, width, height);
}

// World, sky and billboards into the bound target over the set viewport.
void Renderer::Impl::RenderWorld() {
  // glClear obeys the scissor box and the depth mask. A scissor left on would clear part of the
  // target, and with depth writes off the old depths would stay, so both are set before the clear.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(params.skyColor.r, params.skyColor.g, params.skyColor.b, 1.0f);
  glDepthMask(GL_TRUE);
  // The sky, drawn after the opaque world, writes every sample nothing opaque covers:
  // the colour needs no clear then (a multisampled one is megabytes of writes).
  glClear(params.drawSky && sky.Ready() ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The inverse of the view matrix takes camera space to world space, so its fourth column is the
  // camera's position: a view that shifts the world by (0, 0, -5) gives an eye at (0, 0, 5).
  const glm::vec3 eye = glm::vec3(glm::inverse(params.view)[3]);
  RenderScene();
  RenderBillboards(alphaBillboards, false, eye);
  RenderBillboards(additiveBillboards, true, eye);
}

// --- Frame recording -------------------------------------------------------------------

bool Renderer::Impl::Recording(const char* what) {
  // The warning is given once and armed again when EndFrame closes a frame, so a misplaced call in
  // a loop does not fill the log.
  if (inFrame) return true;
  if (!warnedOutsideFrame) {
    LogWarning(Cat("renderer: ", what, " outside BeginFrame/EndFrame is ignored"));
    warnedOutsideFrame = true;
  }
  return false;
}

// Opens a frame: settles its size, copies the parameters and empties the lists of the one before.
// No drawing happens here. An unusable size is clamped, not refused, so 0x720 is recorded as 1x720
// and the calls that follow still have a frame to go to.
void Renderer::BeginFrame(int width, int height, const FrameParams& params) {
  Impl& m = *impl_;
  if (!m.initialized) {
    LogError("renderer: BeginFrame before Init");
    return;
  }
  if (m.inFrame) LogWarning("renderer: BeginFrame while a frame is open; the open frame is dropped");
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
    const int w = std::clamp(width, 1, static_cast<int>(maxSize));
    const int h = std::clamp(height, 1, static_cast<int>(maxSize));
    LogWarning(Cat("renderer: frame size ", width, "x", height, " is not usable; using ", w, "x", h));
    width = w;
    height = h;
  }
  m.inFrame = true;
  m.width = width;
  m.height = height;
  m.params = params;
  m.drawList.Clear();
  m.painted.clear();
  m.alphaBillboards.clear();
  m.additiveBillboards.clear();
  m.uiBatcher.Clear();
  // The last frame, which drew from them, has been submitted.
  for (GLuint name : m.retiredAtlasTextures) glDeleteTextures(1, &name);
  m.retiredAtlasTextures.clear();
  m.stats = FrameStats{};
}

// Queues one mesh unless the id is unknown or the alpha is 0 or less. Ids are stored, not GL
// names, and they are looked up again when the frame is drawn.
void Renderer::Draw(const DrawItem& item) {
  Impl& m = *impl_;
  if (!m.Recording("Draw")) return;
  if (m.meshes.find(item.mesh.id) == m.meshes.end()) {
    if (m.warnedMeshes.insert(item.mesh.id).second) {
      LogWarning(Cat("renderer: mesh ", item.mesh.id, " does not exist; draw skipped"));
    }
    return;
  }
  if (item.color.a <= 0.0f) return;
  // The choice of list also decides the blending: RenderPainted draws with blending off, so a
  // painted item comes out opaque at any alpha above 0.
  if (item.paint.enabled) {
    m.painted.push_back(Impl::PaintedItem{item.mesh.id,
                                          MakeInstance(item.model, item.color, item.emissive, item.uvOffset, item.uvScale),
                                          item.paint});
    return;
  }
  m.drawList.Add(item.mesh.id, item.texture.id, item.model, item.color, item.emissive, item.uvOffset,
                 item.uvScale);
}

void Renderer::DrawBillboards(std::span<const Billboard> billboards, bool additive) {
  Impl& m = *impl_;
  if (!m.Recording("DrawBillboards")) return;
  auto& list = additive ? m.additiveBillboards : m.alphaBillboards;
  for (const Billboard& b : billboards) list.push_back(BillboardInput{b.position, b.size, b.color});
}

void Renderer::DrawRect(const Rect& rect, const glm::vec4& color, float cornerRadius) {
  if (impl_->Recording("DrawRect")) impl_->uiBatcher.FillRect(rect, color, cornerRadius);
}

void Renderer::DrawRectPart(const Rect& rect, const glm::vec4& color, float cornerRadius, const Rect& part) {
  if (impl_->Recording("DrawRectPart")) impl_->uiBatcher.FillRectPart(rect, color, cornerRadius, part);
}

void Renderer::DrawRectOutline(const Rect& rect, const glm::vec4& color, float thickness, float cornerRadius) {
  if (impl_->Recording("DrawRectOutline")) impl_->uiBatcher.OutlineRect(rect, color, thickness, cornerRadius);
}

void Renderer::DrawShadow(const Rect& rect, const glm::vec4& color, float cornerRadius, float blur) {
  if (impl_->Recording("DrawShadow")) impl_->uiBatcher.Shadow(rect, color, cornerRadius, blur);
}

void Renderer::DrawImage(const Rect& rect, TextureHandle texture, const glm::vec4& color, float fillAmount,
                         FillDirection direction, float cornerRadius) {
  Impl& m = *impl_;
  if (!m.Recording("DrawImage")) return;
  // The batcher gets 0 for no texture. The white fallback is turned into 0 as well, so a handle
  // that no longer resolves is treated like an empty one, and RenderUi binds white for both.
  const GLuint name = texture ? m.TextureName(texture) : 0;
  m.uiBatcher.Image(rect, name == m.white ? 0 : name, color, fillAmount, direction, cornerRadius);
}

void Renderer::DrawText(std::string_view utf8, glm::vec2 pos, float pixelSize, const glm::vec4& color,
                        const TextStyle& style) {
  Impl& m = *impl_;
  if (!m.Recording("DrawText") || utf8.empty()) return;
  // MeasureText makes the same choice of face, so a measured width belongs to the face that is
  // then drawn, also when the bold font did not load.
  FontFace& face = style.bold && m.bold.Loaded() ? m.bold : m.regular;
  TextLayout& layout = m.textScratch;
  face.Layout(utf8, pixelSize, style.align, layout);
  if (layout.atlas == nullptr || layout.glyphs.empty()) return;
  glm::vec2 uvScale(1.0f);
  const GLuint texture = m.AtlasTexture(layout.atlas, uvScale);
  // Both factors are 1 when the texture covers the whole atlas, and the glyphs can then be used as
  // they are.
  if (uvScale != glm::vec2(1.0f)) {
    for (PlacedGlyph& g : layout.glyphs) {
      g.u0 *= uvScale.x;
      g.u1 *= uvScale.x;
      g.v0 *= uvScale.y;
      g.v1 *= uvScale.y;
    }
  }
  // The effect size is held between 0 and 16, and a non-finite one becomes 0, which turns the
  // effect off. A shadow of size 4 is moved by (2, 4), to the right and down.
  const float e = std::isfinite(style.effectSize) ? std::clamp(style.effectSize, 0.0f, 16.0f) : 0.0f;
  if (style.effect == TextEffect::Shadow && e > 0.0f) {
    m.uiBatcher.Glyphs(layout, pos + glm::vec2(e * 0.5f, e), texture, style.effectColor);
  } else if (style.effect == TextEffect::Outline && e > 0.0f) {
    // Eight offset copies read as an outline at the small widths the UI uses; they
    // are drawn as one quad a glyph that reads all eight.
    m.uiBatcher.GlyphOutlines(layout, pos, texture, style.effectColor, e);
  }
  // The text is queued after its effect, so that it blends over the shadow or outline and is not
  // covered by it.
  m.uiBatcher.Glyphs(layout, pos, texture, color);
}

void Renderer::DrawImageRotated(const Rect& rect, TextureHandle texture, const glm::vec4& color, float radians) {
  Impl& m = *impl_;
  if (!m.Recording("DrawImageRotated")) return;
  const GLuint name = texture ? m.TextureName(texture) : 0;
  m.uiBatcher.RotatedImage(rect, name == m.white ? 0 : name, color, radians);
}

glm::vec2 Renderer::MeasureText(std::string_view utf8, float pixelSize, bool bold) {
  Impl& m = *impl_;
  FontFace& face = bold && m.bold.Loaded() ? m.bold : m.regular;
  return face.Measure(utf8, pixelSize);
}

void Renderer::PushClipRect(const Rect& rect) {
  if (impl_->Recording("PushClipRect")) impl_->uiBatcher.PushClip(rect);
}

void Renderer::PopClipRect() {
  if (impl_->Recording("PopClipRect")) impl_->uiBatcher.PopClip();
}

// --- Rendering ------------------------------------------------------------------------------

void Renderer::Impl::RenderScene() {
  // Draws the opaque batches near to far with the painted bodies slipped in by depth, then the
  // sky, then the blended batches. This relies on the draw list placing blended batches after the
  // opaque ones, because finishOpaque runs once, at the first blended batch.
  drawList.Build(params.view);
  const auto instances = drawList.Instances();
  const glm::mat4 viewProjection = Projection() * params.view;
  const glm::vec3 eye = glm::vec3(glm::inverse(params.view)[3]);
  glm::vec3 toLight = -params.lightDirection;
  // A direction of zero length cannot be normalised without giving NaN, so the light then comes
  // from straight above.
  toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
  PreparePainted();
  constexpr float kAll = -std::numeric_limits<float>::infinity();
  // Painted bodies are opaque, and the sky fills only what nothing opaque covers:
  // both go in before anything see-through.
  auto finishOpaque = [&] {
    RenderPainted(viewProjection, eye, toLight, kAll);
    if (params.drawSky) sky.Draw(viewProjection, eye, params.skyColor, params.horizonColor);
  };
  if (instances.empty()) {
    // Without ordinary meshes there may still be painted bodies and a sky, so they are drawn
    // before leaving.
    finishOpaque();
    return;
  }
  StreamUpload(instanceBuffer, instanceCapacity, instances.data(), instances.size_bytes());
  glActiveTexture(GL_TEXTURE0);
  const MeshProgram* bound = nullptr;
  // Batches go nearest first, so the two programs take turns: each gets the frame's
  // uniforms once.
  bool uniformsSet[2] = {false, false};
  // Binds a program unless it was the last one bound, and sets its uniforms on its first turn. A
  // program keeps its uniform values while another is in use, so coming back to it needs no second
  // upload. `bound` mirrors GL's state, and code that lets another program take over must set it
  // to null.
  auto use = [&](const MeshProgram& mp) {
    if (bound == &mp) return;
    bound = &mp;
    glUseProgram(mp.program);
    bool& set = uniformsSet[&mp == &texturedMesh ? 1 : 0];
    if (set) return;
    set = true;
    mp.scene.Set(params, viewProjection, toLight, eye);
    glUniform1i(mp.texture, 0);
  };

  bool blending = false;
  bool paintedDone = false;
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  for (const MeshBatch& batch : drawList.Batches()) {
    // A larger view-space z is nearer. With painted items at -5 and -30 and an opaque batch whose
    // nearest copy is at -10, the item at -5 goes in before the batch, and the one at -30 waits
    // for a later batch or for finishOpaque. The order saves shading hidden pixels; the depth test
    // decides what is seen.
    if (batch.blended && !paintedDone) {
      paintedDone = true;
      finishOpaque();
      bound = nullptr;  // the paint and sky programs took over: bind the mesh program again
      glActiveTexture(GL_TEXTURE0);
    } else if (!batch.blended && paintedNext < paintedOrder.size() &&
               paintedDepth[paintedOrder[paintedNext]] > batch.nearestDepth) {
      // The painted bodies nearer than this batch's nearest copy go in first.
      RenderPainted(viewProjection, eye, toLight, batch.nearestDepth);
      bound = nullptr;
      glActiveTexture(GL_TEXTURE0);
    }
    // A mesh destroyed after it was queued this frame is simply not drawn.
    const auto found = meshes.find(batch.mesh);
    if (found == meshes.end()) continue;
    const GpuMesh& gm = found->second;
    // No branch turns blending off again, because opaque batches do not follow blended ones. The
    // state is put back after the loop.
    if (batch.blended != blending) {
      blending = batch.blended;
      // Blended items keep culling (a see-through box blends once, at its alpha) but
      // leave depth alone so what lies behind them still draws.
      if (blending) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      }
    }
    // A texture that is gone draws untextured, as the plain program does.
    const GLuint texture = TextureName(TextureHandle{batch.texture});
    if (texture == white) {
      use(plainMesh);
    } else {
      use(texturedMesh);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(gm.vao);
    BindInstanceAttributes(instanceBuffer, batch.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.instanceCount));
    ++stats.meshDrawCalls;
    stats.meshInstances += static_cast<int>(batch.instanceCount);
    // Widened to 64 bits before the multiplication, so that many copies of a large mesh do not
    // overflow: 3000 indices are 1000 triangles, and 50 instances count as 50000.
    stats.meshTriangles += static_cast<int64_t>(gm.indexCount / 3) * batch.instanceCount;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // When no blended batch came up, the remaining painted bodies and the sky have not been drawn
  // yet.
  if (!paintedDone) finishOpaque();
}

void Renderer::Impl::PreparePainted() {
  // Both are reset before the early return, so a frame without painted items leaves RenderPainted
  // nothing from the frame before.
  paintedNext = 0;
  paintedOrder.clear();
  if (painted.empty()) return;
  paintedInstances.clear();
  paintedDepth.resize(painted.size());
  for (uint32_t i = 0; i < painted.size(); ++i) {
    paintedInstances.push_back(painted[i].data);
    // model[3] is the translation column, so this is the depth of the item's origin and not of its
    // nearest point. A large body may therefore go in slightly out of order, which costs some
    // extra shading but does not change the picture.
    paintedDepth[i] = SortDepth((params.view * painted[i].data.model[3]).z);
    paintedOrder.push_back(i);
  }
  // Ties keep the queue order, with no scratch allocated for a stable sort.
  std::sort(paintedOrder.begin(), paintedOrder.end(), [&](uint32_t a, uint32_t b) {
    return paintedDepth[a] != paintedDepth[b] ? paintedDepth[a] > paintedDepth[b] : a < b;
  });
  StreamUpload(paintBuffer, paintCapacity, paintedInstances.data(), paintedInstances.size() * sizeof(InstanceData));
}

// Draws from the cursor onwards until it meets an item that is not nearer than `depth`. The order
// is nearest first, so the items behind that one can wait as well. The call changes the program,
// vertex array and texture bindings, which is why RenderScene resets its own record afterwards.
void Renderer::Impl::RenderPainted(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& toLight,
                                   float depth) {
  if (paintedNext >= paintedOrder.size()) return;
  glUseProgram(paintProgram);
  // A program keeps its uniforms: the frame's go in at its first turn.
  if (paintedNext == 0) {
    paint.scene.Set(params, viewProjection, toLight, eye);
    glUniform1i(paint.decal, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  for (; paintedNext < paintedOrder.size(); ++paintedNext) {
    const uint32_t i = paintedOrder[paintedNext];
    // Minus infinity is tested by itself, so the closing call draws whatever is left, whatever its
    // depth value.
    if (depth != -std::numeric_limits<float>::infinity() && !(paintedDepth[i] > depth)) break;
    const PaintedItem& p = painted[i];
    const auto found = meshes.find(p.mesh);
    // continue still moves the cursor on, so an item whose mesh was destroyed is passed over once
    // and does not hold up the rest.
    if (found == meshes.end()) continue;
    const PaintParams& q = p.paint;
    glUniform4fv(paint.paint, 1, glm::value_ptr(q.paint));
    glUniform4fv(paint.pearl, 1, glm::value_ptr(q.pearl));
    glUniform4fv(paint.decalColor, 1, glm::value_ptr(q.decalColor));
    glUniform1f(paint.decalSize, std::isfinite(q.decalSize) ? q.decalSize : 1.0f);
    glUniform1f(paint.decalOpacity, std::isfinite(q.decalOpacity) ? q.decalOpacity : 1.0f);
    glUniform1f(paint.gloss, q.gloss);
    glUniform1f(paint.metallic, q.metallic);
    const GLuint decal = TextureName(q.decal);
    // The sampler gets a texture either way, the white one if need be, and this flag tells the
    // shader whether it is a decal. A handle that no longer resolves gives 0 too.
    glUniform1f(paint.hasDecal, q.decal && decal != white ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, decal);
    glBindVertexArray(found->second.vao);
    // The instance is found by i, the position in the queue, and not by paintedNext: the buffer
    // was filled in queue order, not in drawing order.
    BindInstanceAttributes(paintBuffer, i);
    glDrawElementsInstanced(GL_TRIANGLES, found->second.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++stats.meshDrawCalls;
    ++stats.meshInstances;
  }
  glBindVertexArray(0);
}

// Draws one list of billboards with a single call. The alpha list and the additive list share the
// vertex buffer and the scratch vectors, so one has to be uploaded and drawn before the other is
// expanded.
void Renderer::Impl::RenderBillboards(const std::vector<BillboardInput>& list, bool additive, const glm::vec3& eye) {
  if (list.empty()) return;
  std::vector<BillboardVertex>& vertices = billboardVertices;
  vertices.clear();
  ExpandBillboards(list, params.view, vertices, billboardScratch);
  if (vertices.empty()) return;
  StreamUpload(billboardBuffer, billboardCapacity, vertices.data(), vertices.size() * sizeof(BillboardVertex));
  const glm::mat4 viewProjection = Projection() * params.view;
  glUseProgram(billboardProgram);
  glUniformMatrix4fv(billboard.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(billboard.fogColor, 1, glm::value_ptr(params.fogColor));
  glUniform1f(billboard.fogDensity, std::max(params.fogDensity, 0.0f));
  glUniform3fv(billboard.cameraPosition, 1, glm::value_ptr(eye));
  glEnable(GL_BLEND);
  // Additive blending adds colour times alpha to what is there, so overlapping glows grow
  // brighter: 0.5 at alpha 0.4 over 0.3 gives 0.5. The second pair of factors leaves the target's
  // alpha as it was.
  if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  glDisable(GL_CULL_FACE);
  // Depth is still tested but not written, so the world in front hides a billboard while
  // billboards do not cut pieces out of each other.
  glDepthMask(GL_FALSE);
  glBindVertexArray(billboardVao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  // Back to the blend function that EndFrame chose. RenderScene and RenderUi turn blending on
  // without setting a function, so an additive one left here would spoil the interface.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  stats.billboards += static_cast<int>(vertices.size() / 6);
}

void Renderer::Impl::RenderUi() {
  const auto vertices = uiBatcher.Vertices();
  if (vertices.empty()) return;
  StreamUpload(uiBuffer, uiCapacity, vertices.data(), vertices.size_bytes());
  // The uniforms go to all four programs up front, so the loop below can switch between them
  // without setting any. The size is that of the whole frame, even when the 3D view was drawn
  // smaller.
  for (const UiProgram& u : ui) {
    glUseProgram(u.program);
    glUniform2f(u.screenSize, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(u.texture, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  GLuint program = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBindVertexArray(uiVao);
  for (const UiBatch& batch : uiBatcher.Batches()) {
    if (batch.clipped) {
      // The clip rectangle is widened to whole pixels, so partly covered ones at its edge are
      // kept. In a frame 720 high, y = 10.5 and h = 20 give y0 = 10 and y1 = 31, so the scissor
      // starts at 720 - 31 = 689 and is 21 high. A negative size would be a GL error, hence the
      // max calls.
      const int x0 = static_cast<int>(std::floor(batch.clip.x));
      const int y0 = static_cast<int>(std::floor(batch.clip.y));
      const int x1 = static_cast<int>(std::ceil(batch.clip.x + batch.clip.w));
      const int y1 = static_cast<int>(std::ceil(batch.clip.y + batch.clip.h));
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));  // GL's y runs up
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    const GLuint wanted = ui[static_cast<int>(batch.kind)].program;
    if (wanted != program) glUseProgram(program = wanted);
    if (batch.kind != UiKind::Shape) glBindTexture(GL_TEXTURE_2D, batch.texture != 0 ? batch.texture : white);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
    ++stats.uiDrawCalls;
    stats.uiQuads += static_cast<int>(batch.vertexCount / 6);
    // The cross product of two edges is twice the triangle's area, which for a rectangle is the
    // area of the whole quad: 100 by 40 adds 4000. Pixels cut away by the clip rectangle are
    // counted as well.
    for (uint32_t q = batch.firstVertex; q + 2 < batch.firstVertex + batch.vertexCount; q += 6) {
      const glm::vec2 e1 = vertices[q + 1].position - vertices[q].position;
      const glm::vec2 e2 = vertices[q + 2].position - vertices[q].position;
      stats.uiPixels += std::abs(e1.x * e2.y - e1.y * e2.x);
    }
  }
  glBindVertexArray(0);
  // The scissor must be off again, since glBlitFramebuffer obeys it and EndFrame may copy the
  // frame to the window next.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// The 3D image in `source`, smoothed, into `target` (the plain buffer the UI is then
// drawn over, or the scaled one stretched onto it).
void Renderer::Impl::RenderFxaa(GLuint source, GLuint target, int w, int h) {
  // Draws a single triangle to run the smoothing shader over the target. `source` must not be the
  // texture attached to `target`, as reading a texture while drawing into it is undefined.
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(postProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glUniform1i(post.scene, 0);
  // The size of one pixel in texture coordinates, 1/1280 by 1/720 for a 1280x720 image, by which
  // the shader can step to neighbouring pixels.
  glUniform2f(post.texel, 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
  glBindVertexArray(postVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void Renderer::EndFrame() {
  Impl& m = *impl_;
  if (!m.inFrame) {
    LogWarning("renderer: EndFrame without BeginFrame");
    return;
  }
  // The frame is closed before the targets are made. If that fails, this frame is lost and
  // ReadPixels has nothing to give, but the next BeginFrame starts normally and LastFrameStats
  // still describes the frame before.
  m.inFrame = false;
  m.warnedOutsideFrame = false;
  if (!m.EnsureTargets(m.width, m.height)) return;
  // The state the world passes start from; they put back what they change, so the order below can
  // count on it. GL_LEQUAL also lets a surface through at a depth equal to the one stored.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // A mirrored projection turns counter-clockwise triangles clockwise on screen.
  glFrontFace(m.params.mirrorX ? GL_CW : GL_CCW);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The extra targets are made just when the frame uses them. If they cannot be made, the frame is
  // drawn at full size instead of being lost.
  const bool scaled = m.SceneScaled() && m.EnsureScaledTargets(m.ScaledSize().x, m.ScaledSize().y);
  if (scaled) {
    m.RenderScaledScene();
  } else {
    const bool smooth = m.FxaaActive() && m.fxaaFbo != 0;
    // The world goes into the multisampled buffer, the FXAA source or the plain buffer itself. The
    // first two need the second step below to reach resolveFbo.
    glBindFramebuffer(GL_FRAMEBUFFER, m.samples > 0 ? m.msaaFbo : smooth ? m.fxaaFbo : m.resolveFbo);
    glViewport(0, 0, m.width, m.height);
    m.RenderWorld();
    if (m.samples > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, m.msaaFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.resolveFbo);
      glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, m.resolveFbo);
    } else if (smooth) {
      m.RenderFxaa(m.fxaaColor, m.resolveFbo, m.width, m.height);
    }
  }
  // The UI smooths its own edges: it is drawn after the world's anti-aliasing, into
  // the plain full-size buffer, rather than blended once per sample or scaled.
  m.RenderUi();
  if (m.uiBatcher.ClipDepth() != 0) LogWarning("renderer: PushClipRect without PopClipRect this frame");

  if (m.options.presentToWindow) {
    // Show the frame in the window (its drawable is the size given to BeginFrame).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
    // Framebuffer 0 is the window's own. The image is copied into it here, but the swap that shows
    // it is left to the caller.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!m.options.presentToWindow) {
    // The fence waited for belongs to the frame before, and a new one is then set behind this
    // frame. The wait ends after 2,000,000,000 ns, two seconds, and work goes on regardless. The
    // flush bit makes sure the fence has been sent to the GPU, since one still queued might not
    // signal.
    if (m.frameFence) {
      glClientWaitSync(m.frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 2'000'000'000);
      glDeleteSync(m.frameFence);
    }
    m.frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }
  m.haveFrame = true;
  // Copied at the end, so LastFrameStats keeps giving the numbers of a finished frame while the
  // next one is being recorded.
  m.lastStats = m.stats;
}

const FrameStats& Renderer::LastFrameStats() const { return impl_->lastStats; }

// Reads the finished picture, world and interface together, from the plain target and not from the
// window, so it also works offscreen. When there is no finished frame it returns false and leaves
// the outputs untouched.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  if (!m.haveFrame) {
    LogWarning("renderer: ReadPixels before any finished frame");
    return false;
  }
  width = m.targetWidth;
  height = m.targetHeight;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<uint8_t> raw(row * static_cast<std::size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's first row is the bottom one; images start at the top.
  rgba.resize(raw.size());
  // Image row y comes from GL row height - 1 - y: with 3 rows, image row 0 is copied from row 2,
  // row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height; ++y) {
    std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                rgba.data() + static_cast<std::size_t>(y) * row);
  }
  return glGetError() == GL_NO_ERROR;
}

// Uses ReadPixels, so a frame must have been finished first, and the rows already run from the top
// as stb_image_write expects. Its last argument is the distance between rows in bytes, w * 4 for
// packed RGBA.
bool Renderer::SaveScreenshotPng(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) return false;
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
  if (stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) == 0) {
    LogError(Cat("renderer: cannot write screenshot ", path));
    return false;
  }
  LogInfo(Cat("renderer: screenshot saved to ", path));
  return true;
}

// Generates the common world textures and uploads them; Init must have completed. An upload that
// fails logs an error and leaves an empty handle in its field while the others are still made, and
// a mesh drawn with an empty handle is untextured. The renderer keeps the GL textures until
// Destroy or Release.
StandardTextures UploadStandardTextures(Renderer& renderer) {
  StandardTextures t;
  t.grass = renderer.UploadTexture(texgen::GrassNoise());
  t.dirt = renderer.UploadTexture(texgen::Dirt());
  t.wood = renderer.UploadTexture(texgen::WoodPlanks());
  t.straw = renderer.UploadTexture(texgen::Straw());
  t.checker = renderer.UploadTexture(texgen::Checker());
  t.shadow = renderer.UploadTexture(texgen::SoftShadow(), TextureOptions{false, true});
  t.fade = renderer.UploadTexture(texgen::VerticalFade(), TextureOptions{false, true});
  return t;
}

}  // namespace eng::gl
