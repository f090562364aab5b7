// The main menu scene (build number 1): a farm yard with the tractor behind
// the main screen, and the menu's screens and panels on one canvas, each
// wired to the menu controller's operations.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/gameplay/gameplay_scene.h"
#include "content/gameplay/gameplay_ui.h"
#include "content/level_data.h"
#include "content/menus/graphics_screen.h"
#include "content/menus/menu_scenes.h"
#include "content/menus/menu_widgets.h"
#include "content/prefabs/assets.h"
#include "content/prefabs/sound.h"
#include "content/prefabs/vehicles.h"
#include "content/prefabs/world.h"
#include "content/register.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/ui_builder.h"
#include "game/foundation/pref_keys.h"
#include "game/menus/camersetter.h"
#include "game/menus/level_selection_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/modes_buttons.h"
#include "game/menus/profile_manager.h"
#include "game/menus/setting_panel_script.h"
#include "game/pickups/coin_collect_animation.h"
#include "game/ui/timed_panels.h"
#include "services/daily_rewards/daily_rewards.h"
#include "services/vehicle/follow_camera.h"

namespace content {
namespace {

namespace ui = eng::ui;
namespace style = eng::ui::style;
using eng::Value;
using eng::Vec2;
using ui::ButtonStyle;
using ui::Placement;

// Forest and desert keep one colour each on the mode cards and the weather cards, so a change here
// shows on both screens.
constexpr eng::Color kForestColor = style::Rgb(0x43A047);
constexpr eng::Color kOpenWorldColor = style::Rgb(0x1E88E5);
constexpr eng::Color kDesertColor = style::Rgb(0xEF6C00);
constexpr eng::Color kSnowColor = style::Rgb(0x78909C);
constexpr eng::Color kBadge = style::Rgb(0x000000, 0.62f);

// The handles that the screen builders share, passed by reference. BuildMainMenu fills all three
// before the first screen is built, and the builders use them without a null check. It owns
// nothing: the engine's objects outlive this local struct, so no callback may keep a reference to
// it.
struct Menu {
  game::MainMenuManager* mm = nullptr;
  MenuSoundRelay* sound = nullptr;
  eng::GameObject* canvas = nullptr;
};

// --- Small builders --------------------------------------------------------------------

ui::Image* Deco(eng::GameObject* parent, std::string name, const Placement& place, eng::Color color,
                std::string sprite = {}, float radius = 0.f) {
  ui::Image* img = ui::MakeImage(parent, std::move(name), place, color, std::move(sprite));
  // Decoration must not take pointer hits, since much of it lies on top of buttons.
  img->raycastTarget = false;
  img->cornerRadius = radius;
  return img;
}

// A button that is a plain rounded image with no label: its children are
// the caller's (cards whose child indices the controllers rely on).
ui::Button* CardButton(eng::GameObject* parent, std::string name, const Placement& place, eng::Color color,
                       float radius = style::kButtonRadius) {
  ui::Image* img = ui::MakeImage(parent, std::move(name), place, color);
  img->cornerRadius = radius;
  // The button goes on the image's own object. ui::MakeButton would add a Label child first, as
  // LevelGrid relies on, and that would push the caller's children up by one index.
  return img->gameObject()->AddComponent<ui::Button>();
}

// Adds a binding and hands the button back, so it can wrap the call that makes the button.
// Bindings add up rather than replace each other: a level button gets its click sound and then its
// selection this way. The operation is a plain string, so the compiler does not notice a misspelt
// name.
ui::Button* Bound(ui::Button* b, eng::Object* target, const char* op, Value arg = {}) {
  b->onClick.Add(target, op, std::move(arg));
  return b;
}

// A dark pill with an icon and a number: the coin and diamond counters.
ui::Text* CounterPill(eng::GameObject* parent, const char* name, const Placement& place, const char* icon,
                      eng::Color iconColor, eng::GameObject** iconOut = nullptr) {
  ui::Image* pill = Deco(parent, name, place, style::kPill, {}, 30.f);
  ui::Image* i = Deco(pill->gameObject(), "Icon", Placement::At({0.f, 0.5f}, {48.f, 48.f}, {10.f, 0.f}, {0.f, 0.5f}),
                      iconColor, icon);
  // Only a caller that needs the icon's place asks for it, such as the daily rewards, whose coins
  // fly to it.
  if (iconOut) *iconOut = i->gameObject();
  ui::TextStyle ts = ui::TitleText(34.f);
  ts.alignment = ui::TextAlign::Right;
  // The left inset of 64 clears the icon, which ends at 10 + 48 = 58. The "0" is a placeholder for
  // whoever holds the returned text.
  return ui::MakeText(pill->gameObject(), "Text", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {64.f, 0.f}, {-20.f, 0.f}),
                      "0", ts);
}

// Every counter made here is also added to the controller's Coins list, so a screen that shows
// coins needs this call and no further wiring. A pill made straight from CounterPill would not be
// in that list.
ui::Text* CoinPill(Menu& m, eng::GameObject* parent, eng::GameObject** iconOut = nullptr) {
  ui::Text* t = CounterPill(parent, "CoinCounter", Placement::At({1.f, 0.f}, {230.f, 64.f}, {-20.f, 20.f}, {1.f, 0.f}),
                            ui::sprites::kCoin, style::kGold, iconOut);
  m.mm->Coins.emplace_back(t);
  return t;
}

// Adverts' banners sit at the top left and the bottom centre (320x50 points each,
// 512x80 reference pixels on a 1280x720 screen): the screens keep those corners free.

void ScreenTitle(eng::GameObject* parent, const char* text) {
  // The ribbon sits 110 right of the centre to clear the top left banner and the coin pill. On a
  // 1280 wide screen it covers 530 to 970, between the banner's end at 512 and the pill's start at
  // 1030.
  ui::Image* ribbon = Deco(parent, "TitleRibbon", Placement::At({0.5f, 0.f}, {440.f, 86.f}, {110.f, 14.f}, {0.5f, 0.f}),
                           style::kTitleBar, {}, 28.f);
  ui::MakeText(ribbon->gameObject(), "Title", Placement::Fill(4.f), text, ui::TitleText(50.f));
}

// A button standing 24 above the bottom edge. The anchor and pivot must name the same side for x
// to be a margin: {0, 1} with 24 for the left corner, {1, 1} with -24 for the right one. On a 1280
// wide screen these end at 284 and start at 996, clear of the centred banner at 384 to 896.
ui::Button* BarButton(eng::GameObject* parent, const char* name, float x, const char* label, ButtonStyle s,
                      Vec2 anchor = {0.5f, 1.f}, Vec2 pivot = {0.5f, 1.f}, float width = 260.f) {
  ui::ButtonOptions o(label, s);
  o.fontSize = 36.f;
  return ui::MakeButton(parent, name, Placement::At(anchor, {width, 96.f}, {x, -24.f}, pivot), o);
}

// The weather screen's button, under the coin counter.
ui::Button* WeatherButton(eng::GameObject* parent) {
  ui::ButtonOptions o("Weather", ButtonStyle::Secondary);
  o.fontSize = 30.f;
  // The coin pill ends at 20 + 64 = 84, so starting at 96 leaves 12 between the two.
  return ui::MakeButton(parent, "Weather", Placement::At({1.f, 0.f}, {230.f, 80.f}, {-20.f, 96.f}, {1.f, 0.f}), o);
}

// A lock badge over a card's picture (`place`): a dark veil, the padlock and
// a pill with the play-video badge and the number of videos still to watch.
ui::Text* VideoLockBadge(eng::GameObject* parent, const Placement& place) {
  // Adds exactly one child to the card, with everything else inside it, so the moment of the call
  // fixes the badge's child index: 1 on a mode card, 2 on a weather card. Hiding that one child
  // hides the veil, padlock and counter together.
  ui::Image* veil = Deco(parent, "Lock", place, kBadge, {}, 14.f);
  eng::GameObject* v = veil->gameObject();
  Deco(v, "Padlock", Placement::At({0.5f, 0.5f}, {76.f, 76.f}, {0.f, -30.f}), style::kTextLight, ui::sprites::kPadlock);
  ui::Image* pill = Deco(v, "Video", Placement::At({0.5f, 0.5f}, {150.f, 54.f}, {0.f, 44.f}), style::kGold, {}, 27.f);
  Deco(pill->gameObject(), "Icon", Placement::At({0.f, 0.5f}, {42.f, 42.f}, {10.f, 0.f}, {0.f, 0.5f}), style::kTextDark,
       ui::sprites::kPlayVideo);
  ui::TextStyle ts = ui::BodyText(30.f);
  ts.bold = true;
  // The caller must store the returned text in the right controller field, because nothing else
  // here links the counter to its card.
  return ui::MakeText(pill->gameObject(), "Counter", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {56.f, 0.f}, {-12.f, 0.f}), "2",
                      ts);
}

