/*
 * Builds the view and projection matrices from the camera, and repeats the same mapping on the CPU
 * to place points and headings on screen. WorldToScreen expects the unmirrored matrices made here
 * and flips x itself.
 */
#include "app/frontend/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

namespace app::frontend {

glm::mat4 ViewMatrix(eng::Vec3 position, eng::Quat rotation) {
  // Normalising first keeps a quaternion that is not of unit length from adding scale to the
  // matrix.
  const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.f), position) * glm::mat4_cast(glm::normalize(rotation));
  // Half a turn about Y: the camera's +Z (ahead) becomes the eye's -Z.
  const glm::mat4 turn = glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, -1.f));
  return turn * glm::inverse(cameraToWorld);
}

glm::mat4 ProjectionMatrix(const CameraLens& lens, float aspect) {
  const float fov = std::isfinite(lens.fieldOfViewDegrees) ? std::clamp(lens.fieldOfViewDegrees, 1.f, 179.f) : 55.f;
  const float nearClip = std::isfinite(lens.nearClip) && lens.nearClip > 0.f ? lens.nearClip : 0.3f;
  float farClip = std::isfinite(lens.farClip) ? lens.farClip : 600.f;
  // A far plane at or before the near one would give a degenerate projection: near 2 with far 1
  // becomes 2 to 2000.
  if (farClip <= nearClip) farClip = nearClip * 1000.f;
  const float a = std::isfinite(aspect) && aspect > 0.f ? aspect : 16.f / 9.f;
  return glm::perspective(glm::radians(fov), a, nearClip, farClip);
}

bool WorldToScreen(const glm::mat4& view, const glm::mat4& projection, eng::Vec3 world, glm::vec2 size,
                   glm::vec2& out) {
  const glm::vec4 clip = projection * view * glm::vec4(world, 1.f);
  // For this projection w is the distance ahead of the eye, so this also prevents a division by
  // zero.
  if (clip.w <= 1e-5f) return false;
  const glm::vec2 ndc(-clip.x / clip.w, clip.y / clip.w);  // x mirrored, as the renderer draws it
  // In a 1920 by 1080 window, (0, 0) lands on (960, 540).
  out = glm::vec2((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y);
  return true;
}

float ScreenHeading(eng::Quat cameraRotation, eng::Vec3 groundDirection) {
  const eng::Vec3 ahead = eng::Forward(cameraRotation);
  const eng::Vec3 right = eng::Right(cameraRotation);
  const glm::vec2 a(ahead.x, ahead.z), r(right.x, right.z);
  const glm::vec2 d(groundDirection.x, groundDirection.z);
  // A camera looking straight down has no ground direction ahead, so world +Z stands in.
  const float alongAhead = glm::dot(d, glm::length(a) > 1e-5f ? glm::normalize(a) : glm::vec2(0.f, 1.f));
  const float alongRight = glm::dot(d, glm::length(r) > 1e-5f ? glm::normalize(r) : glm::vec2(1.f, 0.f));
  if (std::abs(alongAhead) < 1e-6f && std::abs(alongRight) < 1e-6f) return 0.f;
  return std::atan2(alongRight, alongAhead);
}

}  // namespace app::frontend
