#pragma once
// GLSL bodies written once for both desktop GL 3.3 core and GLES 3.0: only the
// header line differs, so the same source runs on a desktop and a phone-class GPU.
#include <string>
#include <string_view>

namespace eng::gl {

enum class ShaderDialect { Glsl330, Essl300 };

std::string_view ShaderHeader(ShaderDialect dialect);
std::string ShaderSource(ShaderDialect dialect, std::string_view body);

namespace shaders {
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Put before both mesh bodies: the program for textured meshes.
extern const char* const kTexturedVariant;
extern const char* const kPaintVertex;
extern const char* const kPaintFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;  // flat shapes
// Put before the UI fragment body: the programs for images and for text.
extern const char* const kUiImageVariant;
extern const char* const kUiTextVariant;
// Put before both the UI vertex and fragment bodies: the program for text outlines.
extern const char* const kUiTextOutlineVariant;
extern const char* const kPostVertex;
extern const char* const kFxaaFragment;
}  // namespace shaders

}  // namespace eng::gl