// A little landscape for the mode and weather cards.
void Landscape(eng::GameObject* parent, const Placement& place, eng::Color sky, eng::Color ground, eng::Color trees,
               bool cacti, bool barn) {
  // The whole picture hangs under this single frame, so a card gains one child however many trees
  // are drawn. Places inside are mostly fractions of the frame, which lets cards of different
  // sizes share the drawing.
  ui::Image* frame = Deco(parent, "Picture", place, sky, {}, 14.f);
  eng::GameObject* f = frame->gameObject();
  Deco(f, "Sun", Placement::At({0.78f, 0.28f}, {46.f, 46.f}), style::Rgb(0xFFF59D), ui::sprites::kCircle);
  Deco(f, "Ground", Placement::Anchored({0.f, 0.62f}, {1.f, 1.f}), ground, {}, 14.f);
  // A square-cornered strip over the upper part of the ground hides that shape's rounded top
  // corners, so the horizon runs straight to both edges while the bottom corners stay round.
  Deco(f, "GroundTop", Placement::Anchored({0.f, 0.62f}, {1.f, 0.8f}), ground);
  for (int i = 0; i < 3; ++i) {
    // With a barn the trees stand at 0.14, 0.36 and 0.58 of the width, short of the barn at 0.8.
    // Without one they move right by 0.05 and end at 0.63.
    const float x = 0.14f + 0.22f * static_cast<float>(i) + (barn ? 0.f : 0.05f);
    if (cacti) {
      Deco(f, "Cactus" + std::to_string(i), Placement::At({x, 0.62f}, {16.f, 52.f}, {0.f, 0.f}, {0.5f, 1.f}), trees, {}, 8.f);
      // The arm's pivot is on its left edge, so it grows to the right from 8 past the cactus's
      // middle, 26 above its foot.
      Deco(f, "Arm" + std::to_string(i), Placement::At({x, 0.62f}, {26.f, 10.f}, {8.f, -26.f}, {0.f, 1.f}), trees, {}, 5.f);
    } else {
      Deco(f, "Trunk" + std::to_string(i), Placement::At({x, 0.64f}, {10.f, 26.f}, {0.f, 0.f}, {0.5f, 1.f}),
           style::Rgb(0x6D4C41));
      // Drawn after the trunk, so the crown covers its top.
      Deco(f, "Leaves" + std::to_string(i), Placement::At({x, 0.64f}, {50.f, 50.f}, {0.f, -20.f}, {0.5f, 1.f}), trees,
           ui::sprites::kCircle);
    }
  }
  if (barn) {
    Deco(f, "Barn", Placement::At({0.8f, 0.66f}, {70.f, 52.f}, {0.f, 0.f}, {0.5f, 1.f}), style::Rgb(0xC62828), {}, 4.f);
    Deco(f, "Door", Placement::At({0.8f, 0.66f}, {24.f, 30.f}, {0.f, 0.f}, {0.5f, 1.f}), style::Rgb(0xFFF8E1), {}, 2.f);
  }
}

// The opaque field behind the level and weather screens.
void FieldBackdrop(eng::GameObject* parent) {
  // Not made with Deco, which would switch off pointer hits and let clicks fall through to the
  // screens drawn behind this one.
  ui::Image* sky = ui::MakeImage(parent, "Backdrop", Placement::Fill(), style::Rgb(0x87CEEB));
  eng::GameObject* s = sky->gameObject();
  Deco(s, "Glow", Placement::Anchored({0.f, 0.45f}, {1.f, 0.72f}), style::Rgb(0xB3E5FC));
  Deco(s, "Field", Placement::Anchored({0.f, 0.72f}, {1.f, 1.f}), style::Rgb(0x7CB342));
  for (int i = 0; i < 3; ++i) {
    // The three furrows start at 0.76, 0.84 and 0.92 of the height; the last ends at 0.945, so
    // they all stay within the field, which begins at 0.72.
    const float y = 0.76f + 0.08f * static_cast<float>(i);
    Deco(s, "Row" + std::to_string(i), Placement::Anchored({0.f, y}, {1.f, y + 0.025f}), style::Rgb(0x9CCC65));
  }
}

// --- The 3D yard ---------------------------------------------------------------------------

void BuildYard(eng::Engine& engine) {
  eng::RenderSettings::SetSkybox(eng::MakeMaterial("Sky", LookFor(Weather::Forest).sky));
  // Has to follow the skybox change, so that the surroundings are worked out from the new sky.
  eng::RenderSettings::UpdateEnvironment();
  eng::GameObject* world = engine.CreateObject("MenuWorld");
  FarmOptions farm;
  farm.roads = StandardRoads();
  farm.seed = 3u;
  BuildFarm(engine, world, farm);
  // The tractor and its trolley stand in the barn yard, engine off, short of
  // the crossing road's puddle (its rim starts 21 m out).
  const eng::Vec3 spot(13.f, 0.3f, 0.f);
  // The tractor comes before the trolley, which takes a pointer to its parts. The parts are a
  // local here and are used again below to stop the tractor.
  VehicleParts tractor = BuildTractor(engine, "ShowTractor", spot, 270.f, world);
  BuildTrolley(engine, "ShowTrolley", &tractor);
  // Control is switched off and the brake is fully applied, because the first stops the player's
  // driving but does not hold the vehicle in place.
  tractor.controller->canControl = false;
  tractor.controller->brakeInput = 1.f;

  // The camera looks at the tractor's front from its left, three quarters on.
  eng::GameObject* pivot = engine.CreateObject("CameraPivot", world);
  // The camera follows this separate pivot rather than the tractor, so the view's angle can change
  // without turning the vehicle. The tractor faces 270 degrees, so a view along 90 would meet it
  // head on; 125 swings that round by 35.
  Place(pivot, spot, 125.f);
  eng::GameObject* cam = engine.CreateObject("MenuCamera");
  cam->AddComponent<eng::Camera>();
  auto* follow = cam->AddComponent<svc::FollowCamera>();
  follow->target = pivot;
  follow->distance = 11.f;
  follow->height = 3.2f;
  follow->rotationDamping = 2.f;
  // Added after the follow component, which it needs a pointer to.
  cam->AddComponent<game::camersetter>()->Cam = follow;
}

// --- Screens --------------------------------------------------------------------------------

