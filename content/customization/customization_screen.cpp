/*
 * Builds the garage screen in code: tabs, item lists, colour pickers, tutorial hands, overlay
 * panels and a showroom camera. The constant tables give the entries, and a table index is the
 * common key: it picks the lock, the place in the grid and the argument a tap sends to the editor.
 * Taps reach the ChangeColor editor, the screen manager and the game manager through handlers
 * bound by method name, so names and indexes must agree on both sides. Child order matters as
 * well, since the lock and highlight components find their parts by position. The canvas is built
 * complete and hidden as the last step.
 */
#include "content/customization/customization_screen.h"

#include <cmath>
#include <string>

#include "content/prefabs/assets.h"
#include "engine/ui/ui_builder.h"
#include "game/customization/buttons_heiglighter.h"
#include "game/customization/change_color.h"
#include "game/customization/customization_item_info.h"
#include "game/customization/customization_ui_manager.h"
#include "game/customization/heighlight_for_selected_button.h"
#include "game/level/game_manager.h"
#include "services/color_picker/color_picker.h"

namespace content {

using eng::Vec2;
using eng::ui::ButtonStyle;
using eng::ui::Placement;
namespace ui = eng::ui;
namespace style = eng::ui::style;
namespace pal = eng::palette;

// --- Small components ---------------------------------------------------------------------

void StartsHidden::Awake() { gameObject()->SetActive(false); }

// The resting place is read once. Update offsets from it and not from the current position, so the
// hand cannot drift, but a move made elsewhere after Start is undone on the next frame.
void GarageHand::Start() {
  if (auto* r = gameObject()->GetComponent<ui::UIRect>()) base_ = r->anchoredPosition();
}

void GarageHand::Update() {
  // Unscaled time keeps the hand moving when game time is slowed or stopped. The floor of 0.05
  // keeps a zero or negative period from dividing by zero or running backwards.
  phase_ += eng::Time::unscaledDeltaTime() / std::max(period, 0.05f);
  if (auto* r = gameObject()->GetComponent<ui::UIRect>()) {
    // The absolute sine gives one hop per period, and since y grows downwards the minus sign lifts
    // the hand. With an amplitude of 10 it is 10 units up at phase 0.5 and back at rest at phase
    // 1.
    r->SetAnchoredPosition(base_ + Vec2(0.f, -amplitude * std::abs(std::sin(phase_ * 3.14159265f))));
  }
}

// Keeps the colour the image was built with, which every pulse is blended from and which returns
// when the pulse ends.
void AttentionPulse::Start() {
  if (auto* img = gameObject()->GetComponent<ui::Image>()) base_ = img->color;
}

void AttentionPulse::Update() {
  auto* img = gameObject()->GetComponent<ui::Image>();
  if (!img) return;
  const eng::Animator* animator = gameObject()->GetComponent<eng::Animator>();
  // The Animator's enabled flag is the on switch for the pulse. While it is off or absent the base
  // colour is written back each frame, so a colour set from elsewhere does not last.
  if (!animator || !animator->enabled()) {
    img->color = base_;
    return;
  }
  phase_ += eng::Time::unscaledDeltaTime();
  // Maps the sine from -1..1 to 0..1, so the blend below brightens the colour and does not darken
  // it.
  const float glow = 0.5f + 0.5f * std::sin(phase_ * 5.f);
  // Moves each channel up to 35 percent of the way to white and leaves alpha alone. A channel at
  // 0.2 peaks at 0.2 + 0.8 * 0.35 = 0.48.
  img->color = eng::Color(base_.r + (1.f - base_.r) * 0.35f * glow, base_.g + (1.f - base_.g) * 0.35f * glow,
                          base_.b + (1.f - base_.b) * 0.35f * glow, base_.a);
}

// --- Data ----------------------------------------------------------------------------------

namespace {

struct MaterialSpec {
  const char* name;
  float gloss, metallic;
};
// The position in this table is the finish's index in MaterialLock, in the editor's material list
// and in SetBodyMaterial, so a reordered table changes which finish is locked and how.
constexpr MaterialSpec kMaterials[] = {{"Gloss", 0.8f, 0.f},   {"Matte", 0.05f, 0.f}, {"Satin", 0.4f, 0.15f},
                                       {"Metallic", 0.7f, 0.65f}, {"Candy", 0.95f, 0.3f}, {"Chrome", 1.f, 0.95f}};

struct SwatchSpec {
  const char* name;
  uint32_t rgb;
};
// The order is shared with PaletteLock and the editor's colour list. New colours at the end fall
// under the rewarded rule.
constexpr SwatchSpec kPalette[] = {{"Green", 0x2E7D32},  {"Red", 0xC62828},    {"Blue", 0x1565C0},  {"Yellow", 0xFBC02D},
                                   {"White", 0xF5F5F5},  {"Orange", 0xEF6C00}, {"Black", 0x212121}, {"Purple", 0x6A1B9A},
                                   {"Teal", 0x00897B},   {"Pink", 0xD81B60},   {"Gold", 0xFFB300},  {"Sky", 0x4FC3F7}};

struct DecalSpec {
  const char* name;
  const char* texture;
};
// Index 0 stands for no sticker, and the tutorial points at index 1, so these two entries should
// keep their places.
constexpr DecalSpec kDecals[] = {{"None", ""},
                                 {"Star", "decal_star"},
                                 {"Flames", "decal_flames"},
                                 {"Stripes", "decal_stripes"},
                                 {"Lightning", "decal_lightning"},
                                 {"Leaf", "decal_leaf"},
                                 {"Roundel", "decal_roundel"}};

// How each list's entries unlock: the first ones are simply there (no lock);
// then one free to claim, two for coins, and rewarded ones.
struct Lock {
  // The defaults describe an open item, which is why the lock functions can return {} for one.
  bool locked = false;
  game::LockType type = game::LockType::Free;
  int price = 0;
};
// For the twelve colours this leaves 0 to 4 open, 5 free to claim, 6 and 7 at 300 coins, 8 and 9
// at 500, and 10 and 11 behind a rewarded video.
Lock PaletteLock(std::size_t i) {
  if (i < 5) return {};
  if (i == 5) return {true, game::LockType::Free, 0};
  if (i < 8) return {true, game::LockType::LockedWithCoins, 300};
  if (i < 10) return {true, game::LockType::LockedWithCoins, 500};
  return {true, game::LockType::LockedWithReward, 0};
}
// With six finishes the default case is reached by index 5, Chrome, alone.
Lock MaterialLock(std::size_t i) {
  switch (i) {
    case 0:
    case 1: return {};
    case 2: return {true, game::LockType::Free, 0};
    case 3: return {true, game::LockType::LockedWithCoins, 300};
    case 4: return {true, game::LockType::LockedWithCoins, 500};
    default: return {true, game::LockType::LockedWithReward, 0};
  }
}
// With seven stickers the default case covers 5 and 6, Leaf and Roundel.
Lock DecalLock(std::size_t i) {
  switch (i) {
    case 0:
    case 1: return {};
    case 2: return {true, game::LockType::Free, 0};
    case 3: return {true, game::LockType::LockedWithCoins, 300};
    case 4: return {true, game::LockType::LockedWithCoins, 500};
    default: return {true, game::LockType::LockedWithReward, 0};
  }
}

constexpr float kItem = 116.f;
constexpr float kGap = 16.f;
constexpr int kColumns = 3;
// Three cells and the four gaps around them: 3 * 116 + 4 * 16 = 412.
constexpr float kListWidth = kColumns * kItem + (kColumns + 1) * kGap;
constexpr float kTop = 196.f;     // below the top bar and the tabs
constexpr float kAreaHeight = 500.f;

// Fills rows from left to right. Index 4 is column 1, row 1, so its corner lies at 16 + 132 = 148
// both across and down.
Placement GridCell(std::size_t i) {
  const float col = static_cast<float>(i % kColumns), row = static_cast<float>(i / kColumns);
  return Placement::At({0.f, 0.f}, {kItem, kItem}, {kGap + col * (kItem + kGap), kGap + row * (kItem + kGap)}, {0.f, 0.f});
}

ui::Image* Card(eng::GameObject* parent, const char* name, const Placement& place) {
  ui::Image* card = ui::MakeImage(parent, name, place, style::Rgb(0xFFF8E1, 0.94f));
  card->cornerRadius = style::kCardRadius;
  return card;
}

ui::Text* CardTitle(eng::GameObject* card, const char* text) {
  ui::TextStyle t = ui::BodyText(26.f);
  t.bold = true;
  return ui::MakeText(card, "Title", Placement::At({0.5f, 0.f}, {320.f, 44.f}, {0.f, 10.f}, {0.5f, 0.f}), text, t);
}

// A pointing hand over a button, hidden until a tutorial step shows it.
eng::GameObject* HandOn(eng::GameObject* button) {
  // Over the lower half of the button, so the list's next item does not cover it.
  ui::Image* hand = ui::MakeImage(button, "Hand", Placement::At({0.5f, 1.f}, {60.f, 60.f}, {18.f, -4.f}, {0.5f, 1.f}),
                                  style::kTextLight, "hand");
  // The hand lies over the button it points at, so it must let the tap through to it.
  hand->raycastTarget = false;
  hand->gameObject()->AddComponent<GarageHand>();
  hand->gameObject()->SetActive(false);
  return hand->gameObject();
}

// A button whose child `highlightChild` is a highlight ring for a highlighter.
ui::Button* HighlightedButton(eng::GameObject* parent, const char* name, const Placement& place, const char* label,
                              ButtonStyle st, std::size_t highlightChild, float fontSize = 26.f) {
  eng::GameObject* go = ui::MakeRect(parent, name, place);
  ui::Image* img = go->AddComponent<ui::Image>();
  img->color = ui::ButtonColor(st);
  img->cornerRadius = style::kButtonRadius;
  auto* b = go->AddComponent<ui::Button>();
  // The ring is a strip along the bottom edge, 6 units high, and the radius of 3 rounds its ends.
  // It starts hidden, and the highlighter that owns the button switches it on.
  auto highlight = [&] {
    ui::Image* h = ui::MakeImage(go, "Highlight", Placement::Anchored({0.f, 1.f}, {1.f, 1.f}, {10.f, -10.f}, {-10.f, -4.f}),
                                 style::kGold);
    h->cornerRadius = 3.f;
    h->raycastTarget = false;
    h->gameObject()->SetActive(false);
  };
  auto text = [&] {
    ui::MakeText(go, "Label", Placement::Fill(6.f), label, ui::TitleText(fontSize));
  };
  // The order of these two calls fixes the child index of the ring: 0 puts it first, any other
  // value puts it after the label. ButtonsHeiglighter's buttons are built with 0 and those of
  // Heighlight_for_SelectedButton with 1.
  if (highlightChild == 0) {
    highlight();
    text();
  } else {
    text();
    highlight();
  }
  return b;
}

// An item of a list: the swatch or thumbnail is the button; children 0 (lock
// overlay, which takes the tap while locked), 1 (price: its child 0 carries
// the text) and, for a rewarded item, 2 (advert badge), as the lock component
// expects. A decal's thumbnail and a caption come after them.
ui::Button* Item(eng::GameObject* list, const std::string& name, std::size_t index, eng::Color face, const char* icon,
                 const char* caption, const Lock& lock, game::ItemType type) {
  eng::GameObject* go = ui::MakeRect(list, name, GridCell(index));
  ui::Image* img = go->AddComponent<ui::Image>();
  img->color = face;
  img->cornerRadius = 16.f;
  auto* button = go->AddComponent<ui::Button>();
  // An open item gets none of the lock parts, so its icon or caption becomes its first child.
  if (lock.locked) {
    // Covers the whole cell and must be made first so that it is child 0. Its own button gets the
    // unlock tap in place of the item's select handler.
    ui::Image* overlay = ui::MakeImage(go, "Lock", Placement::Fill(), style::Rgb(0x000000, 0.3f));
    overlay->cornerRadius = 16.f;
    ui::Image* padlock = ui::MakeImage(overlay->gameObject(), "Padlock", Placement::At({0.f, 0.f}, {34.f, 34.f}, {8.f, 8.f}, {0.f, 0.f}),
                                       style::kTextLight, ui::sprites::kPadlock);
    padlock->raycastTarget = false;
    auto* unlock = overlay->gameObject()->AddComponent<ui::Button>();
    eng::GameObject* price = ui::MakeRect(go, "Price", Placement::Anchored({0.f, 1.f}, {1.f, 1.f}, {8.f, -38.f}, {-8.f, -6.f}));
    ui::Image* tag = ui::MakeImage(price, "PriceTag", Placement::Fill(), style::kPill);
    tag->cornerRadius = 14.f;
    tag->raycastTarget = false;
    // The text shares the tag's object, since the lock component looks for it on child 0 of the
    // price and not deeper.
    auto* priceText = tag->gameObject()->AddComponent<ui::Text>();
    // Free and rewarded items carry a price of 0, so that is the text they start with.
    priceText->text = std::to_string(lock.price);
    priceText->fontSize = 22.f;
    priceText->bold = true;
    priceText->alignment = ui::TextAlign::Right;
    ui::Image* coin = ui::MakeImage(tag->gameObject(), "Coin", Placement::At({0.f, 0.5f}, {24.f, 24.f}, {6.f, 0.f}, {0.f, 0.5f}),
                                    style::kGold, ui::sprites::kCoin);
    coin->raycastTarget = false;
    // Made before the icon and the caption so that it lands at child index 2.
    if (lock.type == game::LockType::LockedWithReward) {
      ui::Image* badge = ui::MakeImage(go, "AdBadge", Placement::At({1.f, 0.f}, {40.f, 40.f}, {-6.f, 6.f}, {1.f, 0.f}),
                                       style::kGold, ui::sprites::kPlayVideo);
      badge->raycastTarget = false;
    }
    // Added once the overlay, price and badge exist, so its parts are there for it to find.
    auto* info = go->AddComponent<game::CustomizationItemInfo>();
    info->itemType = type;
    info->lockType = lock.type;
    info->price = lock.price;
    // Rewarded items go to the video path; free-claim and coin items share UnlockItem, which has
    // the lock type and price in the fields set above.
    unlock->onClick.Add(info, lock.type == game::LockType::LockedWithReward ? "UnlockWithRewardedVideo" : "UnlockItem");
  }
  if (icon && *icon) {
    ui::Image* i = ui::MakeImage(go, "Icon", Placement::Centered({74.f, 74.f}), style::kTextLight, icon);
    i->raycastTarget = false;
  }
  if (caption && *caption) {
    ui::MakeText(go, "Caption", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {4.f, 6.f}, {-4.f, 40.f}), caption, ui::TitleText(20.f));
  }
  return button;
}

// A colour picker: a saturation-value square (hue tint, white fade, black
// fade) with its knob, a hue strip with its knob, and a preview swatch.
svc::ColorPicker* Picker(eng::GameObject* parent, const char* name, const Placement& place, float square,
                         game::ChangeColor* editor) {
  eng::GameObject* root = ui::MakeRect(parent, name, place);
  auto* picker = root->AddComponent<svc::ColorPicker>();
  // Starts as pure red. The picker holds this image as squareHue, so it can tint the square while
  // the two fades above stay as they are.
  ui::Image* sv = ui::MakeImage(root, "SatVal", Placement::At({0.f, 0.f}, {square, square}, {0.f, 0.f}, {0.f, 0.f}),
                                eng::Color(1.f, 0.f, 0.f, 1.f));
  ui::Image* white = ui::MakeImage(sv->gameObject(), "White", Placement::Fill(), style::kTextLight, "fade_white");
  white->raycastTarget = false;
  // Made after the white fade so that it lies over it, which lets the lower part of the square go
  // dark at any saturation.
  ui::Image* black = ui::MakeImage(sv->gameObject(), "Black", Placement::Fill(), style::kTextLight, "fade_black");
  black->raycastTarget = false;
  ui::Image* knob = ui::MakeImage(sv->gameObject(), "Knob", Placement::At({0.f, 1.f}, {30.f, 30.f}), style::kTextLight, "ring");
  // Knobs and fades ignore touches, so a drag that starts on one of them still reaches the square
  // or strip beneath.
  knob->raycastTarget = false;
  ui::Image* strip = ui::MakeImage(root, "Hue", Placement::At({0.f, 0.f}, {36.f, square}, {square + 18.f, 0.f}, {0.f, 0.f}),
                                   style::kTextLight, "hue_strip");
  strip->cornerRadius = 6.f;
  ui::Image* hueKnob = ui::MakeImage(strip->gameObject(), "Knob", Placement::At({0.f, 1.f}, {50.f, 18.f}, {18.f, 0.f}),
                                     style::kTextLight);
  hueKnob->cornerRadius = 6.f;
  hueKnob->raycastTarget = false;
  // Sits just under the square and the hue strip. For a square of 250 it starts at (251, 262).
  ui::Image* preview = ui::MakeImage(root, "Preview", Placement::At({0.f, 0.f}, {54.f, 36.f}, {square + 1.f, square + 12.f}, {0.f, 0.f}),
                                     style::kTextLight);
  preview->cornerRadius = 8.f;
  preview->raycastTarget = false;
  // The picker finds none of these parts by itself, so each object made above has to be handed
  // over here.
  picker->hueStrip = strip->gameObject();
  picker->hueKnob = hueKnob->gameObject();
  picker->satValSquare = sv->gameObject();
  picker->satValKnob = knob->gameObject();
  picker->squareHue = sv;
  picker->preview = preview;
  picker->editor = editor;
  return picker;
}

eng::GameObject* ShowroomCamera(eng::Engine& engine, eng::GameObject* vehicle) {
  // The camera's views are fixed relative to this pivot; it sits ahead and to
  // the left of the tractor so the showroom view has the whole tractor between
  // the screen's two panels.
  eng::GameObject* pivot = engine.CreateObject("Showroom", vehicle);
  // The pivot is a child of the vehicle, so the view follows wherever the tractor stands. It has
  // no turn of its own, so the camera ends up at (-7.6, 3.2, -0.8) in the tractor's space.
  pivot->transform().SetLocalPosition(eng::Vec3(-1.6f, 1.7f, 1.7f));
  eng::GameObject* cam = engine.CreateObject("Cam_Customization", pivot);
  cam->transform().SetLocalPositionAndRotation(eng::Vec3(-6.f, 1.5f, -2.5f), eng::QuatFromEuler(eng::Vec3(15.5f, 63.f, 0.f)));
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->depth = 1;
  camera->fieldOfView = 48.f;
  // Starts switched off; the game manager gets the object as Cam_Customization at the end of the
  // build.
  cam->SetActive(false);
  return cam;
}

}  // namespace

