#pragma once
// A node of a scene: name, tag, active flag, parent and ordered children,
// a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {

class Component;
class Engine;

class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& engine() const { return *engine_; }
  GameObject* AsGameObject() noexcept override { return this; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Own flag, and own flag and every parent's.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  GameObject* root();
  std::size_t childCount() const { return children_.size(); }
  // Child by index; an index past the end throws IndexOutOfRange.
  GameObject* GetChild(std::size_t index) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(siblingCount()) - 1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Direct child by name, or a path of names ("Panel/Button").
  GameObject* Find(std::string_view path) const;
  bool IsChildOf(const GameObject* ancestor) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Appends to `out` (cleared first), so a caller that keeps the vector allocates nothing.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  bool destroyPending() const { return destroyPending_; }
  // This object or a parent is to be destroyed at the end of the frame.
  bool destroyPendingInTree() const {
    for (const GameObject* g = this; g; g = g->parent_) {
      if (g->destroyPending_) return true;
    }
    return false;
  }

 private:
  friend class Engine;
  friend class Component;
  std::size_t siblingCount() const;
  Component* AttachComponent(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy();

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool destroyPending_ = false;
  uint64_t creationOrder_ = 0;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
