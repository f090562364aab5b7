/*
 * Makes the mesh list a named field that scenes can fill.
 */
#include "game/vehicle/paintable_mesh_set.h"

#include "engine/render/model/render_model.h"

namespace game {
void PaintableMeshSet::Bind(eng::TypeBuilder<PaintableMeshSet>& t) { t.field("meshes", &PaintableMeshSet::meshes); }
}  // namespace game
