#include "app/gl/sky_pass.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "app/gl/gl_program.h"

namespace eng::gl {
namespace {

// One triangle that covers the screen, made from the vertex index alone, on the far
// plane: drawn after the opaque world with the depth test, it shades only the pixels
// nothing covers (depth is cleared to the far plane, and the test passes on equal).
// The far plane's point under each corner, in homogeneous world coordinates: it is
// linear across the screen, so interpolating it gives each pixel's own.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray through the pixel, from the far plane back to the eye; its
// height above the horizon mixes the two colours, with a soft band low down.
const char* const kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uOverhead;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - uEye);
  float t = clamp(dir.y / 0.6, 0.0, 1.0);
  t = 1.0 - (1.0 - t) * (1.0 - t);
  fragColor = vec4(mix(uHorizon, uOverhead, t), 1.0);
}
)";

}  // namespace

bool SkyPass::Init(ShaderDialect dialect) {
  if (program_ != 0) return true;
  program_ = CompileProgram(dialect, kSkyVertex, kSkyFragment, "sky");
  if (program_ == 0) return false;
  inverseViewProjection_ = glGetUniformLocation(program_, "uInverseViewProjection");
  eye_ = glGetUniformLocation(program_, "uEye");
  overhead_ = glGetUniformLocation(program_, "uOverhead");
  horizon_ = glGetUniformLocation(program_, "uHorizon");
  // Core profiles draw only with a vertex array bound, even an empty one.
  glGenVertexArrays(1, &vao_);
  return true;
}

void SkyPass::Draw(const glm::mat4& viewProjection, const glm::vec3& eye, const glm::vec3& overhead,
                   const glm::vec3& horizon) {
  if (program_ == 0) return;
  const glm::mat4 inverse = glm::inverse(viewProjection);
  glUseProgram(program_);
  glUniformMatrix4fv(inverseViewProjection_, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(eye_, 1, glm::value_ptr(eye));
  glUniform3fv(overhead_, 1, glm::value_ptr(overhead));
  glUniform3fv(horizon_, 1, glm::value_ptr(horizon));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void SkyPass::Release() {
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (program_ != 0) glDeleteProgram(program_);
  vao_ = 0;
  program_ = 0;
}

}  // namespace eng::gl
