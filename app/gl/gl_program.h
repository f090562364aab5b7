#pragma once
// Compiling and linking GLSL programs (needs a current GL context).
#include <string>
#include <string_view>

#include <epoxy/gl.h>

#include "app/gl/shader_sources.h"

namespace eng::gl {

// The dialect the current context speaks: ES contexts get the GLSL ES header.
ShaderDialect CurrentDialect();

// Returns 0 and logs the compiler's message (also into `error` when given) on failure.
GLuint CompileProgram(ShaderDialect dialect, std::string_view vertexBody,
                      std::string_view fragmentBody, std::string_view name,
                      std::string* error = nullptr);

}  // namespace eng::gl
