/*
 * Builds the whole on-screen UI of a gameplay scene in one pass and returns handles to the parts
 * that other code must reach. Three canvases are stacked by sorting order: the HUD at 0, the
 * driving controls at 1 and the panels at 10. Most buttons call the game manager through an
 * operation name, while the drive buttons carry an action code for their own component. Cards,
 * panels and overlays are built complete and then switched off, so the scene opens with the HUD
 * and driving controls alone. The HUD must be built first, because the win card's coin flight aims
 * at its coin icon.
 */
#include "content/gameplay/gameplay_ui.h"

#include <algorithm>

#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"
#include "game/pickups/coin_collect_animation.h"
#include "game/ui/timed_panels.h"
#include "services/vehicle/mobile_controls.h"

namespace content {

using eng::Vec2;
using eng::ui::ButtonStyle;
using eng::ui::Placement;
namespace ui = eng::ui;
namespace style = eng::ui::style;

// Restarts the count whenever the panel is shown, so a second loading screen fills from zero
// again.
void LoadingBar::OnEnable() { elapsed_ = 0.f; }
// Progress follows elapsed time, not real loading work. With seconds at 10, after 2.5 s p is 0.25,
// the bar is a quarter full and the text reads "25%". Either widget may be left null.
void LoadingBar::Update() {
  elapsed_ += eng::Time::deltaTime();
  // The lower bound of 0.01 keeps a zero or negative duration from breaking the division; the
  // clamp holds the bar at full when the wait runs longer than planned.
  const float p = std::clamp(elapsed_ / std::max(seconds, 0.01f), 0.f, 1.f);
  if (fill) fill->SetFillAmount(p);
  // The cast cuts the fraction off, so 0.999 still reads "99%".
  if (percent) percent->text = std::to_string(static_cast<int>(p * 100.f)) + "%";
}

namespace {

// The gameplay canvases keep at least this much reference room, so the HUD's
// pills and buttons stay apart in any window down to 640x480 (a tall narrow
// one shrinks them instead of sliding the timer under the coin counter).
constexpr float kHudMinWidth = 1000.f;
constexpr float kHudMinHeight = 640.f;

// All three gameplay canvases come through here, so they share one scaling floor and offsets can
// be compared between them.
ui::Canvas* GameplayCanvas(eng::Engine& engine, const char* name, int sortingOrder) {
  ui::Canvas* c = ui::MakeCanvas(engine, name, sortingOrder);
  c->minReferenceWidth = kHudMinWidth;
  c->minReferenceHeight = kHudMinHeight;
  return c;
}

// Hooks a button to a manager operation and returns the same button, so a caller can go straight
// on to its gameObject(). The operation is a string, which the compiler cannot check: renaming one
// in the manager means changing it here too.
ui::Button* Bound(ui::Button* b, game::GameManager* gm, const char* op) {
  b->onClick.Add(gm, op);
  return b;
}

// A dark translucent pill holding a text, as the HUD's counters are drawn.
ui::Text* Pill(eng::GameObject* parent, const char* name, const Placement& place, const char* text, float size,
               eng::GameObject** pillOut = nullptr) {
  ui::Image* pill = ui::MakeImage(parent, name, place, style::kPill);
  pill->cornerRadius = 28.f;
  // The pill is only a backdrop, so it must not catch taps meant for what lies under it.
  pill->raycastTarget = false;
  // Callers that need to hide the whole counter, not just its text, ask for the background object
  // here.
  if (pillOut) *pillOut = pill->gameObject();
  return ui::MakeText(pill->gameObject(), "Text", Placement::Fill(), text, ui::TitleText(size));
}

// A card to the right of the left-hand button column, hidden until toggled. Those buttons end at
// 18 + 96 = 114 units from the edge and the card starts at 130, so 16 units stay free. bodyText
// may be null when the text never changes.
eng::GameObject* SidePanel(eng::GameObject* parent, const char* name, const char* title, const char* body,
                           ui::Text** bodyText, Vec2 size = {380.f, 230.f}, float centreY = -110.f) {
  ui::Image* card = ui::MakeImage(parent, name, Placement::At({0.f, 0.5f}, size, {130.f, centreY}, {0.f, 0.5f}),
                                  style::kCard);
  card->cornerRadius = style::kCardRadius;
  ui::TextStyle titleStyle = ui::BodyText(30.f);
  titleStyle.bold = true;
  ui::MakeText(card->gameObject(), "Title", Placement::At({0.5f, 0.f}, {size.x - 40.f, 50.f}, {0.f, 16.f}, {0.5f, 0.f}),
               title, titleStyle);
  ui::TextStyle bs = ui::BodyText(24.f);
  // The top inset of 70 keeps the body clear of the title, which ends at 16 + 50 = 66.
  ui::Text* t = ui::MakeText(card->gameObject(), "Body", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {20.f, 70.f}, {-20.f, -16.f}),
                             body, bs);
  if (bodyText) *bodyText = t;
  card->gameObject()->SetActive(false);
  return card->gameObject();
}

}  // namespace