// The finishes share one starting colour and one shader and differ in gloss and metal values. The
// order follows the table, because the buttons choose a finish by index.
std::vector<eng::MaterialPtr> BodyMaterials() {
  std::vector<eng::MaterialPtr> out;
  for (const MaterialSpec& m : kMaterials) {
    eng::MaterialPtr mat = SharedMaterial(eng::Cat("Paint_", m.name), ToColor(pal::kTractorBody));
    mat->shader = eng::kCarPaintShader;
    mat->floats["_Glossiness"] = m.gloss;
    mat->floats["_Metallic"] = m.metallic;
    out.push_back(mat);
  }
  return out;
}

// Keeps the table's order, so the colour drawn on swatch i is the one SetColor(i) refers to.
std::vector<eng::Color> BodyPalette() {
  std::vector<eng::Color> out;
  for (const SwatchSpec& s : kPalette) out.push_back(ui::style::Rgb(s.rgb));
  return out;
}

// The first entry is kept even though it names no texture; without it each sticker's index would
// be off by one.
std::vector<std::string> DecalNames() {
  std::vector<std::string> out;
  for (const DecalSpec& d : kDecals) out.emplace_back(d.texture);
  return out;
}

// Needs a game manager and a vehicle that already exist. It appends to the manager's coin texts
// and sets its panel and camera, so it is meant to run once per scene. The returned parts hold
// plain pointers to objects in the scene.
CustomizationParts BuildCustomizationScreen(eng::Engine& engine, game::GameManager& gm, eng::GameObject* vehicle) {
  CustomizationParts parts;
  auto scope = engine.Build();

  // The editor sits with the vehicle records; the vehicle manager fills its list.
  parts.editor = engine.CreateObject("ChangeColor")->AddComponent<game::ChangeColor>();
  game::ChangeColor& editor = *parts.editor;
  // The lists are filled before the item loops below, which read the swatch colours back from the
  // editor.
  editor.bodyMaterials = BodyMaterials();
  editor.bodyColors = BodyPalette();
  editor.decalTextures = DecalNames();
  // Starts on the first finish, Gloss, which is also one of the open ones.
  editor.material = editor.bodyMaterials.front();

  // Order 5 keeps the garage beneath the advert-break card at 20 and the ad service's canvas at
  // 100.
  ui::Canvas* canvas = ui::MakeCanvas(engine, "CustomizationCanvas", 5);
  eng::GameObject* root = canvas->gameObject();
  parts.canvas = root;
  parts.ui = root->AddComponent<game::CustomizationUiManager>();
  // Highlights one of the tabs or the drive button. The title bar gets a second highlighter of the
  // other type for the body and rims pair, so the two selections do not disturb each other.
  auto* tabs = root->AddComponent<game::ButtonsHeiglighter>();
  game::CustomizationUiManager& screen = *parts.ui;
  screen.CustomizatioinCanvas = root;

  eng::GameObject* main = ui::MakeRect(root, "MainPanel", Placement::Fill());
  screen.MainPanel = main;

  // --- Top bar: title, body/rims switch, coins, drive -------------------------------------
  ui::Image* bar = ui::MakeImage(main, "TopBar", Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 96.f}),
                                 style::kPill);
  ui::TextStyle title = ui::TitleText(44.f);
  title.alignment = ui::TextAlign::Left;
  ui::MakeText(bar->gameObject(), "Title", Placement::At({0.f, 0.5f}, {240.f, 80.f}, {28.f, 0.f}, {0.f, 0.5f}), "GARAGE", title);
  auto* partSwitch = bar->gameObject()->AddComponent<game::Heighlight_for_SelectedButton>();
  // Rims is made before Body but stands to its right, at 450 against 290.
  ui::Button* rims = HighlightedButton(bar->gameObject(), "Rims", Placement::At({0.f, 0.5f}, {150.f, 72.f}, {450.f, 0.f}, {0.f, 0.5f}),
                                       "RIMS", ButtonStyle::Secondary, 1);
  ui::Button* body = HighlightedButton(bar->gameObject(), "Body", Placement::At({0.f, 0.5f}, {150.f, 72.f}, {290.f, 0.f}, {0.f, 0.5f}),
                                       "BODY", ButtonStyle::Secondary, 1);
  // Rims is index 0 and Body is index 1; the HighlightButton arguments bound further down rely on
  // this order.
  partSwitch->buttons = {rims, body};

  ui::Image* coins = ui::MakeImage(bar->gameObject(), "CoinCounter",
                                   Placement::At({1.f, 0.5f}, {200.f, 64.f}, {-250.f, 0.f}, {1.f, 0.5f}), style::kPill);
  coins->cornerRadius = 28.f;
  coins->raycastTarget = false;
  ui::Image* coinIcon = ui::MakeImage(coins->gameObject(), "CoinIcon", Placement::At({0.f, 0.5f}, {44.f, 44.f}, {10.f, 0.f}, {0.f, 0.5f}),
                                      style::kGold, ui::sprites::kCoin);
  coinIcon->raycastTarget = false;
  ui::TextStyle coinStyle = ui::TitleText(32.f);
  coinStyle.alignment = ui::TextAlign::Right;
  // Adding the text to the manager's list makes this counter one of those it updates, next to any
  // already there.
  gm.Coins.push_back(ui::MakeText(coins->gameObject(), "CoinText", Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {60.f, 0.f}, {-16.f, 0.f}),
                                  "0", coinStyle));
  // Its ring is child 0 like the tabs' rings, because this button joins the tabs' highlighter.
  ui::Button* drive = HighlightedButton(bar->gameObject(), "Drive", Placement::At({1.f, 0.5f}, {200.f, 76.f}, {-20.f, 0.f}, {1.f, 0.5f}),
                                        "DRIVE", ButtonStyle::Primary, 0, 32.f);

  // --- Tabs ---------------------------------------------------------------------------------
  const char* tabNames[] = {"PAINT", "FINISH", "DECALS", "STICKER"};
  std::vector<ui::Button*> tabButtons;
  for (int i = 0; i < 4; ++i) {
    // Tabs start at 20, 202, 384 and 566, which leaves 12 units between them. The text from Cat
    // lives until the end of this whole expression, so the pointer stays valid during the call.
    tabButtons.push_back(HighlightedButton(main, eng::Cat("Tab", tabNames[i]).c_str(),
                                           Placement::At({0.f, 0.f}, {170.f, 76.f}, {20.f + 182.f * static_cast<float>(i), 108.f}, {0.f, 0.f}),
                                           tabNames[i], ButtonStyle::Secondary, 0));
  }
  for (ui::Button* b : tabButtons) tabs->buttons.push_back(b);
  // Comes after the four tabs, so it has index 4 and each tab's loop index equals its highlight
  // index.
  tabs->buttons.push_back(drive);

  // --- Lists ----------------------------------------------------------------------------------
  const Placement listPlace = Placement::At({0.f, 0.f}, {kListWidth + 8.f, kAreaHeight}, {20.f, kTop}, {0.f, 0.f});
  // The three lists share one place on the screen, so no more than one of them should be active at
  // a time.
  auto list = [&](const char* name, const char* listName, std::size_t count) {
    ui::Image* card = Card(main, name, listPlace);
    // A part-filled row still needs its full height: 7 stickers take 3 rows. The 12 colours take 4
    // rows and 544 units, more than the 492 visible, so that list scrolls, while the finishes need
    // 280 and fit.
    const float rows = std::ceil(static_cast<float>(count) / kColumns);
    ui::ScrollView* sv = ui::MakeScrollView(card->gameObject(), "Scroll", Placement::Fill(4.f),
                                            Vec2(kListWidth, kGap + rows * (kItem + kGap)));
    sv->content->SetName(listName);
    return std::pair{card->gameObject(), sv->content.get()};
  };
  auto [colorList, colorContent] = list("ColorScrollview", "ColorList", std::size(kPalette));
  auto [shaderList, shaderContent] = list("ShaderScrollview", "ShaderList", std::size(kMaterials));
  auto [decalList, decalContent] = list("DecalsScrollview", "DecalList", std::size(kDecals));
  screen.ColorScrollview = colorList;
  screen.ShaderScrollview = shaderList;
  screen.DecalsScrollview = decalList;

  std::vector<ui::Button*> paletteButtons, materialButtons, decalButtons;
  for (std::size_t i = 0; i < std::size(kPalette); ++i) {
    ui::Button* b = Item(colorContent, kPalette[i].name, i, editor.bodyColors[i], nullptr, nullptr, PaletteLock(i),
                         game::ItemType::Color);
    // Handlers are added with the choice first and the tutorial step after it. Every swatch
    // reports to the tutorial, not just the one the hand points at.
    b->onClick.Add(parts.editor, "SetColor", eng::Value(static_cast<int>(i)));
    b->onClick.Add(parts.editor, "TutorialGetNextValue", eng::Value(1));
    paletteButtons.push_back(b);
  }
  for (std::size_t i = 0; i < std::size(kMaterials); ++i) {
    // A swatch of the factory green, lighter for the glossier finishes.
    const float g = kMaterials[i].gloss;
    // Each channel rises by up to 0.2 with gloss. Gloss, at 0.8, comes out as (0.34, 0.65, 0.36).
    const eng::Color face(0.18f + 0.2f * g, 0.49f + 0.2f * g, 0.2f + 0.2f * g, 1.f);
    ui::Button* b = Item(shaderContent, kMaterials[i].name, i, face, nullptr, kMaterials[i].name, MaterialLock(i),
                         game::ItemType::Shader);
    b->onClick.Add(parts.editor, "SetBodyMaterial", eng::Value(static_cast<int>(i)));
    b->onClick.Add(parts.editor, "TutorialDecalView", eng::Value(2));
    materialButtons.push_back(b);
  }
  for (std::size_t i = 0; i < std::size(kDecals); ++i) {
    // The entry without a sticker has no thumbnail to show, so it gets a caption to be
    // recognisable.
    ui::Button* b = Item(decalContent, kDecals[i].name, i, style::Rgb(0x37474F), kDecals[i].texture,
                         i == 0 ? "NONE" : nullptr, DecalLock(i), game::ItemType::Decal);
    b->onClick.Add(parts.editor, "SetDecal", eng::Value(static_cast<int>(i)));
    b->onClick.Add(parts.ui, "DecalClick");
    // The numbers passed to the tutorial rise with its steps: 1 for a colour, 2 for a finish, 3
    // for a sticker.
    b->onClick.Add(parts.editor, "TutorialCCustomizaitonomplete", eng::Value(3));
    decalButtons.push_back(b);
  }
  // Leaves the colour list as the visible one, which matches the colour editing card that stays
  // active below.
  shaderList->SetActive(false);
  decalList->SetActive(false);

  // --- Editing panels ---------------------------------------------------------------------------
  const Placement editPlace = Placement::At({1.f, 0.f}, {380.f, kAreaHeight}, {-20.f, kTop}, {1.f, 0.f});
  ui::Image* colorEdit = Card(main, "ColorEditables", editPlace);
  screen.ColorEditables = colorEdit->gameObject();
  CardTitle(colorEdit->gameObject(), "CUSTOM COLOUR");
  // This picker and the sticker's are given the same editor, so its car or sticker mode matters to
  // both; the tabs set that mode with IsCarColor and IsDecalColor.
  editor.CarColorPickerToUse =
      Picker(colorEdit->gameObject(), "CarColorPicker", Placement::At({0.f, 0.f}, {320.f, 320.f}, {36.f, 64.f}, {0.f, 0.f}), 250.f,
             parts.editor);
  auto* finish = colorEdit->gameObject()->AddComponent<game::Heighlight_for_SelectedButton>();
  ui::Button* pearl = HighlightedButton(colorEdit->gameObject(), "Pearl", Placement::At({0.5f, 1.f}, {160.f, 72.f}, {86.f, -18.f}, {0.5f, 1.f}),
                                        "PEARL", ButtonStyle::Secondary, 1);
  ui::Button* plain = HighlightedButton(colorEdit->gameObject(), "Solid", Placement::At({0.5f, 1.f}, {160.f, 72.f}, {-86.f, -18.f}, {0.5f, 1.f}),
                                        "SOLID", ButtonStyle::Secondary, 1);
  // Pearl is 0 and Solid is 1, as the two HighlightButton calls below expect, although Solid
  // stands on the left.
  finish->buttons = {pearl, plain};
  pearl->onClick.Add(parts.editor, "IsPearl");
  pearl->onClick.Add(finish, "HighlightButton", eng::Value(0));
  plain->onClick.Add(parts.editor, "IsNotPearl");
  plain->onClick.Add(finish, "HighlightButton", eng::Value(1));

  // A wrapper in the same place as the colour card. Hiding it hides the sticker card inside,
  // whatever that card's own active flag says.
  eng::GameObject* editables = ui::MakeRect(main, "Editables", editPlace);
  screen.Editables = editables;
  ui::Image* decalEdit = Card(editables, "DecalEditables", Placement::Fill());
  screen.DecalEditables = decalEdit->gameObject();
  CardTitle(decalEdit->gameObject(), "STICKER");
  editor.DecalColorPickerToUse =
      Picker(decalEdit->gameObject(), "DecalColorPicker", Placement::At({0.f, 0.f}, {300.f, 260.f}, {56.f, 60.f}, {0.f, 0.f}), 200.f,
             parts.editor);
  ui::TextStyle label = ui::BodyText(22.f);
  label.alignment = ui::TextAlign::Left;
  ui::MakeText(decalEdit->gameObject(), "SizeLabel", Placement::At({0.f, 0.f}, {100.f, 40.f}, {20.f, 318.f}, {0.f, 0.f}), "Size", label);
  editor.decalSizeSlider =
      ui::MakeSlider(decalEdit->gameObject(), "DecalSize", Placement::At({0.f, 0.f}, {230.f, 44.f}, {120.f, 328.f}, {0.f, 0.f}), 0.5f, 2.5f, 1.f);
  ui::MakeText(decalEdit->gameObject(), "OpacityLabel", Placement::At({0.f, 0.f}, {100.f, 40.f}, {20.f, 368.f}, {0.f, 0.f}), "Opacity", label);
  // The scale ends at 35 and starts there, so a sticker begins at the strongest setting the slider
  // offers.
  editor.decalOpacitySlider =
      ui::MakeSlider(decalEdit->gameObject(), "DecalOpacity", Placement::At({0.f, 0.f}, {230.f, 44.f}, {120.f, 366.f}, {0.f, 0.f}), 0.f, 35.f, 35.f);
  // The callbacks hold a reference that can be checked, not the raw pointer, so a slider that
  // outlives the editor does nothing.
  const eng::Ref<game::ChangeColor> editorRef(parts.editor);
  // Added after the slider has its starting value, so building the screen does not trigger an
  // edit. The new value is ignored here because the editor holds the slider and can read it.
  editor.decalSizeSlider->onValueChanged.AddCallback([editorRef](float) {
    if (game::ChangeColor* e = editorRef.get()) e->SliderValueChangeDecalSize();
  });
  editor.decalOpacitySlider->onValueChanged.AddCallback([editorRef](float) {
    if (game::ChangeColor* e = editorRef.get()) e->SliderValueChangeDecalOpacity();
  });
  ui::Button* back = ui::MakeButton(decalEdit->gameObject(), "Back", Placement::At({0.5f, 1.f}, {200.f, 60.f}, {0.f, -12.f}, {0.5f, 1.f}),
                                    {"COLOURS", ButtonStyle::Secondary});
  back->onClick.Add(parts.ui, "BackFromEditableDecal");
  back->onClick.Add(parts.editor, "IsCarColor");
  // Leaving the sticker card by this button does not pass through a tab, so the highlight has to
  // be moved to the paint tab by hand.
  back->onClick.Add(tabs, "HighlightButton", eng::Value(0));
  editables->SetActive(false);

  // --- Tab bindings -------------------------------------------------------------------------------
  ui::Button* paint = tabButtons[0];
  // Handlers are bound with the hiding ones first and the showing ones after, so the lists do not
  // end up over one another. IsCarColor then points colour edits at the body again.
  paint->onClick.Add(parts.ui, "ShowShadersScrollview", eng::Value(false));
  paint->onClick.Add(parts.ui, "ShowDecalsScrollview", eng::Value(false));
  paint->onClick.Add(parts.ui, "ShowColorScrollview", eng::Value(true));
  paint->onClick.Add(parts.ui, "ShowColorEditable", eng::Value(true));
  paint->onClick.Add(parts.editor, "IsCarColor");
  ui::Button* finishTab = tabButtons[1];
  // The finish tab shows a list with no editing panel beside it, so both panels are closed first.
  // It leaves the editor's car or sticker mode as it was.
  finishTab->onClick.Add(parts.ui, "ShowColorEditable", eng::Value(false));
  finishTab->onClick.Add(parts.ui, "ShowColorScrollview", eng::Value(false));
  finishTab->onClick.Add(parts.ui, "ShowEditables", eng::Value(false));
  finishTab->onClick.Add(parts.ui, "ShowDecalsScrollview", eng::Value(false));
  finishTab->onClick.Add(parts.ui, "ShowShadersScrollview", eng::Value(true));
  ui::Button* decalsTab = tabButtons[2];
  // Mirrors the finish tab with the two lists swapped.
  decalsTab->onClick.Add(parts.ui, "ShowColorEditable", eng::Value(false));
  decalsTab->onClick.Add(parts.ui, "ShowColorScrollview", eng::Value(false));
  decalsTab->onClick.Add(parts.ui, "ShowEditables", eng::Value(false));
  decalsTab->onClick.Add(parts.ui, "ShowShadersScrollview", eng::Value(false));
  decalsTab->onClick.Add(parts.ui, "ShowDecalsScrollview", eng::Value(true));
  ui::Button* stickerTab = tabButtons[3];
  // Uses the same sticker list as the tab before it but opens the sticker card too and switches
  // the editor to sticker colour, the counterpart of the paint tab.
  stickerTab->onClick.Add(parts.ui, "ShowColorEditable", eng::Value(false));
  stickerTab->onClick.Add(parts.ui, "ShowShadersScrollview", eng::Value(false));
  stickerTab->onClick.Add(parts.ui, "ShowDecalsScrollview", eng::Value(true));
  stickerTab->onClick.Add(parts.ui, "ShowDecalEditable", eng::Value(true));
  stickerTab->onClick.Add(parts.editor, "IsDecalColor");
  // Bound after each tab's own handlers; the loop index is also the tab's index in the
  // highlighter.
  for (int i = 0; i < 4; ++i) tabButtons[static_cast<std::size_t>(i)]->onClick.Add(tabs, "HighlightButton", eng::Value(i));
  // The tutorial's last step is this button; outside the tutorial it only drives on.
  drive->onClick.Add(parts.editor, "GamePlay_Tutorial");
  // Bound after the tutorial call, so the tutorial sees the tap before the screen is left.
  drive->onClick.Add(parts.ui, "BackFromCustomizaiton");

  // The manager changes which part is being edited, and the highlighter shows the choice. Each of
  // these two buttons gets a third handler below, for the rims hint.
  body->onClick.Add(&gm, "Body_Customization");
  body->onClick.Add(partSwitch, "HighlightButton", eng::Value(1));
  rims->onClick.Add(&gm, "Rims_Customization");
  rims->onClick.Add(partSwitch, "HighlightButton", eng::Value(0));

  // --- Panels over the screen ---------------------------------------------------------------------
  ui::Panel objective = ui::MakePanel(root, "ObjectivePanel", "Make It Yours",
                                      Placement::At({0.5f, 1.f}, {640.f, 300.f}, {0.f, -24.f}, {0.5f, 1.f}), false);
  // Unlike the panels that follow, this one is not hidden here, so it is ready to be seen when the
  // canvas is first shown. Its button hides the panel and nothing else.
  screen.ObjectivePanel = objective.root;
  ui::MakeText(objective.body, "Text", Placement::At({0.5f, 0.f}, {580.f, 70.f}, {0.f, 0.f}, {0.5f, 0.f}),
               "Pick a colour, a finish and a sticker for your tractor.", ui::BodyText(24.f));
  ui::Button* ok = ui::MakeButton(objective.body, "Ok", Placement::At({0.5f, 1.f}, {180.f, 70.f}, {0.f, 0.f}, {0.5f, 1.f}), {"OK"});
  ok->onClick.Add(objective.root, "SetActive", eng::Value(false));

  // Between the list and the editing panel, under the tractor.
  ui::Image* rimsGoal = ui::MakeImage(root, "Rims_ObjectivePanel", Placement::At({0.5f, 1.f}, {410.f, 64.f}, {20.f, -16.f}, {0.5f, 1.f}),
                                      style::kPill);
  rimsGoal->cornerRadius = 28.f;
  // The hint stays up while the player works on the rims, so it must not block touches.
  rimsGoal->raycastTarget = false;
  ui::MakeText(rimsGoal->gameObject(), "Text", Placement::Fill(6.f), "Rims: a colour, then a sticker", ui::TitleText(24.f));
  screen.Rims_ObjectivePanel = rimsGoal->gameObject();
  rimsGoal->gameObject()->SetActive(false);
  // Tied to the same buttons that switch the part, so the hint shows for the rims and goes away
  // for the body.
  rims->onClick.Add(rimsGoal->gameObject(), "SetActive", eng::Value(true));
  body->onClick.Add(rimsGoal->gameObject(), "SetActive", eng::Value(false));

  ui::Panel congrats = ui::MakePanel(root, "Congratualtions_Panel", "Congratulations", Placement::Centered({620.f, 360.f}));
  screen.Congratualtions_Panel = congrats.root;
  ui::MakeText(congrats.body, "Text", Placement::At({0.5f, 0.f}, {560.f, 70.f}, {0.f, 10.f}, {0.5f, 0.f}),
               "Your rims are done. They look great!", ui::BodyText(28.f));
  ui::Button* home = ui::MakeButton(congrats.body, "Home", Placement::At({0.5f, 1.f}, {220.f, 84.f}, {-120.f, -10.f}, {0.5f, 1.f}),
                                    {"Done", ButtonStyle::Secondary});
  home->onClick.Add(parts.ui, "Go_Home");
  ui::Button* keep = ui::MakeButton(congrats.body, "Close", Placement::At({0.5f, 1.f}, {220.f, 84.f}, {120.f, -10.f}, {0.5f, 1.f}),
                                    {"Keep going"});
  // Closes the panel and leaves the garage open, while the other button hands over to the
  // manager's Go_Home.
  keep->onClick.Add(congrats.root, "SetActive", eng::Value(false));
  congrats.root->SetActive(false);

  // Fully opaque and the last panel added to the canvas, so it covers the garage and the other
  // panels when shown.
  ui::Image* loading = ui::MakeImage(root, "LoadingPanel", Placement::Fill(), eng::Color(0.09f, 0.13f, 0.09f, 1.f));
  ui::MakeText(loading->gameObject(), "Title", Placement::Centered({700.f, 80.f}), "Loading...", ui::TitleText(52.f));
  screen.LoadingPanel = loading->gameObject();
  loading->gameObject()->SetActive(false);

  // --- Tutorial: the buttons it locks and unlocks, a hand on each --------------------------------
  const std::vector<ui::Button*> tutorialButtons = {paletteButtons[0], materialButtons[0], decalButtons[1], drive,
                                                    tabButtons[0],     tabButtons[1],      tabButtons[2],   tabButtons[3],
                                                    body,              rims};
  // Fills two lists in step, so hand i belongs to button i: 0 colour, 1 finish, 2 sticker, 3
  // drive, 4 to 7 the tabs, 8 body, 9 rims. The three items picked are open ones, so no lock
  // overlay swallows the tutorial tap. Each hand is added as the button's last child, which keeps
  // the child positions the highlighters use.
  for (ui::Button* b : tutorialButtons) {
    editor.AllGamePlayButtons.push_back(b->gameObject());
    editor.AnimatedHand.push_back(HandOn(b->gameObject()));
  }

  // --- The controller's side ---------------------------------------------------------------------------
  parts.camera = ShowroomCamera(engine, vehicle);
  // The manager receives the canvas and the camera together, as both start hidden and have to be
  // shown for the garage to be seen.
  gm.CustomizationPanel = root;
  gm.Cam_Customization = parts.camera;

  // Last, so everything above has woken before the screen hides.
  root->AddComponent<StartsHidden>();
  return parts;
}

}  // namespace content