eng::GameObject* BuildMainScreen(Menu& m, game::ProfileManager* profile) {
  game::MainMenuManager* mm = m.mm;
  // The screen is returned active and is the one left showing when the menu starts. Its buttons
  // only call operations on the controller, which gets the panels' fields from the builders that
  // run later.
  eng::GameObject* screen = ui::MakeRect(m.canvas, "MainScreen", Placement::Fill());
  // Shade at the top and bottom so the buttons read over the farm.
  Deco(screen, "TopShade", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 110.f}), style::Rgb(0x000000, 0.25f));
  Deco(screen, "BottomShade", Placement::Anchored({0.f, 1.f}, {1.f, 1.f}, {0.f, -150.f}, {0.f, 0.f}),
       style::Rgb(0x000000, 0.2f));

  // The profile chip: avatar and name; opens the profile.
  ui::Button* chip = Bound(ui::MakeButton(screen, "ProfileButton",
                                          Placement::At({0.f, 0.f}, {300.f, 84.f}, {20.f, 96.f}, {0.f, 0.f}),
                                          ui::ButtonOptions("", ButtonStyle::Secondary)),
                           mm, "ShowProfileScreen", Value(true));
  // The corner radius of 34 is half the side of 68, which makes the square picture a circle.
  ui::Image* avatar = Deco(chip->gameObject(), "Avatar", Placement::At({0.f, 0.5f}, {68.f, 68.f}, {8.f, 0.f}, {0.f, 0.5f}),
                           style::kTextLight, "avatar_0", 34.f);
  ui::TextStyle nameStyle = ui::TitleText(30.f);
  nameStyle.alignment = ui::TextAlign::Left;
  ui::Text* name = ui::MakeText(chip->gameObject(), "Name",
                                Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {88.f, 0.f}, {-12.f, 0.f}), "Farmer", nameStyle);
  // The profile manager lives on its own holder, made before this screen. Here it gets the picture
  // and name of the chip; BuildProfilePanel later gives it the pair inside the panel.
  profile->ProfilePic_MainMenu = avatar;
  profile->displayUsernameText_1 = name;

  ui::MakeText(screen, "Title", Placement::At({0.5f, 0.f}, {320.f, 90.f}, {30.f, 6.f}, {0.5f, 0.f}), "Farm Haul",
               ui::TitleText(60.f));

  CoinPill(m, screen);
  ui::Text* gems = CounterPill(screen, "DiamondCounter", Placement::At({1.f, 0.f}, {170.f, 64.f}, {-264.f, 20.f}, {1.f, 0.f}),
                               "diamond", style::Rgb(0x4FC3F7));
  // The list takes several counters: the shop adds its own to it as well.
  mm->Diamonds.emplace_back(gems);
  ui::ButtonOptions exitOpt("", ButtonStyle::Danger);
  exitOpt.icon = "power";
  Bound(ui::MakeButton(screen, "ExitButton", Placement::At({1.f, 0.f}, {88.f, 88.f}, {-20.f, 100.f}, {1.f, 0.f}), exitOpt),
        mm, "ShowExitPanel", Value(true));

  // Left column: settings, daily rewards, shop.
  const struct {
    const char* name;
    const char* label;
    const char* icon;
    const char* op;
    Value arg;  // none for an operation without one
    ButtonStyle style;
  } left[] = {{"SettingsButton", "Settings", "gear", "Main_Setting", Value(true), ButtonStyle::Secondary},
              {"DailyRewardsButton", "Rewards", "gift", "ShowDailyRewards", Value(true), ButtonStyle::Primary},
              {"ShopButton", "Shop", "cart", "ShowShopScreen_ON", Value(), ButtonStyle::Secondary}};
  // The buttons start at 200, 304 and 408. The step of 104 is 88 of button and 16 of gap, and the
  // first begins 20 below the profile chip, which ends at 96 + 84 = 180.
  for (int i = 0; i < 3; ++i) {
    ui::ButtonOptions o(left[i].label, left[i].style);
    o.icon = left[i].icon;
    o.fontSize = 32.f;
    ui::Button* b = ui::MakeButton(screen, left[i].name,
                                   Placement::At({0.f, 0.f}, {250.f, 88.f}, {20.f, 200.f + 104.f * static_cast<float>(i)}, {0.f, 0.f}), o);
    // The shop's operation takes no value, so its row holds an empty one and all three rows can be
    // bound by the same call.
    Bound(b, mm, left[i].op, left[i].arg);
  }
  // Bottom left: privacy, rate us, more games.
  const struct {
    const char* name;
    const char* icon;
    const char* op;
  } links[] = {{"PrivacyButton", "shield", "ShowPrivicyPanel"},
               {"RateUsButton", ui::sprites::kStar, "ShowRateUSPanel"},
               {"MoreGamesButton", "grid", "ShowMoreGamePanel"}};
  // The icons start at 20, 124 and 228, so the last ends at 316. A fourth would reach 420 and run
  // under the bottom banner, which begins at 384 on a 1280 wide screen.
  for (int i = 0; i < 3; ++i) {
    ui::ButtonOptions o("", ButtonStyle::Secondary);
    o.icon = links[i].icon;
    Bound(ui::MakeButton(screen, links[i].name,
                         Placement::At({0.f, 1.f}, {88.f, 88.f}, {20.f + 104.f * static_cast<float>(i), -24.f}, {0.f, 1.f}), o),
          mm, links[i].op, Value(true));
  }

  // Right: customise, and the big play button.
  ui::ButtonOptions custom("Customise", ButtonStyle::Secondary);
  custom.fontSize = 34.f;
  // The play button's top is 24 + 112 = 136 above the bottom edge, so -150 leaves a gap of 14 over
  // it. A taller play button needs this offset raised too.
  Bound(ui::MakeButton(screen, "CustomiseButton", Placement::At({1.f, 1.f}, {320.f, 92.f}, {-24.f, -150.f}, {1.f, 1.f}), custom),
        mm, "ShowMainMenuCustomization");
  ui::ButtonOptions play("PLAY", ButtonStyle::Primary);
  play.fontSize = 60.f;
  Bound(ui::MakeButton(screen, "PlayButton", Placement::At({1.f, 1.f}, {320.f, 112.f}, {-24.f, -24.f}, {1.f, 1.f}), play), mm,
        "ShowModeScreen", Value(true));

  // Not used by any operation; kept for the scene's bindings.
  mm->MainScreenScrollViewAnimation = ui::MakeRect(screen, "ScrollViewAnimation", Placement::Fill());
  return screen;
}

struct ModeCard {
  const char* name;
  const char* title;
  const char* info;
  eng::Color color;
  const char* op;
  bool locked;
};

// Builds the mode cards so that two scripts can work on them: one marks the chosen card by its
// index and child order, the other runs the mode's own operation. The result is returned active,
// and BuildMainMenu hides it.
eng::GameObject* BuildModeScreen(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  eng::GameObject* screen = ui::MakeRect(m.canvas, "ModeSelection", Placement::Fill());
  // Less than half opaque, so the yard stays visible behind the cards, unlike the level and
  // weather screens with their solid field.
  ui::MakeImage(screen, "Backdrop", Placement::Fill(), style::Rgb(0x0B1A0B, 0.45f));
  ScreenTitle(screen, "Select Mode");
  CoinPill(m, screen);
  auto* modes = screen->AddComponent<game::ModesButtons>();
  // The two lists run in parallel. A card is created in its normal state, with "frame" on the face
  // and "ring" on the check, which are entries 1 and 2 below; a sprite changed there must be
  // changed here too.
  modes->SelectedSprites = {"", "frame_glow", "tick_badge"};
  modes->NormalSprites = {"", "frame", "ring"};

  const ModeCard cards[] = {
      {"OpenWorldMode", "Open World", "Walk the farm, take any vehicle", kOpenWorldColor, "Load_OpenWorldFarmingMode", false},
      {"FarmingForestMode", "Farming Forest", "Timed hauls through the woods", kForestColor, "Load_FarmingForest_Hill", true},
      {"DesertMode", "Desert Farm", "Timed hauls over the dunes", kDesertColor, "Load_DesertOpenWorldFarmingMode", true}};
  for (int i = 0; i < 3; ++i) {
    const ModeCard& c = cards[i];
    // The cards' centres lie at -370, 0 and 370 from the middle; at 340 wide they stand 30 apart.
    ui::Button* b = CardButton(screen, c.name,
                               Placement::At({0.5f, 0.5f}, {340.f, 380.f}, {(static_cast<float>(i) - 1.f) * 370.f, 10.f}),
                               c.color);
    // Children: 0 the face (its child 1 the check), 1 the lock badge.
    eng::GameObject* face = Deco(b->gameObject(), "Face", Placement::Fill(8.f), style::kGold, "frame")->gameObject();
    // Chosen by position in the table: index 2 is the desert, and the open world shares the
    // forest's look.
    const WorldLook look = LookFor(i == 2 ? Weather::Desert : Weather::Forest);
    Landscape(face, Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {14.f, 14.f}, {-14.f, 200.f}), look.sky, look.ground,
              look.leaves, i == 2, i == 0);
    // Must come straight after the landscape, which adds one child, to be child 1 of the face. The
    // title and info come later so that they do not shift it.
    Deco(face, "Check", Placement::At({1.f, 1.f}, {52.f, 52.f}, {-10.f, -10.f}, {1.f, 1.f}), style::kTextLight, "ring");
    ui::MakeText(face, "Title", Placement::At({0.5f, 0.f}, {320.f, 52.f}, {0.f, 218.f}, {0.5f, 0.f}), c.title,
                 ui::TitleText(38.f));
    ui::MakeText(face, "Info", Placement::At({0.5f, 0.f}, {250.f, 70.f}, {-14.f, 272.f}, {0.5f, 0.f}), c.info,
                 ui::TitleText(24.f));
    if (c.locked) {
      // The insets repeat the picture's place as seen from the card: 8 for the face and 14 for the
      // picture give 22 at the sides, and 8 + 200 gives the bottom at 208. Moving the picture
      // means changing these too.
      ui::Text* counter = VideoLockBadge(b->gameObject(), Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {22.f, 22.f}, {-22.f, 208.f}));
      if (i == 1) mm->ForesetText_Ad = counter;
      if (i == 2) mm->DesertAd_Ad = counter;
    } else {
      // Entry 0 has a badge slot too, so every button's child 1 is its badge.
      ui::MakeRect(b->gameObject(), "NoLock", Placement::Fill())->SetActive(false);
    }
    // The index passed here has to match the card's place in modes->Buttons, so the card is added
    // to that list in the same loop pass. The highlight is bound before the mode's own operation.
    b->onClick.Add(modes, "HeighlightCurrentButton", Value(i));
    b->onClick.Add(mm, c.op);
    modes->Buttons.emplace_back(b->gameObject());
  }

  Bound(BarButton(screen, "Back", 24.f, "Back", ButtonStyle::Secondary, {0.f, 1.f}, {0.f, 1.f}), mm, "ShowModeScreen",
        Value(false));
  Bound(WeatherButton(screen), mm, "Driftt_WeatherSelectioin", Value(true));
  ui::Button* next = Bound(BarButton(screen, "Next", -24.f, "Next", ButtonStyle::Primary, {1.f, 1.f}, {1.f, 1.f}), mm,
                           "ShowLevelSelectionUI", Value(true));
  // The controller keeps the Next button's object as well, so it can reach the button apart from
  // the screen.
  mm->ModeNextButon = next->gameObject();
  return screen;
}

