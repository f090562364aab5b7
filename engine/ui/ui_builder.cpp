/*
 * Builds UI objects with their components, children and default look from a placement and a few
 * options. A composite helper makes its outer object through MakeRect, attaches components, adds
 * children the same way and returns what game code works with. A Placement is a plain value that
 * is worked out first and then copied into a UIRect. Helpers call one another, and the outer
 * helper's build scope is still open when an inner one ends, so fields can be set after the inner
 * call returns. Children are made back to front, since later siblings are drawn on top and hit
 * first.
 */
#include "engine/ui/ui_builder.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"

namespace eng::ui {
namespace {

// The parent's engine; a missing parent is a builder bug: log it and put
// the object at the scene root rather than fail the whole scene.
GameObject* NewObject(GameObject* parent, std::string name) {
  if (!parent) {
    LogError(Cat("UI builder: '", name, "' has no parent; it is made a scene root"));
    return Engine::Current().CreateObject(std::move(name));
  }
  return parent->engine().CreateObject(std::move(name), parent);
}

// Picks the same engine as NewObject does, so a scope can be opened even when the parent is null.
Engine& EngineOf(GameObject* parent) { return parent ? parent->engine() : Engine::Current(); }

UIRect* AddRect(GameObject* go, const Placement& place) {
  auto* r = go->AddComponent<UIRect>();
  place.ApplyTo(*r);
  return r;
}

// Decorative children pass raycast = false, so a press on them falls through to the widget they
// decorate.
Image* AddImage(GameObject* go, Color color, float radius, bool raycast, std::string sprite = {}) {
  auto* img = go->AddComponent<Image>();
  img->color = color;
  img->cornerRadius = radius;
  img->raycastTarget = raycast;
  img->sprite = std::move(sprite);
  return img;
}

Text* AddText(GameObject* go, std::string text, const TextStyle& s) {
  auto* t = go->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = s.fontSize;
  t->color = s.color;
  t->bold = s.bold;
  t->alignment = s.alignment;
  t->outline = s.outline;
  return t;
}

// Grows each axis on its own and keeps the centre. Offsets (0,0) to (260,60) are 260x60, which
// becomes 260x88 around (130,30), so the offsets end as (0,-14) and (260,74).
Placement AtLeastTouchSize(Placement p) {
  // With stretched anchors the offsets are margins against a parent whose size is unknown here, so
  // their difference is not the widget's size.
  if (!p.pointAnchored()) return p;
  const Vec2 size = p.offsetMax - p.offsetMin;
  const Vec2 grown = glm::max(size, Vec2(style::kMinTouchSize));
  if (grown == size) return p;
  const Vec2 c = (p.offsetMin + p.offsetMax) * 0.5f;
  p.offsetMin = c - grown * 0.5f;
  p.offsetMax = c + grown * 0.5f;
  return p;
}

}  // namespace

// --- Placement ------------------------------------------------------------------

Placement Placement::At(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
  Placement p;
  p.anchorMin = p.anchorMax = anchor;
  // The pivot point of the rectangle lands on the anchor moved by position. Size 260x96 with pivot
  // (0.5,1) and no position gives offsets (-130,-96) and (130,0): the bottom edge sits on the
  // anchor.
  p.offsetMin = position - pivot * size;
  p.offsetMax = p.offsetMin + size;
  return p;
}

Placement Placement::Centered(Vec2 size, Vec2 position) { return At({0.5f, 0.5f}, size, position); }

// Offsets are added to the anchored corners, so the right and bottom ones must be negative to move
// inwards. Fill(8) in a 260x96 parent leaves 244x80.
Placement Placement::Fill(float inset) { return Anchored({0.f, 0.f}, {1.f, 1.f}, {inset, inset}, {-inset, -inset}); }

Placement Placement::Anchored(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
  Placement p;
  p.anchorMin = anchorMin;
  p.anchorMax = anchorMax;
  p.offsetMin = offsetMin;
  p.offsetMax = offsetMax;
  return p;
}

void Placement::ApplyTo(UIRect& r) const {
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.offsetMin = offsetMin;
  r.offsetMax = offsetMax;
}

TextStyle TitleText(float fontSize) {
  TextStyle s;
  s.fontSize = fontSize;
  s.bold = true;
  return s;
}

TextStyle BodyText(float fontSize) {
  TextStyle s;
  s.fontSize = fontSize;
  s.color = style::kTextDark;
  s.outline = false;
  return s;
}

Color ButtonColor(ButtonStyle s) {
  switch (s) {
    case ButtonStyle::Primary: return style::kPrimary;
    case ButtonStyle::Secondary: return style::kSecondary;
    case ButtonStyle::Danger: return style::kDanger;
    case ButtonStyle::Locked: return style::kLocked;
  }
  // Reached only by a value outside the enumerators, such as a cast integer. Without a default
  // case the compiler can warn when a new style is not handled above.
  return style::kPrimary;
}

// --- Widgets --------------------------------------------------------------------

Canvas* MakeCanvas(Engine& engine, std::string name, int sortingOrder, GameObject* parent) {
  // A null parent is normal here, so unlike the other helpers nothing is logged. Below another
  // canvas the new one is not a layout root.
  auto scope = engine.Build();
  GameObject* go = engine.CreateObject(std::move(name), parent);
  auto* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

GameObject* MakeRect(GameObject* parent, std::string name, const Placement& place) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = NewObject(parent, std::move(name));
  AddRect(go, place);
  return go;
}

Image* MakeImage(GameObject* parent, std::string name, const Placement& place, Color color, std::string sprite) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  // The image takes the pointer, so it blocks what lies behind it until the caller clears
  // raycastTarget.
  return AddImage(go, color, 0.f, true, std::move(sprite));
}