GameplayUi BuildGameplayUi(eng::Engine& engine, game::GameManager* gm) {
  GameplayUi u;
  // Kept in a named variable so that it lives until the function returns, spanning every object
  // made below.
  auto scope = engine.Build();

  // --- HUD ---------------------------------------------------------------------------
  ui::Canvas* hud = GameplayCanvas(engine, "GameplayCanvas", 0);
  u.generalCanvas = hud->gameObject();
  eng::GameObject* h = u.generalCanvas;

  // Both the text and its pill are handed out: the level manager gets the two separately, and the
  // open world hides the pill until a mission needs it. "01:00" is only the text before the first
  // update.
  u.timerText = Pill(h, "Timer", Placement::At({0.5f, 0.f}, {210.f, 68.f}, {0.f, 18.f}, {0.5f, 0.f}), "01:00", 40.f,
                     &u.timer);
  // Narrow enough to leave the top row room for two buttons before the timer.
  ui::Image* banner = ui::MakeImage(h, "LevelBanner", Placement::At({0.f, 0.f}, {172.f, 68.f}, {20.f, 18.f}, {0.f, 0.f}),
                                    style::kPill);
  // At the minimum width of 1000 the banner ends at 20 + 172 = 192 and the centred timer starts at
  // 395, which leaves 203 units between them.
  banner->cornerRadius = 28.f;
  banner->raycastTarget = false;
  u.levelBanner = banner->gameObject();
  ui::MakeText(u.levelBanner, "Caption", Placement::At({0.f, 0.5f}, {96.f, 60.f}, {12.f, 0.f}, {0.f, 0.5f}), "LEVEL",
               ui::TitleText(26.f));
  u.levelNumber = ui::MakeText(u.levelBanner, "LevelNumber",
                               Placement::At({1.f, 0.5f}, {60.f, 60.f}, {-10.f, 0.f}, {1.f, 0.5f}), "1", ui::TitleText(40.f));

  ui::Image* coinPill = ui::MakeImage(h, "CoinCounter", Placement::At({1.f, 0.f}, {240.f, 68.f}, {-130.f, 18.f}, {1.f, 0.f}),
                                      style::kPill);
  // The pill ends 130 units from the right edge, clear of the pause button, which takes 114. At
  // width 1000 its left side is at 630, 25 units past the end of the timer at 605.
  coinPill->cornerRadius = 28.f;
  coinPill->raycastTarget = false;
  ui::Image* icon = ui::MakeImage(coinPill->gameObject(), "CoinIcon",
                                  Placement::At({0.f, 0.5f}, {48.f, 48.f}, {12.f, 0.f}, {0.f, 0.5f}), style::kGold,
                                  ui::sprites::kCoin);
  icon->raycastTarget = false;
  u.coinIcon = icon->gameObject();
  ui::TextStyle coinStyle = ui::TitleText(36.f);
  coinStyle.alignment = ui::TextAlign::Right;
  // The left inset of 68 clears the icon, which ends at 12 + 48 = 60. Right alignment lets a
  // longer number grow toward the icon instead of out of the pill.
  u.coinTexts.push_back(ui::MakeText(coinPill->gameObject(), "CoinText",
                                     Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {68.f, 0.f}, {-18.f, 0.f}), "0", coinStyle));

  ui::ButtonOptions pauseOpt("II", ButtonStyle::Secondary);
  pauseOpt.fontSize = 36.f;
  u.coinCounter = coinPill->gameObject();
  u.pauseButton =
      Bound(ui::MakeButton(h, "PauseButton", Placement::At({1.f, 0.f}, {96.f, 96.f}, {-18.f, 10.f}, {1.f, 0.f}), pauseOpt), gm,
            "Pause")->gameObject();
  // The scene builder looks this button up as "GameplayCanvas/ResetButton" to attach the
  // stuck-vehicle hint. It skips the hint when nothing is found, so a rename of either object
  // would lose it without an error.
  u.resetButton = Bound(ui::MakeButton(h, "ResetButton", Placement::At({1.f, 0.5f}, {120.f, 96.f}, {-18.f, -150.f}, {1.f, 0.5f}),
                                       {"Reset", ButtonStyle::Secondary}),
                        gm, "ResetTracter_Position")
                      ->gameObject();
  u.hornButton = Bound(ui::MakeButton(h, "HornButton", Placement::At({1.f, 0.5f}, {120.f, 96.f}, {-18.f, -40.f}, {1.f, 0.5f}),
                                      {"Horn", ButtonStyle::Primary}),
                       gm, "HornSound")
                     ->gameObject();
  // The two left buttons have centres 110 units apart and are 96 tall, so 14 units separate them.
  // Keep that gap when moving either one.
  u.hintButton = Bound(ui::MakeButton(h, "HintButton", Placement::At({0.f, 0.5f}, {96.f, 96.f}, {18.f, -170.f}, {0.f, 0.5f}),
                                      {"?", ButtonStyle::Secondary}),
                       gm, "hint_Toggle")
                     ->gameObject();
  u.controlsButton = Bound(ui::MakeButton(h, "ControlsButton",
                                          Placement::At({0.f, 0.5f}, {96.f, 96.f}, {18.f, -60.f}, {0.f, 0.5f}),
                                          {"i", ButtonStyle::Secondary}),
                           gm, "Controls_Toggle")
                         ->gameObject();

  // Starts empty: the timed scene writes the saved level's hint through hintText after the UI is
  // built.
  u.hintBG = SidePanel(h, "HintBG", "Hint", "", &u.hintText);
  // Taller than the default card, so its centre moves down to keep the tops level: 230 high at
  // -110 and 280 high at -85 both start at -225 from the middle.
  u.controlsBG = SidePanel(h, "ControlsBG", "Controls",
                           "Hold Gas to drive, Brake to stop and Reverse to back up; steer with the "
                           "wheel or the arrows. Keyboard: arrows or WASD (down or S backs up), space "
                           "brakes, Esc pauses.",
                           nullptr, {400.f, 280.f}, -85.f);
  // The body stays empty because the two buttons take its place. Their centres are 180 apart and
  // each is 160 wide, leaving 20 between them.
  u.customizationBG = SidePanel(h, "CustomizationBG", "Customize", "", nullptr);
  Bound(ui::MakeButton(u.customizationBG, "BodyButton", Placement::At({0.5f, 1.f}, {160.f, 96.f}, {-90.f, -24.f}, {0.5f, 1.f}), {"Body"}), gm,
        "Body_Customization");
  Bound(ui::MakeButton(u.customizationBG, "RimsButton", Placement::At({0.5f, 1.f}, {160.f, 96.f}, {90.f, -24.f}, {0.5f, 1.f}),
                       {"Rims", ButtonStyle::Secondary}),
        gm, "Rims_Customization");
  u.weatherBG = SidePanel(h, "WeatherBG", "Weather", "Forest, snow or desert.", nullptr);

  // --- Driving controls ----------------------------------------------------------------
  ui::Canvas* rcc = GameplayCanvas(engine, "RCCCanvas", 1);
  u.rccCanvasParent = rcc->gameObject();
  // The controls sit in a child of the canvas so they can be switched as one group while the
  // canvas object stays active. A timed level does this at its start, until the objective is
  // accepted.
  u.rccCanvas = ui::MakeRect(u.rccCanvasParent, "Controls", Placement::Fill());
  auto* controls = u.rccCanvas->AddComponent<svc::MobileControls>();
  u.steerButtonsSlot = ui::MakeRect(u.rccCanvas, "SteerButtonsSlot", Placement::Fill());
  u.steeringWheelSlot = ui::MakeRect(u.rccCanvas, "SteeringWheelSlot", Placement::Fill());
  eng::GameObject* buttons = ui::MakeRect(u.steerButtonsSlot, "SteerButtons", Placement::Fill());
  // Makes one pedal or arrow. No click call is added here: what the button does is the action
  // stored on its TouchDriveButton, as an int because that is the field's type.
  auto driveButton = [&](eng::GameObject* parent, const char* name, const Placement& place, const char* label,
                         svc::DriveAction action, ButtonStyle st, float fontSize = 40.f) {
    ui::ButtonOptions o(label, st);
    o.fontSize = fontSize;
    ui::Button* b = ui::MakeButton(parent, name, place, o);
    ui::Image* img = b->gameObject()->GetComponent<ui::Image>();
    if (img) img->color.a = 0.6f;  // translucent over the world
    b->gameObject()->AddComponent<svc::TouchDriveButton>()->action = static_cast<int>(action);
    return b;
  };
  driveButton(buttons, "Left", Placement::At({0.f, 1.f}, {140.f, 140.f}, {30.f, -30.f}, {0.f, 1.f}), "<",
              svc::DriveAction::Left, ButtonStyle::Secondary);
  driveButton(buttons, "Right", Placement::At({0.f, 1.f}, {140.f, 140.f}, {190.f, -30.f}, {0.f, 1.f}), ">",
              svc::DriveAction::Right, ButtonStyle::Secondary);
  // The wheel covers 40 to 280 units from the left and the arrows 30 to 330, in the same corner.
  // They are two ways to steer, not a pair to show together.
  ui::Image* wheel = ui::MakeImage(u.steeringWheelSlot, "SteeringWheel",
                                   Placement::At({0.f, 1.f}, {240.f, 240.f}, {40.f, -30.f}, {0.f, 1.f}),
                                   eng::Color(0.1f, 0.1f, 0.1f, 0.55f), ui::sprites::kCircle);
  wheel->gameObject()->AddComponent<svc::SteeringWheel>();
  // Gas covers 30 to 170 units from the right and Brake 190 to 330, so a 20-unit gap separates the
  // pedals. Reverse starts 190 up, 20 above the top of Brake.
  u.brake = driveButton(u.rccCanvas, "Brake", Placement::At({1.f, 1.f}, {140.f, 140.f}, {-190.f, -30.f}, {1.f, 1.f}),
                        "Brake", svc::DriveAction::Brake, ButtonStyle::Danger)
                ->gameObject();
  u.gas = driveButton(u.rccCanvas, "Gas", Placement::At({1.f, 1.f}, {140.f, 170.f}, {-30.f, -30.f}, {1.f, 1.f}), "Gas",
                      svc::DriveAction::Throttle, ButtonStyle::Primary)
              ->gameObject();
  // Above the brake, as wide as it, with a word a new player can read.
  u.reverse = driveButton(u.rccCanvas, "Reverse", Placement::At({1.f, 1.f}, {140.f, 90.f}, {-190.f, -190.f}, {1.f, 1.f}),
                          "Reverse", svc::DriveAction::Reverse, ButtonStyle::Secondary, 28.f)
                  ->gameObject();
  // Both steering objects exist only from here on, so these assignments must stay after their
  // creation.
  controls->buttons = buttons;
  controls->steeringWheel = wheel->gameObject();

  // --- Panels -----------------------------------------------------------------------------
  ui::Canvas* panels = GameplayCanvas(engine, "PanelsCanvas", 10);
  // Order 10 puts the panels over the HUD and the pedals, but under the save notice, which uses
  // 90.
  eng::GameObject* p = panels->gameObject();
  u.panelsCanvas = p;

  ui::Panel pause = ui::MakePanel(p, "PausePanel", "Paused", Placement::Centered({640.f, 520.f}));
  u.pausePanel = pause.root;
  // Buttons are children of the panel's body, so offsets count from there and not from the card's
  // edge; showing and hiding goes through the root.
  Bound(ui::MakeButton(pause.body, "Resume", Placement::At({0.5f, 0.f}, {300.f, 96.f}, {0.f, 10.f}, {0.5f, 0.f}), {"Resume"}),
        gm, "Resume");
  Bound(ui::MakeButton(pause.body, "Restart", Placement::At({0.5f, 0.f}, {260.f, 96.f}, {-140.f, 130.f}, {0.5f, 0.f}),
                       {"Restart", ButtonStyle::Secondary}),
        gm, "Restart");
  Bound(ui::MakeButton(pause.body, "Home", Placement::At({0.5f, 0.f}, {260.f, 96.f}, {140.f, 130.f}, {0.5f, 0.f}),
                       {"Home", ButtonStyle::Danger}),
        gm, "Home");
  ui::MakeText(pause.body, "MusicLabel", Placement::At({0.f, 1.f}, {160.f, 60.f}, {20.f, -30.f}, {0.f, 1.f}), "Music",
               ui::BodyText(28.f));
  // Nothing listens to the slider here. The scene builder hands it to the game manager, which gets
  // the volume control that way.
  u.volumeSlider = ui::MakeSlider(pause.body, "MusicVolume", Placement::At({1.f, 1.f}, {360.f, 60.f}, {-20.f, -30.f}, {1.f, 1.f}),
                                  0.f, 1.f, 1.f);
  pause.root->SetActive(false);

  // The result cards sit high: the follow camera shows the rig below them.
  ui::Panel win = ui::MakePanel(p, "LevelComplete", "Level Complete",
                                Placement::At({0.5f, 0.f}, {700.f, 500.f}, {0.f, 14.f}, {0.5f, 0.f}));
  u.levelComplete = win.root;
  // The stars burst in just after the card.
  eng::GameObject* stars = ui::MakeRect(win.body, "Stars", Placement::Fill());
  // x runs -140, 0, 140. The middle star is 130 wide and sits 20 higher than its 100-wide
  // neighbours; it ends at 130, leaving 20 units before the reward line at 150.
  for (int i = 0; i < 3; ++i) {
    ui::Image* star = ui::MakeImage(stars, "Star" + std::to_string(i),
                                    Placement::At({0.5f, 0.f}, {i == 1 ? 130.f : 100.f, i == 1 ? 130.f : 100.f},
                                                  {(i - 1) * 140.f, i == 1 ? 0.f : 20.f}, {0.5f, 0.f}),
                                    style::kGold, ui::sprites::kStar);
    star->raycastTarget = false;
  }
  // The amount is fixed text, so a change to the prize has to be repeated here.
  ui::MakeText(win.body, "Reward", Placement::At({0.5f, 0.f}, {560.f, 50.f}, {0.f, 150.f}, {0.5f, 0.f}), "+600 coins",
               ui::BodyText(32.f));
  // The prize flies from the reward line to the coin counter while it counts up.
  const Placement coinRest = Placement::At({0.5f, 0.f}, {52.f, 52.f}, {-150.f, 175.f});
  eng::GameObject* burst = ui::MakeRect(win.body, "CoinBurst", Placement::Fill());
  // An empty marker with the coins' own placement: it keeps the starting point while the coins
  // themselves move away.
  eng::GameObject* origin = ui::MakeRect(burst, "CoinOrigin", coinRest);
  auto* flight = burst->AddComponent<game::CoinCollectAnimation>();
  for (int i = 0; i < 6; ++i) {
    ui::Image* coin = ui::MakeImage(burst, "Coin" + std::to_string(i), coinRest, style::kGold, ui::sprites::kCoin);
    coin->raycastTarget = false;
    coin->gameObject()->SetActive(false);
    flight->coins.push_back(coin->gameObject());
  }
  flight->OrigionPos = origin;
  // The target lives on the HUD canvas and was set above; building the panels before the HUD would
  // pass an unset icon.
  flight->TargetPos = u.coinIcon;
  Bound(ui::MakeButton(win.body, "Next", Placement::At({0.5f, 1.f}, {280.f, 96.f}, {150.f, -10.f}, {0.5f, 1.f}), {"Next"}), gm,
        "Next");
  Bound(ui::MakeButton(win.body, "Home", Placement::At({0.5f, 1.f}, {280.f, 96.f}, {-150.f, -10.f}, {0.5f, 1.f}),
                       {"Home", ButtonStyle::Secondary}),
        gm, "Home");
  // Both timing components sit on the card's root, not on the stars, because the stars are
  // switched off while the delay runs.
  auto* starsLater = win.root->AddComponent<game::Delay_Event>();
  starsLater->DealyEvent.Add(stars, "SetActive", eng::Value(true));
  auto* winShown = win.root->AddComponent<game::EnableEvent>();
  // Calls run in the order they are added: the stars are hidden first, then the call that shows
  // them is set for 0.35 s later. Without the first call, stars left on from an earlier showing
  // would be visible at once.
  winShown->Onstart.Add(stars, "SetActive", eng::Value(false));
  winShown->Onstart.Add(starsLater, "Call_After_Delay", eng::Value(0.35f));
  win.root->SetActive(false);

  ui::Panel fail = ui::MakePanel(p, "LevelFail", "Level Failed",
                                 Placement::At({0.5f, 0.f}, {700.f, 440.f}, {0.f, 14.f}, {0.5f, 0.f}));
  u.levelFail = fail.root;
  ui::MakeText(fail.body, "Message", Placement::At({0.5f, 0.f}, {600.f, 80.f}, {0.f, 20.f}, {0.5f, 0.f}),
               "Out of time, or beaten to the line. Try again!", ui::BodyText(30.f));
  // Named "Retry", but it calls the same "Restart" operation as the pause panel's button.
  Bound(ui::MakeButton(fail.body, "Retry", Placement::At({0.5f, 1.f}, {280.f, 96.f}, {150.f, -10.f}, {0.5f, 1.f}), {"Retry"}),
        gm, "Restart");
  Bound(ui::MakeButton(fail.body, "Home", Placement::At({0.5f, 1.f}, {280.f, 96.f}, {-150.f, -10.f}, {0.5f, 1.f}),
                       {"Home", ButtonStyle::Danger}),
        gm, "Home");
  fail.root->SetActive(false);
  // A result card closes the side cards (controls, customize, weather).
  for (eng::GameObject* card : {win.root, fail.root}) {
    // The win card already has an EnableEvent for its stars and the fail card has none. Reusing
    // the existing one keeps a single list per card, with this call after the two star calls.
    auto* shown = card->GetComponent<game::EnableEvent>();
    if (!shown) shown = card->AddComponent<game::EnableEvent>();
    shown->Onstart.Add(gm, "OFF_SideButtons");
  }

  ui::Panel coins = ui::MakePanel(p, "NotEnoughCoins", "Not Enough Coins", Placement::Centered({620.f, 360.f}));
  u.notEnoughCoins = coins.root;
  ui::MakeText(coins.body, "Message", Placement::At({0.5f, 0.f}, {560.f, 80.f}, {0.f, 10.f}, {0.5f, 0.f}),
               "Collect more coins in the levels.", ui::BodyText(28.f));
  ui::Button* ok = ui::MakeButton(coins.body, "Ok", Placement::At({0.5f, 1.f}, {240.f, 90.f}, {0.f, -10.f}, {0.5f, 1.f}), {"OK"});
  // Closes the notice directly, with the argument stored in the event, so the game manager takes
  // no part.
  ok->onClick.Add(coins.root, "SetActive", eng::Value(false));
  // A notice: it also goes away by itself.
  coins.root->AddComponent<game::DisablePanel>()->disableTime = 3.f;
  coins.root->SetActive(false);

  // Loading: a dark screen with a bar that fills over the 10 s wait.
  ui::Image* loading = ui::MakeImage(p, "LoadingPanel", Placement::Fill(), eng::Color(0.09f, 0.13f, 0.09f, 1.f));
  u.loadingPanel = loading->gameObject();
  ui::MakeText(u.loadingPanel, "Title", Placement::At({0.5f, 0.5f}, {700.f, 80.f}, {0.f, -90.f}), "Loading...",
               ui::TitleText(52.f));
  ui::Image* bar = ui::MakeProgressBar(u.loadingPanel, "Progress", Placement::At({0.5f, 0.5f}, {720.f, 36.f}, {0.f, 10.f}), 0.f);
  ui::Text* pct = ui::MakeText(u.loadingPanel, "Percent", Placement::At({0.5f, 0.5f}, {200.f, 50.f}, {0.f, 60.f}), "0%",
                               ui::TitleText(30.f));
  ui::MakeText(u.loadingPanel, "Tip", Placement::At({0.5f, 1.f}, {1000.f, 50.f}, {0.f, -60.f}, {0.5f, 1.f}),
               "Tip: brake before tight turns so the trolley does not swing.", ui::TitleText(26.f));
  // Placed on the panel itself so that showing the panel also enables the bar and restarts its
  // count. The bar and the percentage are then driven from the same value.
  auto* lb = u.loadingPanel->AddComponent<LoadingBar>();
  lb->fill = bar;
  lb->percent = pct;
  u.loadingPanel->SetActive(false);

  // Two black overlays of different strength, 0.85 and 0.5 opaque, given to the manager as
  // separate objects. Both start hidden so the scene opens clear.
  u.fade = ui::MakeImage(p, "Fade", Placement::Fill(), eng::Color(0.f, 0.f, 0.f, 0.85f))->gameObject();
  u.fade->SetActive(false);
  u.fadeIn = ui::MakeImage(p, "FadeIn", Placement::Fill(), eng::Color(0.f, 0.f, 0.f, 0.5f))->gameObject();
  u.fadeIn->SetActive(false);
  // The result only refers to objects that live in the canvases, so copying it into the scene's
  // records does not make a second UI.
  return u;
}

}  // namespace content
