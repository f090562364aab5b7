/*
 * Keeps the scene tree in shape. A parent owns its children through unique_ptr, and an object
 * without a parent sits in the engine's root list, so re-parenting moves ownership from one list
 * to the other. The effective active flag is cached in each node and pushed down the tree when an
 * own flag or a parent changes. Lookups walk parent_ upwards or the child lists downwards.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)), transform_(*this) {}

// Children go first, then components, newest first: nothing is left
// pointing at a parent that is already gone.
GameObject::~GameObject() {
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::root() {
  GameObject* g = this;
  while (g->parent_) g = g->parent_;
  return g;
}

GameObject* GameObject::GetChild(std::size_t index) const {
  if (index >= children_.size()) ThrowIndexOutOfRange(index, children_.size());
  return children_[index].get();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent only the own flag changes here; it takes effect once the parent
  // becomes active.
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // A child's cached flag depends only on its own flag and this one, so an unchanged value ends
  // the walk for the whole subtree. The parent's cached flag must be up to date before this runs.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  engine_->OnHierarchyActiveChanged(*this);
  // Index loop: a callback may add children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy();
}

std::size_t GameObject::siblingCount() const { return parent_ ? parent_->children_.size() : engine_->roots().size(); }

// Gives -1 when the owning list does not hold this object; SetSiblingIndex then does nothing.
int GameObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  const int from = siblingIndex();
  if (from < 0) return;
  // The list holds at least this object, so the upper bound is never below zero, as std::clamp
  // requires.
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  engine_->StructureChanged();
  std::unique_ptr<GameObject> self = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  // `to` is the final position, with no correction for the erase: moving A from 0 to 2 in A B C D
  // leaves B C D, then gives B C A D.
  list.insert(list.begin() + to, std::move(self));
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf starts at the parent and does not count the object itself, hence the separate test.
  // A cycle would make the walks along parent_ endless.
  if (parent == this || (parent && parent->IsChildOf(this))) {
    LogError(Cat("SetParent: '", name_, "' cannot become a child of its own descendant '", parent->name_, "'"));
    return;
  }
  // The pose has to be read while the old parent is still linked, since the steps below replace
  // the chain it comes from.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  std::unique_ptr<GameObject> self = engine_->DetachOwned(this);
  parent_ = parent;
  transform_.ForgetChain(true);  // a new chain above it
  if (parent) {
    parent->children_.push_back(std::move(self));
    if (dontDestroyOnLoad_) dontDestroyOnLoad_ = false;  // only whole root trees survive
  } else {
    engine_->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    transform_.SetPositionAndRotation(pos, rot);
    const Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1.f);
    // World scale 6 under a parent scaled 2 becomes local 3. An axis where the parent's scale is
    // zero keeps the world value, which avoids a division by zero.
    transform_.SetLocalScale(Vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                  parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                  parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
  } else {
    transform_.MarkChanged();
  }
  // The new parent may differ in activity from the old one.
  UpdateActiveInHierarchy();
}

// "Panel/Button" first matches "Panel", then searches its children for "Button". The first child
// with a matching name is taken without backtracking to a later namesake. An empty path returns
// this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* g = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& c : g->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    g = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(g);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* g = parent_; g; g = g->parent_) {
    if (g == ancestor) return true;
  }
  return false;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (c->type().IsA(typeName)) return c.get();
  }
  return nullptr;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner and callback mask are set before the engine hears of the component in OnComponentAdded.
  raw->gameObject_ = this;
  raw->callbacks_ = raw->type().callbacks;
  // A class that shares its base's type record may override what the record does
  // not know of: it hears every contact.
  if (typeid(*raw) != raw->type().cppType()) raw->callbacks_ |= kContactCallbacks;
  components_.push_back(std::move(c));
  engine_->StructureChanged();
  engine_->OnComponentAdded(*raw);
  return raw;
}

}  // namespace eng
