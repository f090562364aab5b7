/*
 * Tests the registry that keeps the indicators pointing the player at a target. The fixture builds
 * one engine with a registry, a tagged player, a barn and a silo, and each test runs a frame
 * before it uses them. The tests then add and remove indicators, measure distance and direction to
 * a target, and destroy objects to see that the registry lets go of them. Removal by destruction
 * is checked after a further frame.
 */
#include "services/arrows/target_arrows.h"

#include <gtest/gtest.h>

namespace svc {
namespace {

class ArrowsTest : public ::testing::Test {
 protected:
  ArrowsTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    auto scope = engine.Build();
    reg = engine.CreateObject("TargetArrows")->AddComponent<TargetArrowRegistry>();
    player = engine.CreateObject("Tractor");
    player->SetTag("Player");
    barn = engine.CreateObject("Barn");
    barn->transform().SetPosition(eng::Vec3(30.f, 5.f, 40.f));
    silo = engine.CreateObject("Silo");
  }
  ~ArrowsTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }
  eng::Engine engine;
  TargetArrowRegistry* reg = nullptr;
  eng::GameObject* player = nullptr;
  eng::GameObject* barn = nullptr;
  eng::GameObject* silo = nullptr;
};

TEST_F(ArrowsTest, OneIndicatorOfEachKindPerTarget) {
  engine.Frame(1.0 / 60.0);
  ASSERT_EQ(TargetArrowRegistry::Instance.get(), reg);
  // Waypoint is asked for twice, but the barn ends with three indicators; the silo's waypoint
  // makes the total 4.
  for (IndicatorKind k : {IndicatorKind::Waypoint, IndicatorKind::Box, IndicatorKind::Arrow, IndicatorKind::Waypoint}) {
    reg->CreateIndicator(barn, k);
  }
  reg->CreateWaypoint(silo);
  EXPECT_EQ(reg->indicatorCount(), 4);
  reg->RemoveIndicators(barn);
  ASSERT_EQ(reg->indicatorCount(), 1);
  EXPECT_EQ(reg->indicators()[0].target.get(), silo);
  reg->CreateIndicator(nullptr, IndicatorKind::Box);
  EXPECT_TRUE(eng::log::Contains("an indicator needs a target"));
  EXPECT_EQ(reg->indicatorCount(), 1);
  reg->ClearAll();
  EXPECT_EQ(reg->indicatorCount(), 0);
}

TEST_F(ArrowsTest, MeasuredFromReferenceOrPlayer) {
  engine.Frame(1.0 / 60.0);
  reg->CreateWaypoint(barn);
  // No reference set: the object tagged "Player" (at the origin).
  EXPECT_NEAR(reg->DistanceTo(reg->indicators()[0]).value_or(-1.f), 50.f, 1e-3f) << "ground distance: height left out";
  // The barn is 30 along x and 40 along z, so the ground distance is 50 and the x part of the unit
  // direction is 30 / 50 = 0.6.
  EXPECT_NEAR(reg->DirectionToFirst().x, 0.6f, 1e-4f);
  eng::GameObject* farmer = engine.CreateObject("Farmer");
  farmer->transform().SetPosition(eng::Vec3(30.f, 0.f, 0.f));
  reg->SetPlayerReference(farmer);
  EXPECT_NEAR(reg->DistanceTo(reg->indicators()[0]).value_or(-1.f), 40.f, 1e-3f);
  engine.Destroy(farmer);
  // Losing the farmer leaves the tagged player to measure from, so it has to be switched off as
  // well.
  player->SetActive(false);
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(reg->DistanceTo(reg->indicators()[0]).has_value()) << "no reference at all";
  EXPECT_EQ(reg->DirectionToFirst(), eng::Vec3(0.f));
  engine.Destroy(barn);
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(reg->indicatorCount(), 0);
}

TEST_F(ArrowsTest, TheRegistryLeavesWithItsScene) {
  engine.Frame(1.0 / 60.0);
  engine.Destroy(reg->gameObject());
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(TargetArrowRegistry::Instance);
}

}  // namespace
}  // namespace svc