Text* MakeText(GameObject* parent, std::string name, const Placement& place, std::string text,
               const TextStyle& textStyle) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  return AddText(go, std::move(text), textStyle);
}

Button* MakeButton(GameObject* parent, std::string name, const Placement& place, const ButtonOptions& options) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), AtLeastTouchSize(place));
  AddImage(go, ButtonColor(options.style), options.cornerRadius, true);
  auto* button = go->AddComponent<Button>();

  const bool hasIcon = !options.icon.empty();
  const bool hasLabel = !options.label.empty();
  if (hasIcon) {
    // Beside a label the icon spans 20 to 68 from the left edge and the label starts at 76, a gap
    // of 8. On its own it is larger and centred.
    const Placement iconPlace = hasLabel ? Placement::At({0.f, 0.5f}, {48.f, 48.f}, {20.f, 0.f}, {0.f, 0.5f})
                                         : Placement::Centered({56.f, 56.f});
    AddImage(MakeRect(go, "Icon", iconPlace), style::kTextLight, 0.f, false, options.icon);
  }
  // A label is there even when empty, so game code can always set it.
  const Placement labelPlace = hasIcon && hasLabel ? Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {76.f, 0.f}, {-12.f, 0.f})
                                                   : Placement::Fill(8.f);
  AddText(MakeRect(go, "Label", labelPlace), options.label, TitleText(options.fontSize));
  if (options.style == ButtonStyle::Locked) {
    // Anchor and pivot are both the top right corner, so the badge sticks out 8 past the right and
    // top edges. The video badge mirrors it at the top left, so a button can carry both.
    AddImage(MakeRect(go, "Padlock", Placement::At({1.f, 0.f}, {36.f, 36.f}, {8.f, -8.f}, {1.f, 0.f})),
             style::kTextLight, 0.f, false, sprites::kPadlock);
  }
  if (options.rewardedBadge) {
    AddImage(MakeRect(go, "VideoBadge", Placement::At({0.f, 0.f}, {36.f, 36.f}, {-8.f, -8.f}, {0.f, 0.f})),
             style::kGold, 0.f, false, sprites::kPlayVideo);
  }
  return button;
}

Text* LabelOf(const Button* button) {
  if (!button) return nullptr;
  // Relies on the child name MakeButton gives; the two must change together.
  GameObject* label = button->gameObject()->Find("Label");
  return label ? label->GetComponent<Text>() : nullptr;
}

