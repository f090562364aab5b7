// The gameplay HUD laid out in real window sizes: its pills and buttons stay
// apart and on screen from 640x480 up, in narrow, low and wide windows.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/ui/layout.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

struct WindowSize {
  const char* name;
  float width, height;
};

const WindowSize kSizes[] = {
    {"640x480", 640, 480},     {"1280x720", 1280, 720}, {"640x700", 640, 700},   {"640x1400", 640, 1400},
    {"1280x480", 1280, 480},   {"800x600", 800, 600},   {"1920x1080", 1920, 1080}, {"2560x720", 2560, 720},
};

// What shows while a level is driven: the HUD row, the side buttons and the
// driving controls of both control settings.
const char* const kHud[] = {
    "GameplayCanvas/Timer",         "GameplayCanvas/LevelBanner",    "GameplayCanvas/CoinCounter",
    "GameplayCanvas/PauseButton",   "GameplayCanvas/ResetButton",    "GameplayCanvas/HornButton",
    "GameplayCanvas/HintButton",    "GameplayCanvas/ControlsButton", "GameplayCanvas/ObjectiveButton",
    "GameplayCanvas/PaintButton",   "GameplayCanvas/NextCarButton",  "GameplayCanvas/WeatherButton",
    "RCCCanvas/Controls/Brake",     "RCCCanvas/Controls/Gas",        "RCCCanvas/Controls/Reverse",
    "RCCCanvas/Controls/SteeringWheelSlot/SteeringWheel",
    "RCCCanvas/Controls/SteerButtonsSlot/SteerButtons/Left", "RCCCanvas/Controls/SteerButtonsSlot/SteerButtons/Right",
};

bool Overlap(const eng::ui::Rect& a, const eng::ui::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Show(const eng::ui::Rect& r) {
  return eng::Cat("(", r.x, ",", r.y, " ", r.width, "x", r.height, ")");
}

class HudLayout : public ContentTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  void SetUp() override {
    Load(kFarmingForest, 0);
    Frames(40);
    // The controls as they are once the level's objective is closed.
    engine.FindByPath("RCCCanvas/Controls")->SetActive(true);
    // Both control settings' controls at once, to check them all.
    for (const char* path : {"RCCCanvas/Controls/SteeringWheelSlot/SteeringWheel",
                             "RCCCanvas/Controls/SteerButtonsSlot/SteerButtons"}) {
      engine.FindByPath(path)->SetActive(true);
    }
  }
};

TEST_P(HudLayout, ApartAndOnScreen) {
  const WindowSize& w = GetParam();
  const eng::ui::Layout layout(engine, w.width, w.height);
  std::vector<std::pair<const char*, eng::ui::Rect>> rects;
  for (const char* path : kHud) {
    eng::GameObject* go = engine.FindByPath(path);
    ASSERT_TRUE(go) << path;
    const auto r = layout.RectOf(go);
    ASSERT_TRUE(r.has_value()) << path << " is not laid out";
    EXPECT_GE(r->x, 0.f) << path << Show(*r);
    EXPECT_GE(r->y, 0.f) << path << Show(*r);
    EXPECT_LE(r->x + r->width, w.width + 0.01f) << path << Show(*r);
    EXPECT_LE(r->y + r->height, w.height + 0.01f) << path << Show(*r);
    rects.emplace_back(path, *r);
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      // The wheel and the left/right buttons take turns by the control setting.
      const std::string a = rects[i].first, b = rects[j].first;
      auto is = [](const std::string& s, const char* part) { return s.find(part) != std::string::npos; };
      if ((is(a, "SteeringWheel") && is(b, "SteerButtons")) || (is(b, "SteeringWheel") && is(a, "SteerButtons"))) {
        continue;
      }
      EXPECT_FALSE(Overlap(rects[i].second, rects[j].second))
          << a << Show(rects[i].second) << " overlaps " << b << Show(rects[j].second);
    }
  }
}

// Legible at the smallest window: the coin counter's text keeps at least 18 px.
TEST_P(HudLayout, TextReadable) {
  const WindowSize& w = GetParam();
  const eng::ui::Layout layout(engine, w.width, w.height);
  const eng::ui::LayoutNode* node = layout.Find(engine.FindByPath("GameplayCanvas/CoinCounter/CoinText"));
  ASSERT_TRUE(node);
  EXPECT_GE(36.f * node->scale, 18.f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudLayout, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace content::testing
