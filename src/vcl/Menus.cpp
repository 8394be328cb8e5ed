/*
 * Keeps a tree of menu items and turns command numbers back into clicks on them. Each item enters
 * itself in a process-wide table when constructed and leaves it when destroyed, so
 * DispatchMenuCommand finds only items that still exist. Parent and child links change together in
 * Insert and Remove, and the destructor relies on Remove to leave no dangling entry in its parent.
 * A popup menu owns one root item, through which any item below it finds the menu. The menu also
 * watches the component it opens for and forgets it once that component is freed.
 */
#include "Menus.h"

#include <algorithm>
#include <unordered_map>

namespace vcl {

namespace {

// Live items by command number. Numbers are never reused while the process runs, so a command
// posted for a freed item cannot reach a newer one.
std::unordered_map<uint32_t, TMenuItem*>& LiveItems() {
  static std::unordered_map<uint32_t, TMenuItem*> Items;
  return Items;
}
uint32_t NextCommand = 0;

uint32_t AllocateCommand() {
  if (++NextCommand == 0) ++NextCommand;  // 0 means "no command"
  return NextCommand;
}

char UpperAscii(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool IsAccelCharacter(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

}  // namespace

// ---- accelerator helpers ------------------------------------------------------------------------

std::string StripHotkey(const std::string& Caption) {
  std::string Result;
  Result.reserve(Caption.size());
  for (size_t I = 0; I < Caption.size(); ++I) {
    // "&x" keeps x (so "&&" keeps one "&"); a trailing "&" goes.
    if (Caption[I] == '&' && ++I == Caption.size()) break;
    Result += Caption[I];
  }
  return Result;
}

char GetHotkey(const std::string& Caption) {
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] == '&') {
      ++I;  // a literal "&"
      continue;
    }
    // The first single "&" decides, even if the result is 0: "A&&B&x" gives 'X', but "&-&x" gives
    // 0.
    return IsAccelCharacter(Caption[I + 1]) ? UpperAscii(Caption[I + 1]) : 0;
  }
  return 0;
}

bool IsAccel(uint16_t Key, const std::string& Caption) {
  const char Hotkey = GetHotkey(Caption);
  // Without the zero test, Key 0 would match every caption that has no accelerator.
  return Hotkey != 0 && Key == static_cast<uint8_t>(Hotkey);
}

// ---- items ---------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* Owner) : TComponent(Owner), Command_(AllocateCommand()) {
  LiveItems()[Command_] = this;
}

TMenuItem::~TMenuItem() {
  LiveItems().erase(Command_);
  // Children are freed while this item is still whole, because each one is taken out of Items_
  // before it is deleted.
  Clear();
  // Needed when an item is deleted directly; Delete has already detached it, so Parent_ is null on
  // that path.
  if (Parent_) Parent_->Remove(this);
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == Checked_) return;
  Checked_ = Value;
  if (Value && RadioItem) UncheckRadioSiblings();
}

void TMenuItem::UncheckRadioSiblings() {
  if (!Parent_) return;
  // Writes Checked_ directly, so siblings change without passing through SetChecked again.
  for (TMenuItem* Sibling : Parent_->Items_)
    if (Sibling != this && Sibling->RadioItem && Sibling->GroupIndex == GroupIndex) Sibling->Checked_ = false;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int32_t Index, TMenuItem* Item) {
  if (!Item || Item == this) return;
  if (Item->Parent_) Item->Parent_->Remove(Item);
  // Clamped after the item has left its old parent, as that may be this one. Adding A again to [A,
  // B, C] asks for index 3, the list is then [B, C], and A goes in at 2.
  Index = std::clamp<int32_t>(Index, 0, Count());
  Items_.insert(Items_.begin() + Index, Item);
  Item->Parent_ = this;
}

void TMenuItem::Delete(int32_t Index) {
  // A bad index throws here, before the tree changes.
  TMenuItem* Item = Items(Index);
  Remove(Item);
  delete Item;
}

void TMenuItem::Remove(TMenuItem* Item) {
  auto It = std::find(Items_.begin(), Items_.end(), Item);
  // An item that is not a child here is ignored and keeps its own parent.
  if (It == Items_.end()) return;
  Items_.erase(It);
  Item->Parent_ = nullptr;
}

void TMenuItem::Clear() {
  while (!Items_.empty()) Delete(Count() - 1);
}

int32_t TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(Items_.begin(), Items_.end(), Item);
  return It == Items_.end() ? -1 : static_cast<int32_t>(It - Items_.begin());
}

int32_t TMenuItem::VisibleCount() const {
  return static_cast<int32_t>(std::count_if(Items_.begin(), Items_.end(), [](TMenuItem* I) { return I->Visible; }));
}

TPopupMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* Root = this;
  while (Root->Parent_) Root = Root->Parent_;
  // Only the root holds the menu pointer, so a tree that is not under a popup menu gives nullptr.
  return Root->Menu_;
}

void TMenuItem::Click() {
  // Toggled first so the handler sees the new state; nothing touches the item after OnClick, which
  // may free it.
  if (AutoCheck) SetChecked(!Checked_);
  if (OnClick) OnClick(this);
}

bool DispatchMenuCommand(uint32_t Command) {
  TMenuItem* Item = FindMenuItemByCommand(Command);
  if (!Item) return false;
  Item->Click();
  return true;
}

TMenuItem* FindMenuItemByCommand(uint32_t Command) {
  auto It = LiveItems().find(Command);
  return It == LiveItems().end() ? nullptr : It->second;
}

// ---- popup menu ----------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* Owner) : TComponent(Owner) {
  Items_ = new TMenuItem(this);
  Items_->Menu_ = this;
}

TPopupMenu::~TPopupMenu() {
  // The root item goes with the owned components; it must not point back at a menu being freed.
  Items_->Menu_ = nullptr;
  SetPopupComponent(nullptr);
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  // Set before the early return because PopupComponent is public and may differ from Watched_ even
  // when Value is already watched.
  PopupComponent = Value;
  if (Value == Watched_) return;
  if (Watched_) Watched_->RemoveFreeNotification(this);
  Watched_ = Value;
  if (Watched_) Watched_->FreeNotification(this);
}

TMenuItem* TPopupMenu::CreateMenuItem(TComponent* Owner) { return new TMenuItem(Owner); }

void TPopupMenu::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation != opRemove) return;
  if (Component == Watched_) Watched_ = nullptr;
  // Compared separately from Watched_, since a caller may have assigned PopupComponent directly.
  if (Component == PopupComponent) PopupComponent = nullptr;
  if (Component == Items_) Items_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

}  // namespace vcl
