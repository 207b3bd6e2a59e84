/*
 * Keeps menu items in a parent-linked tree under a root item that each TMenu creates. GetMenu
 * climbs to that root to find the menu whose OnChange hears caption, check, visibility, enabled
 * and structure changes. When a parent or a menu goes, items owned by a component are left to
 * their owner and unowned ones are deleted.
 */
#include "platform/controls/menus.h"

#include <algorithm>
#include <functional>

#include "platform/controls/ctrlparts.h"

TShortCut ShortCut(Word key, TShiftState shift) {
  // The key keeps only its low byte and the modifiers go in the high bits; for example Ctrl+'O'
  // gives 0x4F | 0x4000 = 0x404F.
  TShortCut s = TShortCut(key & 0xFF);
  if (shift & ssShift) s |= scShift;
  if (shift & ssCtrl) s |= scCtrl;
  if (shift & ssAlt) s |= scAlt;
  return s;
}

// TMenuItem -----------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  // Sub-items that nobody owns go with their parent.
  std::vector<TMenuItem*> children = items_;
  items_.clear();
  for (TMenuItem* child : children) {
    // Each child loses its parent link before it is deleted, so its destructor skips Remove on
    // this item, which is being destroyed.
    child->parent_ = nullptr;
    if (child->GetOwner() == nullptr) delete child;
  }
}

void TMenuItem::Changed() {
  if (TMenu* menu = GetMenu(); menu && menu->OnChange) menu->OnChange(menu);
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Only the siblings' mark flags change here; the menu hears of all of it through this item's
  // single Changed call.
  if (v && RadioItem && parent_)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->RadioItem && sibling->GroupIndex == GroupIndex) sibling->checked_ = false;
  Changed();
}

void TMenuItem::SetVisible(bool v) {
  visible_ = v;
  Changed();
}

void TMenuItem::SetEnabled(bool v) {
  enabled_ = v;
  Changed();
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  return items_[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

int TMenuItem::GetMenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) return;
  // Walks up from this item: inserting the item itself or one of its ancestors would make a loop.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError("Menu inserted twice");
  if (item->parent_) item->parent_->Remove(item);
  if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  int index = IndexOf(item);
  if (index < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(index);
}

void TMenuItem::Clear() {
  while (Count() > 0) {
    // The pointer is read before Delete unlinks it, and delete then runs with parent_ already
    // null.
    TMenuItem* item = items_.back();
    Delete(Count() - 1);
    delete item;
  }
}

TMenuItem* TMenuItem::FindAccel(char key) const {
  for (TMenuItem* item : items_)
    if (item->visible_ && HotkeyOf(item->caption_) == key) return item;
  return nullptr;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (AutoCheck) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

TMenu* TMenuItem::GetMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

// TMenu ---------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
  // Items owned by the form go with the form; the tree itself goes here.
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* item) {
    // Children are unlinked before they are deleted, so their destructors find no parent; owned
    // items stay for their owner.
    std::vector<TMenuItem*> children = item->items_;
    item->items_.clear();
    for (TMenuItem* child : children) {
      walk(child);
      child->parent_ = nullptr;
      if (child->GetOwner() == nullptr) delete child;
    }
  };
  walk(items_);
  // The root was made by the constructor with no owner, so the menu deletes it itself.
  delete items_;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
    for (TMenuItem* child : item->items_) {
      // A zero shortcut stands for none and matches nothing. The search is depth-first, so the
      // first match in entry order wins, hidden items included.
      if (child->ShortCut == shortCut && shortCut != 0) return child;
      if (TMenuItem* found = find(child)) return found;
    }
    return nullptr;
  };
  return find(items_);
}

bool TMenu::IsShortCut(Word key, TShiftState shift) {
  TMenuItem* item = FindItemByShortCut(ShortCut(key, shift));
  if (!item) return false;
  item->Click();  // a disabled entry does nothing but still takes the key
  return true;
}

// Pop-ups -------------------------------------------------------------------------------

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs first, so a handler can change the items before the menu is built from them.
  if (OnPopup) OnPopup(this);
  TrackMenu(GetItems(), {x, y});
}
