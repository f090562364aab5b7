#pragma once
// From the game's camera to the renderer's matrices. The world is left-handed
// (+X right, +Y up, +Z ahead); the renderer's eye space is GL's right-handed one
// (looking down -Z). The view turns the camera half a turn about its up axis so it
// looks down -Z, which puts the camera's +X on the eye's -X; FrameParams::mirrorX then
// mirrors the projection so world +X shows on the right of the screen.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/math.h"

namespace app::frontend {

struct CameraLens {
  float fieldOfViewDegrees = 55.f;  // vertical
  float nearClip = 0.3f;
  float farClip = 600.f;
};

// World to eye for a camera at `position` turned by `rotation` (scale ignored).
glm::mat4 ViewMatrix(eng::Vec3 position, eng::Quat rotation);
// GL perspective; bad values (zero or negative sizes, near >= far) fall back to sane ones.
glm::mat4 ProjectionMatrix(const CameraLens& lens, float aspect);

// Where a world point lands in window pixels (origin top left, y down) with the
// mirrored projection; false when it is behind the camera.
bool WorldToScreen(const glm::mat4& view, const glm::mat4& projection, eng::Vec3 world, glm::vec2 size,
                   glm::vec2& out);

// The on-screen heading of a ground direction for a camera turned by `rotation`:
// 0 straight ahead (up the screen), positive clockwise (towards the right), radians.
float ScreenHeading(eng::Quat cameraRotation, eng::Vec3 groundDirection);

}  // namespace app::frontend
