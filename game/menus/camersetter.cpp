/*
 * Schedules an empty operation by its bound name shortly after the component is enabled.
 */
#include "game/menus/camersetter.h"

namespace game {

void camersetter::Bind(eng::TypeBuilder<camersetter>& t) {
  t.field("Cam", &camersetter::Cam).op("Cam_setting", &camersetter::Cam_setting);
}

void camersetter::OnEnable() { Invoke("Cam_setting", 0.6f); }

void camersetter::Cam_setting() {}

}  // namespace game