// Minutes and seconds, with the seconds padded to two digits: 95.4 rounds to 95 and gives "1:35",
// and 65 gives "1:05". A level without a limit shows "1:00", the same 60 seconds the sequencer
// falls back to. There is no hours part, so the file's highest limit of 3600 reads "60:00".
std::string TimeText(const LevelLayout& level) {
  const int s = static_cast<int>(std::lround(level.timeLimit.value_or(60.f)));
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

// A mode's level list (returned): its name over a scroll view of level
// buttons; `buttonsOut` gets the buttons' parent, whose child i is level i.
eng::GameObject* LevelGrid(Menu& m, eng::GameObject* parent, const char* name, const char* caption,
                           const std::vector<LevelLayout>& levels,
                           const char* selectOp, const char* levelKey, game::LevelSelectionManager* lsm,
                           PrefChoiceMarks* marks, eng::GameObject** buttonsOut) {
  const int n = static_cast<int>(levels.size());
  // Half the levels rounded up, so that two rows suffice, but never more than 6 columns. 10 levels
  // give 5 columns and 2 rows; 15 would give 8, are held at 6 and need 3 rows. No levels give 1
  // column and 0 rows.
  const int cols = std::clamp((n + 1) / 2, 1, 6);
  const int rows = (n + cols - 1) / std::max(cols, 1);
  constexpr float kW = 180.f, kH = 150.f, kGap = 24.f;
  const float width = static_cast<float>(cols) * kW + static_cast<float>(cols - 1) * kGap;
  // Each row counts with its gap, 174 in all. The maximum keeps the content one row high even when
  // the list is empty.
  const float height = std::max(1, rows) * (kH + kGap);
  eng::GameObject* holder = ui::MakeRect(parent, name, Placement::Fill());
  ui::MakeText(holder, "Mode", Placement::At({0.5f, 0.f}, {800.f, 44.f}, {0.f, 108.f}, {0.5f, 0.f}), caption,
               ui::TitleText(30.f));
  // The window is always two rows high, 348, while the content is as high as its rows: 3 rows make
  // 522 and scroll. The extra 24 of width is a margin of 12 on each side, room for the chosen
  // level's frame, which reaches 6 past its button.
  ui::ScrollView* view = ui::MakeScrollView(holder, "Grid", Placement::At({0.5f, 0.f}, {width + 24.f, 2.f * (kH + kGap)},
                                                                           {0.f, 162.f}, {0.5f, 0.f}),
                                            {width + 24.f, height});
  // The buttons are the content's children: its child i is level i.
  eng::GameObject* grid = view->content.get();
  for (int i = 0; i < n; ++i) {
    // Levels fill a row from left to right before the next starts. With 5 columns, i = 7 lands in
    // column 2 of row 1: x = 12 + 2 * 204 = 420 and y = 174.
    const float x = 12.f + static_cast<float>(i % cols) * (kW + kGap);
    const float y = static_cast<float>(i / cols) * (kH + kGap);
    ui::ButtonOptions o(std::to_string(i + 1), ButtonStyle::Primary);
    o.fontSize = 64.f;
    ui::Button* b = ui::MakeButton(grid, "Level" + std::to_string(i + 1), Placement::At({0.f, 0.f}, {kW, kH}, {x, y}, {0.f, 0.f}), o);
    // Children: 0 the number, 1 an overlay (always hidden), 2 the lock badge.
    eng::GameObject* bo = b->gameObject();
    ui::UIRect* label = bo->Find("Label")->GetComponent<ui::UIRect>();
    // Shortens the number's area to the upper three quarters, since the time limit is written
    // along the bottom edge.
    Placement::Anchored({0.f, 0.f}, {1.f, 0.75f}).ApplyTo(*label);
    // The overlay and the lock must follow the label directly, before the other children, to be
    // children 1 and 2. Anything new belongs after the lock.
    ui::Image* overlay = Deco(bo, "Overlay", Placement::Fill(), style::Rgb(0xFFFFFF, 0.25f), {}, style::kButtonRadius);
    overlay->gameObject()->SetActive(false);
    ui::Image* lock = Deco(bo, "Lock", Placement::Fill(), style::Rgb(0x000000, 0.48f), {}, style::kButtonRadius);
    Deco(lock->gameObject(), "Padlock", Placement::At({0.f, 0.f}, {46.f, 46.f}, {10.f, 8.f}, {0.f, 0.f}), style::kTextLight,
         ui::sprites::kPadlock);
    Deco(lock->gameObject(), "Video", Placement::At({1.f, 0.f}, {50.f, 44.f}, {-8.f, 8.f}, {1.f, 0.f}), style::kGold,
         ui::sprites::kPlayVideo);
    // Later children are drawn over earlier ones, so the time stays bright on a locked level
    // instead of being dimmed by the veil.
    ui::MakeText(bo, "Time", Placement::Anchored({0.f, 0.72f}, {1.f, 1.f}, {0.f, -4.f}, {0.f, -6.f}), TimeText(levels[i]),
                 ui::TitleText(26.f));
    ui::Image* selected = Deco(bo, "Selected", Placement::Fill(-6.f), style::kGold, "frame_glow", 0.f);
    // The stored index starts at 0 although the button's caption starts at 1: the button "Level3"
    // is registered, and selected, as 2.
    marks->Add(selected->gameObject(), levelKey, i);
    Bound(b, m.sound, "Click");
    Bound(b, lsm, selectOp, Value(i));
  }
  // This is the scroll content, not the returned holder. Code that walks the buttons by index
  // needs the content, while showing or hiding a mode's list needs the holder, which also carries
  // the caption.
  if (buttonsOut) *buttonsOut = grid;
  return holder;
}

// Builds a list for each timed mode from its level file, so the number of buttons and the times on
// them follow the data. One selection manager and one set of marks serve both lists, and both must
// exist before the grids, whose buttons bind to them.
eng::GameObject* BuildLevelScreen(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  eng::GameObject* screen = ui::MakeRect(m.canvas, "LevelSelection", Placement::Fill());
  FieldBackdrop(screen);
  ScreenTitle(screen, "Select Level");
  CoinPill(m, screen);
  auto* lsm = screen->AddComponent<game::LevelSelectionManager>();
  auto* marks = screen->AddComponent<PrefChoiceMarks>();

  // A file that cannot be read yields the built-in layout given as the second argument, so the
  // screen still gets its list of levels.
  const SceneLayout forest = LoadSceneLayout("farming_forest.json", DefaultTimedLayout(kFarmingForest));
  const SceneLayout desert = LoadSceneLayout("desert.json", DefaultTimedLayout(kDesert));
  // The open world has no level list: its grid stays empty.
  eng::GameObject* openWorld = ui::MakeRect(screen, "OpenWorldLevels", Placement::Fill());
  eng::GameObject* forestButtons = nullptr;
  eng::GameObject* desertButtons = nullptr;
  // Each grid is given a selection operation and a preference key as a pair. The forest goes with
  // the mode 3 key and the desert with the mode 2 key, and swapping one without the other would
  // mark levels in the wrong list.
  eng::GameObject* forestGrid = LevelGrid(m, screen, "FarmingForestLevels", "Farming Forest", forest.levels,
                                          "SelectLevel_CliffsideCargo_Farming", game::keys::kMode3UnlockLevels, lsm, marks,
                                          &forestButtons);
  eng::GameObject* desertGrid = LevelGrid(m, screen, "DesertLevels", "Desert Farm", desert.levels, "SelectLevel_DownHill_Desert",
                                          game::keys::kMode2UnlockLevels, lsm, marks, &desertButtons);
  // An empty, inactive object gives the fourth mode's field something to point at.
  eng::GameObject* unused = ui::MakeRect(screen, "UnusedLevels", Placement::Fill());
  unused->SetActive(false);
  // The manager's mode numbers differ from the order on the mode screen: here the desert is mode 2
  // and the forest mode 3. It takes the buttons' parents, since it needs the level buttons as
  // direct children.
  lsm->Levels_Mode1 = openWorld;
  lsm->Levels_Mode2 = desertButtons;
  lsm->Levels_Mode3 = forestButtons;
  lsm->Levels_Mode4 = unused;
  // This list is in the order of the mode cards instead: open world, forest, desert. It holds the
  // whole holders, so a list and its caption appear and vanish together.
  mm->Levels_UI = {openWorld, forestGrid, desertGrid};

  // The bottom buttons reach 24 + 96 = 120 above the edge, so a text ending at 130 stays clear of
  // them.
  ui::MakeText(screen, "Hint", Placement::At({0.5f, 1.f}, {700.f, 40.f}, {0.f, -130.f}, {0.5f, 1.f}),
               "Tap a locked level and watch a video to open it.", ui::TitleText(24.f));
  Bound(BarButton(screen, "Back", 24.f, "Back", ButtonStyle::Secondary, {0.f, 1.f}, {0.f, 1.f}), mm, "ShowLevelSelectionUI",
        Value(false));
  Bound(WeatherButton(screen), mm, "Driftt_WeatherSelectioin", Value(true));
  Bound(BarButton(screen, "Play", -24.f, "Play", ButtonStyle::Primary, {1.f, 1.f}, {1.f, 1.f}), mm, "LoadNextScene");
  return screen;
}

// Builds the three weather cards. A card's index is at once its stored choice, the value passed on
// a click and the key to its lock fields, so reordering the table would change what an already
// saved choice means: 0 is forest, 1 snow and 2 desert.
eng::GameObject* BuildWeatherScreen(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  eng::GameObject* screen = ui::MakeRect(m.canvas, "WeatherSelection", Placement::Fill());
  FieldBackdrop(screen);
  ScreenTitle(screen, "Select Weather");
  CoinPill(m, screen);
  auto* marks = screen->AddComponent<PrefChoiceMarks>();
  const struct {
    const char* name;
    const char* title;
    Weather weather;
    eng::Color color;
  } cards[] = {{"ForestWeather", "Forest", Weather::Forest, kForestColor},
               {"SnowWeather", "Snow", Weather::Snow, kSnowColor},
               {"DesertWeather", "Desert", Weather::Desert, kDesertColor}};
  for (int i = 0; i < 3; ++i) {
    ui::Button* b = CardButton(screen, cards[i].name,
                               Placement::At({0.5f, 0.5f}, {320.f, 330.f}, {(static_cast<float>(i) - 1.f) * 350.f, 0.f}),
                               cards[i].color);
    eng::GameObject* bo = b->gameObject();
    // Children: 0 the picture, 1 the title, 2 the lock badge, 3 the chosen mark.
    const WorldLook look = LookFor(cards[i].weather);
    // The look itself says whether cacti are drawn, so a weather added to the table needs no
    // special case here.
    Landscape(bo, Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {14.f, 14.f}, {-14.f, 226.f}), look.sky, look.ground,
              look.leaves, look.cacti, false);
    ui::MakeText(bo, "Title", Placement::Anchored({0.f, 1.f}, {1.f, 1.f}, {0.f, -96.f}, {0.f, -10.f}), cards[i].title,
                 ui::TitleText(42.f));
    // Forest is free from the start and has no counter. The other two store both the counter and
    // the button's object, each in the fields for that weather.
    if (i > 0) {
      ui::Text* counter = VideoLockBadge(bo, Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {14.f, 14.f}, {-14.f, 226.f}));
      if (i == 1) {
        mm->SnowText_WeatherAd = counter;
        mm->SnowWeatherbutton = bo;
      } else {
        mm->DesertText_WeatherAd = counter;
        mm->DesertWEatherbutton = bo;
      }
    } else {
      ui::MakeRect(bo, "NoLock", Placement::Fill())->SetActive(false);
    }
    ui::Image* chosen = Deco(bo, "Chosen", Placement::Fill(-6.f), style::kGold, "frame_glow");
    Deco(chosen->gameObject(), "Check", Placement::At({1.f, 0.f}, {60.f, 60.f}, {-6.f, 6.f}, {1.f, 0.f}), style::kTextLight,
         "tick_badge");
    // Registered under the weather preference with the same index that the click passes on, so the
    // mark and the choice cannot drift apart.
    marks->Add(chosen->gameObject(), game::keys::kChangeWeather, i);
    Bound(b, mm, "SelectWeather", Value(i));
  }
  Bound(BarButton(screen, "Back", 24.f, "Back", ButtonStyle::Secondary, {0.f, 1.f}, {0.f, 1.f}), mm, "Driftt_WeatherSelectioin",
        Value(false));
  ui::Button* play = Bound(BarButton(screen, "Play", -24.f, "Play", ButtonStyle::Primary, {1.f, 1.f}, {1.f, 1.f}), mm,
                           "LoadNextScene");
  // Kept by the controller apart from the screen, like the Next button of the mode screen.
  mm->WeatherNextButon = play->gameObject();
  return screen;
}