Slider* MakeSlider(GameObject* parent, std::string name, const Placement& place, float minValue, float maxValue,
                   float value) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  // The Slider sits on the outer object because a press is measured against that object's
  // rectangle, not the groove's or the handle's.
  auto* slider = go->AddComponent<Slider>();
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  // Stretches across the width as a strip 16 high around the middle, whatever the slider's height.
  // The radius of 8 is half of that, which rounds the ends fully.
  const Placement groove = Placement::Anchored({0.f, 0.5f}, {1.f, 0.5f}, {0.f, -8.f}, {0.f, 8.f});
  AddImage(MakeRect(go, "Background", groove), style::kTrack, 8.f, true);
  Image* fill = AddImage(MakeRect(go, "Fill", groove), style::kPrimary, 8.f, false);
  fill->fillMethod = FillMethod::Horizontal;
  // Centred on the left end, the handle overhangs the slider by 22. It is a raycast target, so a
  // press on the overhang still finds the Slider through the parent.
  GameObject* handle = MakeRect(go, "Handle", Placement::At({0.f, 0.5f}, {44.f, 44.f}));
  AddImage(handle, style::kHandle, 22.f, true, sprites::kCircle);
  slider->fillImage = fill;
  slider->handleRect = handle->GetComponent<UIRect>();
  // The value goes in last, when the range, fill image and handle are already set.
  slider->SetValueWithoutNotify(value);
  return slider;
}

InputField* MakeInputField(GameObject* parent, std::string name, const Placement& place, std::string placeholder,
                           int characterLimit) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  AddImage(go, style::kInputBackground, 12.f, true);
  auto* field = go->AddComponent<InputField>();
  field->placeholder = std::move(placeholder);
  // A negative limit is stored as 0, the same as leaving the argument out.
  field->characterLimit = std::max(0, characterLimit);
  return field;
}

Image* MakeProgressBar(GameObject* parent, std::string name, const Placement& place, float fill, Color fillColor) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  AddImage(go, style::kTrack, 12.f, false);
  // The inset of 4 leaves a rim of track, and the radius of 8 is the track's 12 less that inset,
  // so the corners run parallel.
  Image* bar = AddImage(MakeRect(go, "Fill", Placement::Fill(4.f)), fillColor, 8.f, false);
  bar->fillMethod = FillMethod::Horizontal;
  bar->SetFillAmount(fill);
  return bar;
}

Panel MakePanel(GameObject* parent, std::string name, std::string title, const Placement& card, bool dimBackground) {
  auto scope = EngineOf(parent).Build();
  Panel p;
  p.root = MakeRect(parent, std::move(name), Placement::Fill());
  // Without the dim layer the root takes no pointer, and presses beside the card reach what is
  // behind the panel.
  if (dimBackground) AddImage(p.root, style::kDim, 0.f, true);

  // The shadow is 4 wider on each side and shifted down. The default card, (-380,-260) to
  // (380,260), gets a shadow from (-384,-254) to (384,272).
  Placement shadow = card;
  shadow.offsetMin += Vec2(-4.f, 6.f);
  shadow.offsetMax += Vec2(4.f, 12.f);
  AddImage(MakeRect(p.root, "Shadow", shadow), style::kShadow, style::kCardRadius + 4.f, false);

  GameObject* cardGo = MakeRect(p.root, "Card", card);
  p.card = AddImage(cardGo, style::kCard, style::kCardRadius, true);
  GameObject* bar = MakeRect(cardGo, "TitleBar",
                             Placement::Anchored({0.f, 0.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, style::kTitleBarHeight}));
  AddImage(bar, style::kTitleBar, style::kCardRadius, false);
  // Square off the bar's lower corners so no card shows under them.
  AddImage(MakeRect(bar, "Square", Placement::Anchored({0.f, 0.5f}, {1.f, 1.f})), style::kTitleBar, 0.f, false);
  p.title = AddText(MakeRect(bar, "Title", Placement::Fill(8.f)), std::move(title), TitleText(40.f));
  // Starts 24 below the title bar with margins of 32 elsewhere: the default 760x520 card leaves a
  // body of 696x384.
  p.body = MakeRect(cardGo, "Body",
                    Placement::Anchored({0.f, 0.f}, {1.f, 1.f}, {32.f, style::kTitleBarHeight + 24.f}, {-32.f, -32.f}));
  return p;
}

ScrollView* MakeScrollView(GameObject* parent, std::string name, const Placement& place, Vec2 contentSize,
                           bool vertical, bool horizontal) {
  auto scope = EngineOf(parent).Build();
  GameObject* go = MakeRect(parent, std::move(name), place);
  auto* sv = go->AddComponent<ScrollView>();
  sv->vertical = vertical;
  sv->horizontal = horizontal;
  // Pinned to the view's top left at its own size, so it can be larger than the view. The view
  // needs no image to catch presses, as hit-testing accepts a ScrollView itself.
  sv->content = MakeRect(go, "Content", Placement::At({0.f, 0.f}, contentSize, {0.f, 0.f}, {0.f, 0.f}));
  return sv;
}

}  // namespace eng::ui
