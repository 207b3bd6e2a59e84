// TComponent: ownership, names and free notification.
#include <algorithm>

#include "platform/controls/controls.h"

// Joining the owner through InsertComponent means the owner's Notification sees opInsert while
// only the TComponent part of this object has been built.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // csDestroying is set before any partner hears of the removal. Swapping the list out first keeps
  // the loop's copy intact if a partner's Notification calls RemoveFreeNotification.
  ComponentState |= csDestroying;
  std::vector<TComponent*> notifies;
  notifies.swap(freeNotifies_);
  for (TComponent* c : notifies) {
    auto& theirs = c->freeNotifies_;
    // Each partner drops this from its own list before Notification runs, so it keeps no link to
    // the dying component.
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    c->Notification(this, opRemove);
  }
  // Owned components go last first; each takes itself out of the list.
  while (!components_.empty()) components_.back()->Free();
  // Leaving the owner comes last, after this component's own owned components are already gone;
  // the owner then hears opRemove.
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  // Valid indexes run from 0 to ComponentCount()-1; with 3 components, index 3 throws EListError.
  if (index < 0 || index >= ComponentCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return components_[size_t(index)];
}

int TComponent::GetComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // An empty name never matches, not even components whose Name is empty. Otherwise the first
  // match in ownership order wins.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->Name, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Inserting into the same owner again does nothing, so the list holds no duplicates. A move
  // takes the component from its old owner (which hears opRemove) before this owner hears
  // opInsert.
  if (!component || component->owner_ == this) return;
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  // A component this one does not own is ignored and no notification is sent.
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
  Notification(component, opRemove);
}

void TComponent::FreeNotification(TComponent* component) {
  // The link goes both ways, so whichever of the two is freed first tells the other. Repeats are
  // skipped, and a component cannot link to itself.
  if (!component || component == this) return;
  auto add = [](std::vector<TComponent*>& list, TComponent* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  };
  add(freeNotifies_, component);
  add(component->freeNotifies_, this);
  ComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  // A null component only cleans this list. csFreeNotification stays set.
  if (component)
    component->freeNotifies_.erase(
        std::remove(component->freeNotifies_.begin(), component->freeNotifies_.end(), this),
        component->freeNotifies_.end());
}

// This is only for components made with new.
void TComponent::Free() {
  BeforeDestruction();
  delete this;
}

void TComponent::BeforeDestruction() {
  // The flag makes the body run once per object.
  if (beforeDestructionDone_) return;
  beforeDestructionDone_ = true;
  ComponentState |= csDestroying;
}

void TComponent::Loaded() { ComponentState &= ~csLoading; }

void TComponent::Notification(TComponent* component, TOperation operation) {}