// A labelled row of two choices, each with its tick; returns the buttons.
std::pair<ui::Button*, ui::Button*> ChoiceRow(eng::GameObject* parent, const char* name, const char* label, float y,
                                              const char* icon, const char* a, const char* b) {
  eng::GameObject* row = ui::MakeRect(parent, name, Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, y}, {0.f, y + 88.f}));
  ui::TextStyle ls = ui::BodyText(32.f);
  ls.bold = true;
  ls.alignment = ui::TextAlign::Left;
  Deco(row, "Icon", Placement::At({0.f, 0.5f}, {52.f, 52.f}, {0.f, 0.f}, {0.f, 0.5f}), style::kTitleBar, icon);
  ui::MakeText(row, "Label", Placement::At({0.f, 0.5f}, {220.f, 60.f}, {66.f, 0.f}, {0.f, 0.5f}), label, ls);
  // Makes one choice and captures the row by reference; it is only called before ChoiceRow
  // returns. Each tick is named "Tick", which is how BuildSettings finds it again below its
  // button.
  const auto choice = [&](const char* text, float x) {
    ui::Button* btn = ui::MakeButton(row, text, Placement::At({1.f, 0.5f}, {250.f, 84.f}, {x, 0.f}, {1.f, 0.5f}),
                                     ui::ButtonOptions(text, ButtonStyle::Secondary));
    Deco(btn->gameObject(), "Tick", Placement::At({1.f, 0.5f}, {52.f, 52.f}, {-10.f, 0.f}, {1.f, 0.5f}), style::kTextLight,
         "tick_badge");
    return btn;
  };
  // Braces evaluate from left to right, so `a` is made first and is also the first of the pair. It
  // covers -520 to -270 from the right edge and `b` -250 to 0, leaving 20 between them.
  return {choice(a, -270.f), choice(b, 0.f)};
}

