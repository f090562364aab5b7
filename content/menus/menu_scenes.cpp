/*
 * Builds the splash scene in code: a sunrise picture on one canvas, a title, a progress bar with
 * its percentage, and a SplashManager that is handed the bar, the text and the scene to load.
 * Vertical positions run from 0 at the top to 1 at the bottom. Later images lie over earlier ones,
 * so the order of the calls is the drawing order.
 */
#include "content/menus/menu_scenes.h"

#include "content/prefabs/sound.h"
#include "content/register.h"
#include "engine/ui/ui_builder.h"
#include "game/menus/splash_manager.h"

namespace content {

namespace ui = eng::ui;
using eng::ui::Placement;

void BuildSplashScene(eng::Engine& engine) {
  BuildSoundManager(engine);
  ui::Canvas* canvas = ui::MakeCanvas(engine, "SplashCanvas");
  eng::GameObject* c = canvas->gameObject();
  // A field at sunrise: warm sky over green rows.
  ui::MakeImage(c, "Sky", Placement::Fill(), eng::Color::Hex("#FFCC80"))->raycastTarget = false;
  ui::MakeImage(c, "Glow", Placement::Anchored({0.f, 0.35f}, {1.f, 0.62f}), eng::Color::Hex("#FFE0B2"))->raycastTarget = false;
  // Centred on the line where Field begins (0.62); Field is made later, so it covers the lower
  // half and the sun seems to rise behind it.
  ui::Image* sun = ui::MakeImage(c, "Sun", Placement::At({0.5f, 0.62f}, {220.f, 220.f}), eng::Color::Hex("#FFB74D"),
                                 ui::sprites::kCircle);
  sun->raycastTarget = false;
  ui::MakeImage(c, "Field", Placement::Anchored({0.f, 0.62f}, {1.f, 1.f}), eng::Color::Hex("#7CB342"))->raycastTarget = false;
  // Each row is 0.025 high and starts 0.07 below the one before: row 4 spans 0.94 to 0.965, still
  // inside the field.
  for (int i = 0; i < 5; ++i) {
    ui::MakeImage(c, "Row" + std::to_string(i),
                  Placement::Anchored({0.f, 0.66f + 0.07f * static_cast<float>(i)}, {1.f, 0.685f + 0.07f * static_cast<float>(i)}),
                  eng::Color::Hex("#9CCC65"))
        ->raycastTarget = false;
  }
  ui::MakeText(c, "Title", Placement::At({0.5f, 0.f}, {1000.f, 150.f}, {0.f, 90.f}, {0.5f, 0.f}), "Farm Haul",
               ui::TitleText(120.f));
  ui::MakeText(c, "Subtitle", Placement::At({0.5f, 0.f}, {1000.f, 60.f}, {0.f, 240.f}, {0.5f, 0.f}),
               "Tractor and trolley farm driving", ui::TitleText(34.f));
  ui::Image* bar = ui::MakeProgressBar(c, "ProgressBar", Placement::At({0.5f, 1.f}, {760.f, 40.f}, {0.f, -120.f}, {0.5f, 1.f}));
  ui::Text* pct = ui::MakeText(c, "ProgressText", Placement::At({0.5f, 1.f}, {300.f, 56.f}, {0.f, -60.f}, {0.5f, 1.f}), "0%",
                               ui::TitleText(36.f));
  ui::MakeText(c, "Tip", Placement::At({0.5f, 1.f}, {1100.f, 40.f}, {0.f, -18.f}, {0.5f, 1.f}),
               "Tip: collect coins on the way to unlock weathers and vehicles.", ui::TitleText(24.f));
  auto* splash = engine.CreateObject("SplashManager")->AddComponent<game::SplashManager>();
  splash->progressBar = bar;
  splash->progressText = pct;
  splash->sceneToLoad = kMainMenu;
}

}  // namespace content
