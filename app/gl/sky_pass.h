#pragma once
// The sky behind the world: a full-screen pass on the far plane, from the sky's
// colour overhead down to its horizon colour (the fog's colour, so the fogged
// distance meets the sky without a seam). Drawn after the opaque world and before
// anything blended, so only the pixels left uncovered run its shader. Needs a
// current GL context.
#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/gl/shader_sources.h"

namespace eng::gl {

class SkyPass {
 public:
  bool Init(ShaderDialect dialect);
  bool Ready() const { return program_ != 0; }
  // `viewProjection` as the scene uses it (mirroring included); `eye` the
  // camera's position. Tests depth (less or equal) and leaves it untouched.
  void Draw(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& overhead, const glm::vec3& horizon);
  void Release();

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint inverseViewProjection_ = -1, eye_ = -1, overhead_ = -1, horizon_ = -1;
};

}  // namespace eng::gl