void BuildSettings(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  // The panel script sits on an always-active holder, so the stored control
  // type reaches the vehicle package when the menu starts.
  eng::GameObject* holder = ui::MakeRect(m.canvas, "Settings", Placement::Fill());
  auto* settings = holder->AddComponent<game::Setting_PanelScript>();
  // Tall enough for the desktop's graphics row under the volume.
  ui::Panel p = ui::MakePanel(holder, "SettingScreen", "Settings", Placement::Centered({900.f, 660.f}, {0.f, 20.f}));
  // The controller gets the card's root, not the holder, so closing the settings leaves the
  // scripts on the holder running.
  mm->SettingScreen = p.root;

  // The first of the pair is the left button, "On". Both call the same operation with opposite
  // values, and the script gets both ticks so that it can show the one that applies.
  auto [musicOn, musicOff] = ChoiceRow(p.body, "Music", "Music", 0.f, "music", "On", "Off");
  Bound(musicOn, settings, "MusicBtn_Click", Value(true));
  Bound(musicOff, settings, "MusicBtn_Click", Value(false));
  settings->MusicOn_Tick = musicOn->gameObject()->Find("Tick");
  settings->MusicOff_Tick = musicOff->gameObject()->Find("Tick");
  // Both ticks are created visible, so one is hidden here and the row starts out as "On" with a
  // single tick.
  settings->MusicOff_Tick->SetActive(false);

  auto [soundOn, soundOff] = ChoiceRow(p.body, "Sound", "Sound", 104.f, "speaker", "On", "Off");
  Bound(soundOn, settings, "SoundBtn_Click", Value(true));
  Bound(soundOff, settings, "SoundBtn_Click", Value(false));
  settings->SoundOn_Tick = soundOn->gameObject()->Find("Tick");
  settings->SoundOff_Tick = soundOff->gameObject()->Find("Tick");
  settings->SoundOff_Tick->SetActive(false);

  auto [wheel, arrows] = ChoiceRow(p.body, "Controls", "Steering", 208.f, "steering_wheel", "Wheel", "Buttons");
  Bound(wheel, settings, "ContorlsBtn_click", Value(0));
  Bound(arrows, settings, "ContorlsBtn_click", Value(1));
  settings->SteeringBtn = wheel;
  settings->ArrowBtn = arrows;
  // Unlike music and sound, the steering ticks are not handed to the settings script: they follow
  // the stored control type. The numbers 0 and 1 here have to match the values the two buttons
  // pass on.
  auto* marks = holder->AddComponent<PrefChoiceMarks>();
  marks->Add(wheel->gameObject()->Find("Tick"), game::PrefKeys::Rcc_Controls, 0);
  marks->Add(arrows->gameObject()->Find("Tick"), game::PrefKeys::Rcc_Controls, 1);

  // The rows of this card step by 104, which puts the volume at 3 * 104 = 312 and leaves 416 for
  // the graphics row.
  eng::GameObject* volume = ui::MakeRect(p.body, "Volume", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 312.f}, {0.f, 400.f}));
  Deco(volume, "Icon", Placement::At({0.f, 0.5f}, {52.f, 52.f}, {0.f, 0.f}, {0.f, 0.5f}), style::kTitleBar, "speaker");
  ui::TextStyle ls = ui::BodyText(32.f);
  ls.bold = true;
  ls.alignment = ui::TextAlign::Left;
  ui::MakeText(volume, "Label", Placement::At({0.f, 0.5f}, {220.f, 60.f}, {66.f, 0.f}, {0.f, 0.5f}), "Music volume", ls);
  mm->SettingSlider = ui::MakeSlider(volume, "SettingSlider", Placement::At({1.f, 0.5f}, {500.f, 64.f}, {-10.f, 0.f}, {1.f, 0.5f}),
                                     0.f, 1.f, 1.f);

  // Placed from the card's corner rather than inside the body, so it overhangs by 12 and takes no
  // room from the rows.
  Bound(ui::MakeButton(p.card->gameObject(), "Close", Placement::At({1.f, 0.f}, {88.f, 88.f}, {12.f, -12.f}, {1.f, 0.f}),
                       ui::ButtonOptions("X", ButtonStyle::Danger)),
        mm, "ShowSettingScreen", Value(false));
  // The graphics card is put on the holder, beside this panel and after it. It is therefore drawn
  // on top, and does not depend on this panel's root being active. Only its opening row goes into
  // the body.
  BuildGraphicsSettings(holder, p.body, 416.f);
  p.root->SetActive(false);
}

// The first of two steps. The main screen needs the profile manager early, for its name and
// picture, while the panel itself has to be drawn in front of screens built later, so
// BuildProfilePanel adds it to this holder afterwards.
game::ProfileManager* BuildProfileHolder(Menu& m) {
  eng::GameObject* holder = ui::MakeRect(m.canvas, "Profile", Placement::Fill());
  // On the always-active holder, so a remembered profile shows on the main screen.
  return holder->AddComponent<game::ProfileManager>();
}

// The second step: fills the holder with the panel and gives the manager its remaining fields.
// Opening and closing go through the controller, while picking a picture and saving or clearing a
// name go straight to the manager.
void BuildProfilePanel(Menu& m, game::ProfileManager* profile) {
  game::MainMenuManager* mm = m.mm;
  ui::Panel p = ui::MakePanel(profile->gameObject(), "ProfileSelection", "Profile", Placement::Centered({980.f, 600.f}, {0.f, 20.f}));
  mm->ProfileSelection = p.root;
  eng::GameObject* b = p.body;
  profile->ProfilePic = Deco(b, "ProfilePic", Placement::At({0.f, 0.f}, {200.f, 200.f}, {20.f, 10.f}, {0.f, 0.f}),
                             style::kTextLight, "avatar_0", 100.f);
  ui::TextStyle ns = ui::BodyText(34.f);
  ns.bold = true;
  profile->displayUsernameText = ui::MakeText(b, "Name", Placement::At({0.f, 0.f}, {240.f, 56.f}, {0.f, 222.f}, {0.f, 0.f}),
                                              "Farmer", ns);
  ui::TextStyle hs = ui::BodyText(28.f);
  hs.alignment = ui::TextAlign::Left;
  ui::MakeText(b, "AvatarsLabel", Placement::At({0.f, 0.f}, {560.f, 40.f}, {280.f, 0.f}, {0.f, 0.f}), "Choose your farmer", hs);
  // Five pictures 124 apart from 280 on: the last starts at 776 and ends at 886.
  for (int i = 0; i < 5; ++i) {
    ui::Button* a = CardButton(b, "Avatar" + std::to_string(i),
                               Placement::At({0.f, 0.f}, {110.f, 110.f}, {280.f + 124.f * static_cast<float>(i), 50.f}, {0.f, 0.f}),
                               style::kTextLight, 55.f);
    eng::GameObject* ao = a->gameObject();
    // The index in the sprite's name, the value passed on a click and the place in
    // profile->buttons are the same number, so the pictures must stay numbered from 0 without
    // gaps.
    ao->GetComponent<ui::Image>()->sprite = "avatar_" + std::to_string(i);
    // Selection marks: child 0 a gold ring round it, child 1 a tick.
    Deco(ao, "Ring", Placement::Fill(-7.f), style::kGold, "ring")->gameObject()->SetActive(false);
    // The ring and the tick both start hidden, so no picture looks chosen until the manager marks
    // one.
    Deco(ao, "Check", Placement::At({1.f, 1.f}, {40.f, 40.f}, {4.f, 4.f}, {1.f, 1.f}), style::kPrimary, "tick_badge")
        ->gameObject()
        ->SetActive(false);
    Bound(a, profile, "HighlightButton", Value(i));
    profile->buttons.emplace_back(a);
  }
  ui::MakeText(b, "NameLabel", Placement::At({0.f, 0.f}, {560.f, 40.f}, {280.f, 190.f}, {0.f, 0.f}), "Your name", hs);
  ui::InputField* field = ui::MakeInputField(b, "NameInput", Placement::At({0.f, 0.f}, {600.f, 80.f}, {280.f, 236.f}, {0.f, 0.f}),
                                             "Type your name", 16);
  profile->usernameInputField = field;
  // The callback holds a reference that can be tested rather than a raw pointer, so a submit that
  // arrives after the manager is gone does nothing.
  eng::Ref<game::ProfileManager> ref(profile);
  // The submitted text is ignored because the manager has the field itself. Submitting from the
  // field and pressing Save thus run the same operation.
  field->onSubmit.AddCallback([ref](const std::string&) {
    if (game::ProfileManager* pm = ref.get()) pm->OnSubmitUsername();
  });
  Bound(ui::MakeButton(b, "Save", Placement::At({0.f, 0.f}, {290.f, 88.f}, {280.f, 336.f}, {0.f, 0.f}),
                       ui::ButtonOptions("Save", ButtonStyle::Primary)),
        profile, "OnSubmitUsername");
  Bound(ui::MakeButton(b, "Clear", Placement::At({0.f, 0.f}, {290.f, 88.f}, {590.f, 336.f}, {0.f, 0.f}),
                       ui::ButtonOptions("Clear", ButtonStyle::Secondary)),
        profile, "ClearUsernameInput");
  Bound(ui::MakeButton(p.card->gameObject(), "Close", Placement::At({1.f, 0.f}, {88.f, 88.f}, {12.f, -12.f}, {1.f, 0.f}),
                       ui::ButtonOptions("X", ButtonStyle::Danger)),
        mm, "ShowProfileScreen", Value(false));
  p.root->SetActive(false);
}

