/*
 * Flattens a laid-out UI tree into draw records and hands each one to a callback. A single pass
 * over the layout's nodes first settles which selectable owns each node, then fills a record with
 * what the node's components share, then copies and completes that record per drawable component.
 * Records are passed on at once and hold views and pointers into the components, so a callback
 * that keeps text must copy it.
 */
#include "engine/ui/visible_widgets.h"

#include <algorithm>
#include <vector>

namespace eng::ui {
namespace {

// A disabled selectable is passed over, so its object takes the owner of its parent instead.
const Selectable* SelectableOn(const GameObject& go) {
  for (const auto& c : go.components()) {
    auto* s = dynamic_cast<const Selectable*>(c.get());
    if (s && s->isActiveAndEnabled()) return s;
  }
  return nullptr;
}

OwnerKind KindOf(const Selectable* s) {
  if (dynamic_cast<const Button*>(s)) return OwnerKind::Button;
  if (dynamic_cast<const Slider*>(s)) return OwnerKind::Slider;
  if (dynamic_cast<const InputField*>(s)) return OwnerKind::InputField;
  return OwnerKind::None;
}

// Not interactable wins over pressed. Red 0.8 with alpha 1 becomes 0.624 with alpha 0.5 when not
// interactable, or 0.68 with alpha unchanged when pressed.
Color Tinted(Color c, const WidgetState& s) {
  float k = 1.f;
  if (!s.interactable) {
    k = 0.78f;
    c.a *= 0.5f;
  } else if (s.pressed) {
    k = 0.85f;
  }
  return Color(c.r * k, c.g * k, c.b * k, c.a);
}

}  // namespace

void ForEachVisible(const Layout& layout, const VisibleFn& fn) {
  std::vector<const Selectable*> owners;
  ForEachVisible(layout, fn, owners);
}

void ForEachVisible(const Layout& layout, const VisibleFn& fn, std::vector<const Selectable*>& owners) {
  const auto& nodes = layout.nodes();
  // Nodes come parents first, so an owner is known before its children.
  owners.assign(nodes.size(), nullptr);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const LayoutNode& n = nodes[i];
    const Selectable* own = SelectableOn(*n.object);
    // Set before the skips below, because children of an empty or clipped-away node still inherit
    // their owner through this slot.
    owners[i] = own ? own : (n.parent >= 0 ? owners[static_cast<std::size_t>(n.parent)] : nullptr);

    if (n.rect.empty()) continue;
    // The clip only decides whether to skip; the record keeps the uncut rectangle.
    if (n.clipped && n.rect.Intersect(n.clip).empty()) continue;

    VisibleWidget w;
    w.object = n.object;
    w.rect = n.rect;
    w.clip = n.clip;
    w.clipped = n.clipped;
    w.scale = n.scale;
    w.sortingOrder = n.canvas ? n.canvas->sortingOrder : 0;
    if (const Selectable* s = owners[i]) {
      w.selectable = s;
      w.owner = KindOf(s);
      w.ownGraphic = s->gameObject() == n.object;
      w.state.interactable = s->interactable;
      w.state.pressed = s->pressed();
      w.state.held = s->held();
      if (auto* f = dynamic_cast<const InputField*>(s)) w.state.focused = f->isFocused();
    }

    // Component order is draw order within an object, so an Image listed before an InputField lies
    // under its text.
    for (const auto& c : n.object->components()) {
      if (!c->enabled()) continue;
      if (auto* img = dynamic_cast<const Image*>(c.get())) {
        VisibleWidget v = w;
        v.kind = WidgetKind::Image;
        v.component = img;
        v.color = v.ownGraphic ? Tinted(img->color, v.state) : img->color;
        v.sprite = img->sprite;
        v.fillAmount = img->fill();
        v.fillMethod = img->fillMethod;
        v.cornerRadius = std::max(0.f, img->cornerRadius) * n.scale;
        if (v.color.a <= 0.f || v.fillAmount <= 0.f) continue;
        fn(v);
      } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
        if (txt->text.empty() || txt->color.a <= 0.f) continue;
        VisibleWidget v = w;
        v.kind = WidgetKind::Text;
        v.component = txt;
        v.color = txt->color;
        v.text = txt->text;
        v.fontSize = std::max(0.f, txt->fontSize) * n.scale;
        v.bold = txt->bold;
        v.alignment = txt->alignment;
        v.outline = txt->outline;
        fn(v);
      } else if (auto* field = dynamic_cast<const InputField*>(c.get())) {
        VisibleWidget v = w;
        v.kind = WidgetKind::InputText;
        v.component = field;
        v.placeholder = field->text.empty();
        v.text = v.placeholder ? std::string_view(field->placeholder) : std::string_view(field->text);
        // A focused field with nothing to show is still reported, so that its caret can be drawn.
        if (v.text.empty() && !field->isFocused()) continue;
        v.color = v.placeholder ? field->placeholderColor : field->textColor;
        v.fontSize = std::max(0.f, field->fontSize) * n.scale;
        v.alignment = TextAlign::Left;
        // Capped at half the width so the text area cannot turn negative: at scale 1, a width of
        // 200 leaves 168, and a width of 20 leaves 0.
        const float inset = std::min(kInputTextInset * n.scale, n.rect.width * 0.5f);
        v.rect = Rect{n.rect.x + inset, n.rect.y, n.rect.width - 2.f * inset, n.rect.height};
        fn(v);
      }
    }
  }
}

void ForEachVisible(const Engine& engine, float width, float height, const VisibleFn& fn) {
  // The temporary layout lives until the call returns, which covers every callback.
  ForEachVisible(Layout(engine, width, height), fn);
}

}  // namespace eng::ui
