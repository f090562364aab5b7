#include "app/gl/shader_sources.h"

namespace eng::gl {

std::string_view ShaderHeader(ShaderDialect dialect) {
  return dialect == ShaderDialect::Glsl330 ? "#version 330 core\n"
                                           : "#version 300 es\nprecision highp float;\n";
}

std::string ShaderSource(ShaderDialect dialect, std::string_view body) {
  std::string out(ShaderHeader(dialect));
  out += body;
  return out;
}

namespace shaders {

// The vertex and per-instance attributes of every mesh program (the renderer's
// instance buffer layout), shared by the mesh and the paint vertex stages.
#define FH_MESH_ATTRIBUTES \
  "layout(location = 0) in vec3 aPosition;\n" \
  "layout(location = 1) in vec3 aNormal;\n" \
  "layout(location = 2) in vec3 aColor;\n" \
  "layout(location = 3) in vec2 aUv;\n" \
  "layout(location = 4) in vec4 iModel0;\n" \
  "layout(location = 5) in vec4 iModel1;\n" \
  "layout(location = 6) in vec4 iModel2;\n" \
  "layout(location = 7) in vec4 iModel3;\n" \
  "layout(location = 8) in vec3 iNormal0;\n" \
  "layout(location = 9) in vec3 iNormal1;\n" \
  "layout(location = 10) in vec3 iNormal2;\n" \
  "layout(location = 11) in vec4 iColor;\n" \
  "layout(location = 12) in vec4 iParams;\n" \
  "layout(location = 13) in vec4 iUv;\n"

// Per-instance model matrix, normal matrix, colour, emissive and UV transform arrive
// as instanced attributes, so one call draws every copy of a mesh.
//
// Faces are flat (every face has its own vertices, all with the face's normal), so
// the warm key light plus the sky/ground ambient is the same over a whole face: it is
// worked out here, per vertex, with the emissive share folded in, and the fragment
// only multiplies by the texture and fogs. Meshes without a texture use the program
// built without TEXTURED, which samples nothing.
const char* const kMeshVertex = FH_MESH_ATTRIBUTES R"(
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform float uFogDensity;

out vec4 vColor;  // lit colour and alpha
out vec4 vFog;    // xyz: offset from the camera in fog lengths; w: share of the fog
#ifdef TEXTURED
out vec2 vUv;
#endif

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float diffuse = max(dot(n, uLightDirection), 0.0);
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColor * diffuse;
  // Emissive parts skip the lighting (and most of the fog) so they glow.
  float glow = clamp(iParams.x, 0.0, 1.0);
  light = mix(light, vec3(1.0), glow) * (1.0 + max(iParams.x - 1.0, 0.0));
  vColor = vec4(aColor * iColor.rgb * light, iColor.a);
  vFog = vec4((world.xyz - uCameraPosition) * uFogDensity, 1.0 - 0.7 * glow);
#ifdef TEXTURED
  vUv = aUv * iUv.zw + iUv.xy;
#endif
  gl_Position = uViewProjection * world;
}
)";

// exp² fog towards the sky colour.
const char* const kMeshFragment = R"(
in vec4 vColor;
in vec4 vFog;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif

uniform vec3 uFogColor;

out vec4 fragColor;

void main() {
#ifdef TEXTURED
  vec4 color = vColor * texture(uTexture, vUv);
#else
  vec4 color = vColor;
#endif
  float fog = (1.0 - exp(-dot(vFog.xyz, vFog.xyz))) * vFog.w;
  fragColor = vec4(mix(color.rgb, uFogColor, fog), color.a);
}
)";

const char* const kTexturedVariant = "#define TEXTURED 1\n";

// The vehicles' paint: the mesh attributes, with the vertex tint and the
// material colour apart so the paint can replace the material's coat.
const char* const kPaintVertex = FH_MESH_ATTRIBUTES R"(
uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vTint;
out vec4 vCoat;
out vec2 vMeshUv;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vTint = aColor;
  vCoat = iColor;
  vMeshUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Paint over the material's coat by the paint's alpha, a pearlescent tint where
// the surface turns away from the eye, one decal centred on every face (sized in
// metres from the face's own UV derivatives, so it is not stretched on long
// faces, and left off faces too narrow for it), then the standard lighting with a gloss highlight and the fog.
const char* const kPaintFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vTint;
in vec4 vCoat;
in vec2 vMeshUv;

