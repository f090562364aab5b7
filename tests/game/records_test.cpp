/*
 * Checks how car records travel from an open-world pick point to the vehicle manager, and how the
 * saved car selection chooses the meshes to paint. A pick point copies its records into the
 * controller's current offer; the controller then copies that offer into the vehicle manager's car
 * list. Neither copy resizes its destination, so each test sizes the receiving list first.
 * Outcomes are judged by the entries that arrive and by counting log lines.
 */
#include "game/open_world/trackter_data.h"
#include "game/vehicle/paintable_mesh_set.h"
#include "game/vehicle/vehicle_manager.h"
#include "engine/render/model/render_model.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

class RecordsTest : public GameTest {
 protected:
  RecordsTest() {
    eng::Prefs::SetInt("SceneValue", 1);
    gm = MakeController();
    auto scope = engine.Build();
    eng::GameObject* vmObject = engine.CreateObject("VehicleManager");
    vm = vmObject->AddComponent<VehicleManager>();
    paint = vmObject->AddComponent<PaintableMeshSet>();
    vm->ColorController = paint;
    gm->vehicleManager = vm;
    pick = engine.CreateObject("PickPoint")->AddComponent<TrackterData>();
  }
  // The mesh count doubles as a fingerprint: a test that finds two meshes in an entry knows it
  // came from the record built with two.
  OpenWorldTrackterData Record(const std::string& car, int meshes) {
    OpenWorldTrackterData r;
    auto scope = engine.Build();
    r.Car = engine.CreateObject(car);
    for (int i = 0; i < meshes; ++i) r.MeshRenderCarbody.push_back(engine.CreateObject("Mesh")->AddComponent<eng::MeshRenderer>());
    return r;
  }
  GameManager* gm = nullptr;
  VehicleManager* vm = nullptr;
  PaintableMeshSet* paint = nullptr;
  TrackterData* pick = nullptr;
};

// Three records meet two slots: A and B land at 0 and 1, and C produces the single space warning.
// Because something was copied, the "No data" warning must stay away.
TEST_F(RecordsTest, OfferCopiesWhatFitsAndWarnsOfTheRest) {
  gm->currentTriggerTrackterData.resize(2);
  pick->openWorldTrackterData = {Record("A", 1), Record("B", 2), Record("C", 3)};
  pick->assignCurrentOpenWorldTrackterData();
  EXPECT_EQ(gm->currentTriggerTrackterData[0].Car->name(), "A");
  EXPECT_EQ(gm->currentTriggerTrackterData[1].MeshRenderCarbody.size(), 2u);
  EXPECT_EQ(LogLines("Data assigned to index 0 for car: A"), 1);
  EXPECT_EQ(LogLines("Data assigned to index 1 for car: B"), 1);
  EXPECT_EQ(LogLines("Not enough space in CurrentTriggerTrackterData array to assign all OpenWorldTrackterData."), 1);
  EXPECT_EQ(LogLines("No data was assigned"), 0);
}

TEST_F(RecordsTest, EmptyPickPointOnlyWarnsNothingAssigned) {
  gm->currentTriggerTrackterData.resize(2);
  pick->assignCurrentOpenWorldTrackterData();
  EXPECT_EQ(LogLines("No data was assigned. Ensure OpenWorldTrackterData has valid entries."), 1);
  EXPECT_EQ(LogLines("Data assigned to index"), 0);
}

// A shorter offer overwrites only the front: after one new record, index 0 is "New" while index 2
// still holds "Old2". Readers of the offer can therefore meet entries from an earlier pick point.
TEST_F(RecordsTest, EntriesPastTheCopiedOnesKeepWhatTheyHeld) {
  gm->currentTriggerTrackterData.resize(3);
  pick->openWorldTrackterData = {Record("Old0", 0), Record("Old1", 0), Record("Old2", 0)};
  pick->assignCurrentOpenWorldTrackterData();
  pick->openWorldTrackterData = {Record("New", 0)};
  pick->assignCurrentOpenWorldTrackterData();
  EXPECT_EQ(gm->currentTriggerTrackterData[0].Car->name(), "New");
  EXPECT_EQ(gm->currentTriggerTrackterData[2].Car->name(), "Old2");
}

TEST_F(RecordsTest, ToVehicleManagerCopiesAllUpToItsSize) {
  gm->currentTriggerTrackterData.resize(3);
  pick->openWorldTrackterData = {Record("A", 1), Record("B", 1), Record("C", 1)};
  pick->assignCurrentOpenWorldTrackterData();
  // An entry without a car must still be copied and logged, with an empty name after the colon,
  // rather than skipped.
  gm->currentTriggerTrackterData[1].Car.reset();
  vm->Car_Data.resize(2);
  gm->assignCurrentOpenWorldTrackterDataToVehicleManager();
  EXPECT_EQ(vm->Car_Data[0].Car->name(), "A");
  EXPECT_FALSE(vm->Car_Data[1].Car);
  EXPECT_EQ(LogLines("Data assigned to index 1 for car: "), 2);  // once into the offer, once out with no name
  // With no slots at the destination nothing is copied, which gives this test its first "No data"
  // line; the earlier copies each moved at least one entry.
  vm->Car_Data.clear();
  gm->assignCurrentOpenWorldTrackterDataToVehicleManager();
  EXPECT_EQ(LogLines("No data was assigned. Ensure OpenWorldTrackterData has valid entries."), 1);
}

TEST_F(RecordsTest, ResetLogsEachEntryThenTheSummary) {
  gm->currentTriggerTrackterData.resize(3);
  gm->resetCurrentOpenWorldTrackterData();
  EXPECT_EQ(LogLines("Data reset for index 0."), 1);
  EXPECT_EQ(LogLines("Data reset for index 2."), 1);
  EXPECT_EQ(LogLines("All data in CurrentTriggerTrackterData has been reset."), 1);
}

TEST_F(RecordsTest, PaintListFollowsSelectionEmptyPastEnd) {
  PlayerData body, rims;
  body.MeshRenderCarbody = Record("x", 3).MeshRenderCarbody;
  rims.MeshRenderCarbody = Record("y", 2).MeshRenderCarbody;
  vm->Car_Data = {body, rims};
  const struct {
    int selected;
    std::size_t meshes;
  } cases[] = {{0, 3}, {1, 2}, {2, 0}, {7, 0}};
  // Selection 2 equals the list size, so it is the first index past the end. It runs right after a
  // case that left two meshes, which proves the paint list is emptied and not just left alone.
  for (const auto& c : cases) {
    eng::Prefs::SetInt("SelectedCar", c.selected);
    vm->GetSetCarBodyMeshes();
    EXPECT_EQ(paint->meshes.size(), c.meshes) << c.selected;
  }
}

TEST_F(RecordsTest, StartResetsSelectionBeforeManagerLogs) {
  eng::Prefs::SetInt("SelectedCar", 1);
  // The first frame runs the start-up steps. The controller keeps the old selection, 1, but the
  // preference is already 0 when the manager logs it, so the order of those two steps matters.
  Frames(1);
  EXPECT_EQ(gm->Current_Trackter, 1);
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar"), 0);
  EXPECT_EQ(LogLines("SelectdCar:0"), 1);
}

}  // namespace
}  // namespace game::testing