// Adds a coin counter and a coin flight to the ready-made rewards panel. One claim event sets off
// both the sound and the flight: it activates the flight object, whose own components do the rest
// and switch it off again.
void BuildDailyRewards(Menu& m) {
  svc::DailyRewardsPanel d = svc::BuildDailyRewardsPanel(m.canvas, "DailyRewards");
  eng::GameObject* coinIcon = nullptr;
  // The counter goes inside the panel's root, so the coins' target is shown and hidden with the
  // panel they fly in.
  CoinPill(m, d.root, &coinIcon);
  m.mm->dailyRewardCoinsAnimPos = coinIcon;
  m.mm->DailyRewards = d.root;
  d.rewards->onClaimed.Add(m.sound, "Claim");
  // A claimed prize flies from the claim button into the coin counter, one
  // coin a tenth of a second apart; the flight hides itself once the last
  // coin is in, ready for the next claim.
  eng::GameObject* button = d.rewards->claimButton->gameObject();
  eng::GameObject* flight = ui::MakeRect(button, "RewardCoins", Placement::Fill());
  // The origin and all the coins share this placement, so every coin starts from the same spot in
  // the middle of the claim button.
  const Placement rest = Placement::Centered({56.f, 56.f});
  eng::GameObject* origin = ui::MakeRect(flight, "CoinOrigin", rest);
  auto* coins = flight->AddComponent<game::CoinCollectAnimation>();
  for (int i = 0; i < 6; ++i) {
    ui::Image* coin = ui::MakeImage(flight, "Coin" + std::to_string(i), rest, style::kGold, ui::sprites::kCoin);
    coin->raycastTarget = false;
    // The coins start hidden so that they do not lie over the claim button; they are handed to the
    // animation in the order they are made.
    coin->gameObject()->SetActive(false);
    coins->coins.push_back(coin->gameObject());
  }
  coins->OrigionPos = origin;
  coins->TargetPos = coinIcon;
  // With a tenth of a second between coins, the sixth leaves 0.5 s after the first, so 1.6 s gives
  // it 1.1 s to arrive. More coins or a longer flight need a longer time here.
  flight->AddComponent<game::DisablePanel>()->disableTime = 1.6f;
  // Hidden before the event is bound to it: a claim must turn the object from inactive to active
  // for its components to start again.
  flight->SetActive(false);
  d.rewards->onClaimed.Add(flight, "SetActive", Value(true));
  Bound(d.close, m.mm, "ShowDailyRewards", Value(false));
  d.root->SetActive(false);
}

// The shop only informs: its cards are plain images with no click binding, and buying happens in
// the screens they describe. The two buttons lead back or on to the customisation. Unlike the
// mode, level and weather builders, it stores and hides its screen itself.
void BuildShop(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  eng::GameObject* screen = ui::MakeRect(m.canvas, "ShopMain", Placement::Fill());
  FieldBackdrop(screen);
  ScreenTitle(screen, "Shop");
  CoinPill(m, screen);
  ui::Text* gems = CounterPill(screen, "DiamondCounter", Placement::At({0.f, 0.f}, {170.f, 64.f}, {20.f, 20.f}, {0.f, 0.f}),
                               "diamond", style::Rgb(0x4FC3F7));
  mm->Diamonds.emplace_back(gems);
  // The prices and video counts are plain words in these texts. Nothing ties them to the values
  // used elsewhere, so a changed price has to be edited here as well.
  const struct {
    const char* name;
    const char* title;
    const char* body;
    const char* icon;
    eng::Color color;
  } offers[] = {
      {"PaintOffer", "Paint & Decals", "Colours, pearl tints, decals and rims. Some are free, some cost coins.", "gear",
       kOpenWorldColor},
      {"WeatherOffer", "Weathers", "Snow and desert open with two videos each here, or 500 coins in a level.", "gift",
       kSnowColor},
      {"VehicleOffer", "Farm Vehicles", "In the open world every tractor and the pickup costs 2000 coins.", "cart",
       kDesertColor}};
  for (int i = 0; i < 3; ++i) {
    ui::Image* card = ui::MakeImage(screen, offers[i].name,
                                    Placement::At({0.5f, 0.5f}, {340.f, 360.f}, {(static_cast<float>(i) - 1.f) * 370.f, 0.f}),
                                    style::kCard);
    card->cornerRadius = style::kCardRadius;
    eng::GameObject* c = card->gameObject();
    // The band has the card's own corner radius, so its upper corners follow the card's outline
    // instead of showing past it.
    ui::Image* band = Deco(c, "Band", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 130.f}), offers[i].color, {},
                           style::kCardRadius);
    Deco(band->gameObject(), "Icon", Placement::Centered({84.f, 84.f}), style::kTextLight, offers[i].icon);
    ui::TextStyle ts = ui::BodyText(32.f);
    ts.bold = true;
    ui::MakeText(c, "Title", Placement::At({0.5f, 0.f}, {320.f, 50.f}, {0.f, 146.f}, {0.5f, 0.f}), offers[i].title, ts);
    ui::MakeText(c, "Body", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {20.f, 200.f}, {-20.f, -20.f}), offers[i].body,
                 ui::BodyText(24.f));
  }
  Bound(BarButton(screen, "Back", 24.f, "Back", ButtonStyle::Secondary, {0.f, 1.f}, {0.f, 1.f}), mm, "ShowShopScreen_OFF");
  Bound(BarButton(screen, "Customise", -24.f, "Customise", ButtonStyle::Primary, {1.f, 1.f}, {1.f, 1.f}, 300.f), mm,
        "ShowMainMenuCustomization");
  mm->ShopMain = screen;
  screen->SetActive(false);
}

// A card with a message and two buttons: the link and the exit panels.
ui::Panel MessagePanel(Menu& m, const char* name, const char* title, const char* message) {
  // The panel comes back active and without buttons. The caller adds those along the bottom of the
  // body, stores the root in the controller and hides it.
  ui::Panel p = ui::MakePanel(m.canvas, name, title, Placement::Centered({820.f, 470.f}));
  ui::MakeText(p.body, "Message", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {10.f, 0.f}, {-10.f, 150.f}), message,
               ui::BodyText(30.f));
  return p;
}