uniform sampler2D uDecal;
uniform float uHasDecal;
uniform vec4 uPaint;
uniform vec4 uPearl;
uniform vec4 uDecalColor;
uniform float uDecalSize;
uniform float uDecalOpacity;
uniform float uGloss;
uniform float uMetallic;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPosition;

out vec4 fragColor;

const float kDecalMetres = 0.7;

// The decal's UV on this face; `fits` is 0 on faces too narrow to carry it
// (a slab's thin edge would show a sliver of it).
vec2 DecalUv(out float fits) {
  vec3 dpx = dFdx(vWorld);
  vec3 dpy = dFdy(vWorld);
  vec2 dux = dFdx(vMeshUv);
  vec2 duy = dFdy(vMeshUv);
  float det = dux.x * duy.y - dux.y * duy.x;
  vec2 metres = vec2(1.0);
  if (abs(det) > 1e-12) {
    vec3 dPdu = (dpx * duy.y - dpy * dux.y) / det;
    vec3 dPdv = (dpy * dux.x - dpx * duy.x) / det;
    metres = vec2(length(dPdu), length(dPdv));
  }
  float extent = kDecalMetres * max(uDecalSize, 0.05);
  fits = step(0.35 * extent, min(metres.x, metres.y));
  return (vMeshUv - 0.5) * metres / extent + 0.5;
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float cover = clamp(uPaint.a, 0.0, 1.0);
  vec3 coat = mix(vCoat.rgb, uPaint.rgb, cover);
  float facing = clamp(dot(n, toEye), 0.0, 1.0);
  coat = mix(coat, uPearl.rgb, 0.8 * cover * pow(1.0 - facing, 1.5));
  float fits = 1.0;
  vec2 duv = DecalUv(fits);
  if (uHasDecal > 0.5) {
    vec4 d = texture(uDecal, duv);
    float inside = fits * step(0.0, duv.x) * step(duv.x, 1.0) * step(0.0, duv.y) * step(duv.y, 1.0);
    coat = mix(coat, uDecalColor.rgb * d.rgb, d.a * inside * clamp(uDecalOpacity, 0.0, 1.0));
  }
  vec3 base = coat * vTint;
  float diffuse = max(dot(n, uLightDirection), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  float gloss = clamp(uGloss, 0.0, 1.0);
  float metal = clamp(uMetallic, 0.0, 1.0);
  vec3 h = normalize(uLightDirection + toEye);
  float spec = pow(max(dot(n, h), 0.0), mix(6.0, 90.0, gloss)) * mix(0.05, 0.6, gloss) * step(0.0, diffuse);
  vec3 specColor = mix(vec3(1.0), base, metal);
  vec3 lit = base * (ambient + uLightColor * diffuse) * (1.0 - 0.35 * metal) + specColor * spec * uLightColor;
  float d = length(vWorld - uCameraPosition) * uFogDensity;
  float fog = 1.0 - exp(-d * d);
  fragColor = vec4(mix(lit, uFogColor, fog), vCoat.a);
}
)";

// Billboard corners are expanded on the CPU; the fragment makes a soft round puff.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;

out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;

void main() {
  vCorner = aCorner;
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kBillboardFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;

uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPosition;

out vec4 fragColor;

void main() {
  float r = length(vCorner);
  float alpha = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
  if (alpha <= 0.002) discard;
  float d = length(vWorld - uCameraPosition) * uFogDensity;
  float fog = 1.0 - exp(-d * d);
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), alpha);
}
)";

// UI quads in window pixels. Rounded rectangles, outlines and soft shadows come from
// a signed distance to the rectangle, so corners stay smooth at any size.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aParams;

uniform vec2 uScreenSize;

out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vParams;
#ifdef UI_TEXT_OUTLINE
// The outline copies' whole-pixel offsets, x then y: the straight steps back and
// forth, then the diagonal ones (packed by UiBatcher::GlyphOutlines).
flat out ivec4 vStepX;
flat out ivec4 vStepY;
#endif

void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vParams = aParams;
#ifdef UI_TEXT_OUTLINE
  ivec4 shift = ivec4(0, 6, 12, 18);
  vStepX = ((ivec4(int(aParams.x)) >> shift) & 63) - 32;
  vStepY = ((ivec4(int(aParams.y)) >> shift) & 63) - 32;
#endif
  vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// vShape: xy = pixel offset from the shape's centre, zw = half size.
