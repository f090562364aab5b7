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
extern const char* const kPaintVertex;
extern const char* const kPaintFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace shaders

}  // namespace eng::gl