void BuildLinkPanels(Menu& m) {
  game::MainMenuManager* mm = m.mm;
  // Has to stay alive through the loop below: the table's rows hold references to its strings, not
  // copies.
  const MenuLinks links = LoadMenuLinks();
  const struct {
    const char* name;
    const char* title;
    const char* message;
    const char* action;
    const std::string& url;
    const char* op;
    // A pointer to the controller's member lets one loop store each panel in its own field, so a
    // new link panel needs only a row here and a field in the controller.
    eng::Ref<eng::GameObject> game::MainMenuManager::*field;
  } panels[] = {
      {"PrivicyPanel", "Privacy",
       "Your progress stays on this device. Adverts come from our ad partners, who may use your device's advertising "
       "identifier. The full policy is on our website.",
       "Read Policy", links.privacy, "ShowPrivicyPanel", &game::MainMenuManager::PrivicyPanel},
      {"RateUsPanel", "Rate Us", "Enjoying the farm? A good rating helps us build more levels and vehicles.", "Rate Now",
       links.rateUs, "ShowRateUSPanel", &game::MainMenuManager::RateUsPanel},
      {"MoreGamePanel", "More Games", "More driving and farming games from the same barn.", "See Games", links.moreGames,
       "ShowMoreGamePanel", &game::MainMenuManager::MoreGamePanel}};
  for (const auto& d : panels) {
    ui::Panel p = MessagePanel(m, d.name, d.title, d.message);
    // Compared as a string, because == on two char pointers would compare addresses and not
    // letters.
    if (std::string(d.name) == "RateUsPanel") {
      for (int s = 0; s < 5; ++s) {
        // The stars' centres lie at -152, -76, 0, 76 and 152, and 116 above the bottom puts them
        // 20 over the buttons, which are 96 high.
        Deco(p.body, "Star" + std::to_string(s),
             Placement::At({0.5f, 1.f}, {64.f, 64.f}, {(static_cast<float>(s) - 2.f) * 76.f, -116.f}, {0.5f, 1.f}), style::kGold,
             ui::sprites::kStar);
      }
    }
    Bound(ui::MakeButton(p.body, "Open", Placement::At({0.5f, 1.f}, {300.f, 96.f}, {160.f, 0.f}, {0.5f, 1.f}),
                         ui::ButtonOptions(d.action, ButtonStyle::Primary)),
          mm, "OpenLink", Value(d.url));
    // Uses the same operation that the main screen calls with true to open the panel, here with
    // false.
    Bound(ui::MakeButton(p.body, "Close", Placement::At({0.5f, 1.f}, {300.f, 96.f}, {-160.f, 0.f}, {0.5f, 1.f}),
                         ui::ButtonOptions("Close", ButtonStyle::Secondary)),
          mm, d.op, Value(false));
    mm->*d.field = p.root;
    p.root->SetActive(false);
  }

  // Built apart from the table because its second button quits instead of opening a link. Stay
  // gets the main colour and Exit the warning one.
  ui::Panel exit = MessagePanel(m, "EXITPanel", "Exit", "Leave the farm? Your progress is saved.");
  Bound(ui::MakeButton(exit.body, "Stay", Placement::At({0.5f, 1.f}, {300.f, 96.f}, {-160.f, 0.f}, {0.5f, 1.f}),
                       ui::ButtonOptions("Stay", ButtonStyle::Primary)),
        mm, "ShowExitPanel", Value(false));
  Bound(ui::MakeButton(exit.body, "Quit", Placement::At({0.5f, 1.f}, {300.f, 96.f}, {160.f, 0.f}, {0.5f, 1.f}),
                       ui::ButtonOptions("Exit", ButtonStyle::Danger)),
        mm, "QuitGame");
  mm->EXITPanel = exit.root;
  exit.root->SetActive(false);

  // No operation opens it; kept for the scene's bindings.
  ui::Panel achievements = MessagePanel(m, "AchievementsPanel", "Achievements", "Coming to the farm soon.");
  mm->AchievementsPanel = achievements.root;
  achievements.root->SetActive(false);
}

// The loading screen has a canvas of its own at order 30, against 0 for the menu, so it covers
// every screen and panel whatever their order among themselves.
void BuildLoadingScreen(Menu& m, eng::Engine& engine) {
  ui::Canvas* top = ui::MakeCanvas(engine, "LoadingCanvas", 30);
  ui::Image* loading = ui::MakeImage(top->gameObject(), "LoadingScreen", Placement::Fill(), eng::Color(0.09f, 0.13f, 0.09f, 1.f));
  eng::GameObject* l = loading->gameObject();
  ui::MakeText(l, "Title", Placement::At({0.5f, 0.5f}, {700.f, 80.f}, {0.f, -90.f}), "Loading...", ui::TitleText(56.f));
  ui::Image* bar = ui::MakeProgressBar(l, "Progress", Placement::At({0.5f, 0.5f}, {720.f, 36.f}, {0.f, 10.f}));
  ui::Text* pct = ui::MakeText(l, "Percent", Placement::At({0.5f, 0.5f}, {200.f, 50.f}, {0.f, 60.f}), "0%", ui::TitleText(30.f));
  ui::MakeText(l, "Tip", Placement::At({0.5f, 1.f}, {1100.f, 50.f}, {0.f, -60.f}, {0.5f, 1.f}),
               "Tip: win levels for coins, then spend them on weathers and vehicles.", ui::TitleText(26.f));
  // The bar's script sits on the loading screen's own object, which is hidden below, so it does
  // not run until the controller shows that screen.
  auto* progress = l->AddComponent<LoadingBar>();
  progress->fill = bar;
  progress->percent = pct;
  progress->seconds = 3.f;
  l->SetActive(false);
  m.mm->LoadingScreen = l;
}

}  // namespace

// Builds the scene in a fixed order: the controller and sound first, since nearly every button
// binds to them, then the yard, then the screens from back to front. The builders write their
// panels into the controller as they go, and the three screens returned active are hidden at the
// end, which leaves the main screen showing.
void BuildMainMenu(eng::Engine& engine) {
  auto scope = engine.Build();
  Menu m;
  // The controller first: starts run in creation order.
  m.mm = engine.CreateObject("MainMenuManager")->AddComponent<game::MainMenuManager>();
  // On the controller's own object, so it stays active whichever screen is hidden.
  m.sound = m.mm->gameObject()->AddComponent<MenuSoundRelay>();
  engine.CreateObject("ToturialManager")->AddComponent<game::ToturialManager>();
  BuildSoundManager(engine);  // a copy: the one from an earlier scene stays
  BuildYard(engine);

  ui::Canvas* canvas = ui::MakeCanvas(engine, "MenuCanvas", 0);
  m.canvas = canvas->gameObject();
  // Back to front: each screen covers the ones before it.
  game::ProfileManager* profile = BuildProfileHolder(m);
  m.mm->MainSCreen = BuildMainScreen(m, profile);
  m.mm->ModeSelection = BuildModeScreen(m);
  m.mm->LevelSelectionPanel = BuildLevelScreen(m);
  m.mm->Drift_WeatherSeletion = BuildWeatherScreen(m);
  BuildShop(m);
  BuildSettings(m);
  BuildDailyRewards(m);
  // The profile holder goes on top of the daily rewards, which can open it.
  profile->gameObject()->SetAsLastSibling();
  // The panel goes on the holder, which has just been moved to the front. The link and exit panels
  // are made after that and so lie in front of the profile.
  BuildProfilePanel(m, profile);
  BuildLinkPanels(m);
  BuildLoadingScreen(m, engine);

  // Hidden only once everything is built and wired. The shop, the settings and the other panels
  // have already hidden themselves in their own builders.
  m.mm->ModeSelection->SetActive(false);
  m.mm->LevelSelectionPanel->SetActive(false);
  m.mm->Drift_WeatherSeletion->SetActive(false);
}

}  // namespace content
