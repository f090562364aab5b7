/*
 * Fills the GameManager's pick offer from a list of vehicle records, index by index, copying two
 * fields of each. With three records and room for two, the first two are copied and the third is
 * dropped with a warning.
 */
#include "game/open_world/offer_records.h"

#include "game/level/game_manager.h"

namespace game {

void AssignOffer(const std::vector<OpenWorldTrackterData>& records) {
  if (!GameManager::Instance) return;
  auto& offer = GameManager::Instance->currentTriggerTrackterData;
  std::size_t n = 0;
  for (const OpenWorldTrackterData& r : records) {
    // Tested before each write so n stays inside the offer. Slots past the last record keep what
    // they held before.
    if (n >= offer.size()) {
      eng::LogWarning("Not enough space in CurrentTriggerTrackterData array to assign all OpenWorldTrackterData.");
      break;
    }
    offer[n].Car = r.Car;
    offer[n].MeshRenderCarbody = r.MeshRenderCarbody;
    eng::LogInfo(eng::Cat("Data assigned to index ", n, " for car: ", r.Car ? r.Car->name() : std::string()));
    ++n;
  }
  if (n == 0) eng::LogWarning("No data was assigned. Ensure OpenWorldTrackterData has valid entries.");
}

}  // namespace game