// vParams: x = corner radius, y = outline thickness (0 fills), w = edge softness in
// pixels. One program per kind of call (UI_IMAGE, UI_TEXT, UI_TEXT_OUTLINE or none
// for flat shapes), so a flat rectangle samples no texture and a glyph computes no
// shape. An outline quad covers its glyph and the eight copies around it: vShape is
// the offset from the glyph's centre and its half size, vParams.w the atlas's u a
// pixel.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vParams;
#ifdef UI_TEXT_OUTLINE
flat in ivec4 vStepX;
flat in ivec4 vStepY;
#endif

uniform sampler2D uTexture;

out vec4 fragColor;

float RoundedBox(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - halfSize + vec2(radius);
  return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  vec4 color = vColor;
#ifdef UI_TEXT
  color.a *= texture(uTexture, vUv).r;
#elif defined(UI_TEXT_OUTLINE)
  // Each copy's coverage here, inside its own glyph box only; what eight blended
  // copies leave of what lies behind is the product of what each leaves.
  vec2 atlas = vec2(textureSize(uTexture, 0));
  vec2 perPixel = vec2(vParams.w, vParams.w * atlas.x / atlas.y);
  vec2 steps[8] = vec2[8](vec2(vStepX.x, 0), vec2(vStepX.y, 0), vec2(0, vStepY.x), vec2(0, vStepY.y),
                          vec2(vStepX.z, vStepY.z), vec2(vStepX.w, vStepY.z), vec2(vStepX.z, vStepY.w),
                          vec2(vStepX.w, vStepY.w));
  float keep = 1.0;
  for (int i = 0; i < 8; ++i) {
    vec2 q = vShape.xy - steps[i];
    vec2 inside = step(-vShape.zw, q) * (vec2(1.0) - step(vShape.zw, q));
    keep *= 1.0 - color.a * inside.x * inside.y * texture(uTexture, vUv - steps[i] * perPixel).r;
  }
  color.a = 1.0 - keep;
#else
#ifdef UI_IMAGE
  color *= texture(uTexture, vUv);
#endif
  float radius = min(vParams.x, min(vShape.z, vShape.w));
  float d = RoundedBox(vShape.xy, vShape.zw, radius);
  float soft = max(vParams.w, 1.0);
  float coverage = clamp(0.5 - d / soft, 0.0, 1.0);
  if (vParams.y > 0.0) coverage *= clamp(0.5 + (d + vParams.y), 0.0, 1.0);
  color.a *= coverage;
#endif
  if (color.a <= 0.001) discard;
  fragColor = color;
}
)";

const char* const kUiImageVariant = "#define UI_IMAGE 1\n";
const char* const kUiTextVariant = "#define UI_TEXT 1\n";
const char* const kUiTextOutlineVariant = "#define UI_TEXT_OUTLINE 1\n";

// A triangle over the whole target from gl_VertexID alone (no vertex buffer).
const char* const kPostVertex = R"(
out vec2 vUv;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Edge smoothing of the finished 3D image (FXAA, after Timothy Lottes): the luma of
// the four diagonal neighbours gives the edge's direction, and two filtered taps along
// it blend the step. Where the local contrast is low (texture grain, flat faces) the
// pixel stays as it is. The neighbours are read unfiltered (they sit on texel centres)
// and only two taps are filtered: on a software renderer each filtered tap costs about
// as much as a small draw of the whole screen.
const char* const kFxaaFragment = R"(
in vec2 vUv;

uniform sampler2D uScene;
uniform vec2 uTexel;

out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 lo = max(p - 1, ivec2(0));
  ivec2 hi = min(p + 1, textureSize(uScene, 0) - 1);
  vec3 rgbM = texelFetch(uScene, p, 0).rgb;
  float lumaNW = dot(texelFetch(uScene, ivec2(lo.x, lo.y), 0).rgb, kLuma);
  float lumaNE = dot(texelFetch(uScene, ivec2(hi.x, lo.y), 0).rgb, kLuma);
  float lumaSW = dot(texelFetch(uScene, ivec2(lo.x, hi.y), 0).rgb, kLuma);
  float lumaSE = dot(texelFetch(uScene, ivec2(hi.x, hi.y), 0).rgb, kLuma);
  float lumaM = dot(rgbM, kLuma);
  float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

  vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
  float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 / 8.0), 1.0 / 128.0);
  float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
  dir = clamp(dir * rcpDirMin, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 smoothed = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
  bool edge = lumaMax - lumaMin >= max(1.0 / 24.0, lumaMax * 0.125);
  fragColor = vec4(edge ? smoothed : rgbM, 1.0);
}
)";

}  // namespace shaders
}  // namespace eng::gl
