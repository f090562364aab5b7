// Copying the open-world pick offer into the vehicle manager, and clearing it.
#include "game/level/game_manager.h"
#include "game/vehicle/vehicle_manager.h"

namespace game {

namespace {
// The fallback string is static so that the pointer returned for an absent car stays valid after
// the call.
const char* NameOf(const eng::Ref<eng::GameObject>& car) {
  static const std::string empty;
  return car ? car->name().c_str() : empty.c_str();
}
}  // namespace

// Copies by position and stops at the end of the shorter list: three records and two Car_Data
// entries fill indexes 0 and 1 and drop the third. Entries past the last record keep their old
// contents.
void GameManager::assignCurrentOpenWorldTrackterDataToVehicleManager() {
  std::size_t n = 0;
  for (const CurrentTriggerTrackterData& record : currentTriggerTrackterData) {
    if (n >= vehicleManager->Car_Data.size()) break;
    PlayerData& target = vehicleManager->Car_Data[n];
    target.Car = record.Car;
    target.MeshRenderCarbody = record.MeshRenderCarbody;
    eng::LogInfo(eng::Cat("Data assigned to index ", n, " for car: ", NameOf(record.Car)));
    ++n;
  }
  // A record with an absent car still counts, so this is reached only when one of the lists is
  // empty.
  if (n == 0) eng::LogWarning("No data was assigned. Ensure OpenWorldTrackterData has valid entries.");
}

void GameManager::resetCurrentOpenWorldTrackterData() {
  for (std::size_t i = 0; i < currentTriggerTrackterData.size(); ++i) {
    currentTriggerTrackterData[i].Car.reset();
    currentTriggerTrackterData[i].MeshRenderCarbody.clear();
    eng::LogInfo(eng::Cat("Data reset for index ", i, "."));
  }
  eng::LogInfo("All data in CurrentTriggerTrackterData has been reset.");
}

}  // namespace game
