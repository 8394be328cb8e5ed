// The framework's menus: TMenuItem (a tree of items with caption, check and radio state, shortcut,
// hint and a click event) and TPopupMenu (a root item opened at a screen point for a component).
// An item owns its children; each live item has a process-wide command number, so a command
// posted while a menu is open finds nothing once its item is freed (DispatchMenuCommand).
// Captions are UTF-8; "&" marks the accelerator character, "&&" is a literal "&", "-" alone is a
// separator line. Interface thread only. A click handler may free its own item or menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"

namespace vcl {

class TMenuItem;
class TPopupMenu;

// Key code in the low byte and modifier bits above: the framework's shortcut word.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

inline constexpr const char* cLineCaption = "-";

// ---- accelerator helpers ------------------------------------------------------------------------

// The caption without its accelerator marks: "&File" -> "File", "A&&B" -> "A&B".
std::string StripHotkey(const std::string& Caption);
// The upper-case accelerator character of Caption (the character after a single "&"), 0 for none.
// Only ASCII letters and digits count.
char GetHotkey(const std::string& Caption);
// Whether Key (a virtual-key code: '0'..'9', 'A'..'Z') is Caption's accelerator.
bool IsAccel(uint16_t Key, const std::string& Caption);

// ---- items ---------------------------------------------------------------------------------------

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* Owner);
  ~TMenuItem() override;
  const char* ClassName() const override { return "TMenuItem"; }

  std::string Caption;
  std::string Hint;
  bool Enabled = true;
  bool Visible = true;
  bool Default = false;
  bool RadioItem = false;
  bool AutoCheck = false;  // a click toggles Checked
  uint8_t GroupIndex = 0;
  TShortCut ShortCut = 0;
  int32_t ImageIndex = -1;
  int32_t HelpContext = 0;
  TNotifyEvent OnClick;

  bool Checked() const { return Checked_; }
  // Checking a radio item unchecks the other radio items of its group among its siblings.
  void SetChecked(bool Value);

  bool IsLine() const { return Caption == cLineCaption; }
  // The process-wide command number of this item (never 0 while it lives).
  uint32_t Command() const { return Command_; }

  // The tree. An item owns its children: Delete and the destructor free them; Remove only
  // detaches. Items(i) checks the index (std::out_of_range).
  int32_t Count() const { return static_cast<int32_t>(Items_.size()); }
  TMenuItem* Items(int32_t Index) const { return Items_.at(Index); }
  TMenuItem* Parent() const { return Parent_; }
  void Add(TMenuItem* Item);
  void Insert(int32_t Index, TMenuItem* Item);
  void Delete(int32_t Index);
  void Remove(TMenuItem* Item);
  void Clear();
  int32_t IndexOf(const TMenuItem* Item) const;
  int32_t VisibleCount() const;
  // The popup menu the tree belongs to (set on the root item), or nullptr.
  TPopupMenu* GetParentMenu() const;

  // Runs the click: AutoCheck toggles first, then OnClick. The handler may free this item.
  virtual void Click();

 private:
  friend class TPopupMenu;
  void UncheckRadioSiblings();

  std::vector<TMenuItem*> Items_;
  TMenuItem* Parent_ = nullptr;
  TPopupMenu* Menu_ = nullptr;  // only on a root item
  uint32_t Command_ = 0;
  bool Checked_ = false;
};

// Runs the click of the live item with that command number; false when there is none (freed).
bool DispatchMenuCommand(uint32_t Command);
// The live item of that command number, or nullptr.
TMenuItem* FindMenuItemByCommand(uint32_t Command);

// ---- popup menu ----------------------------------------------------------------------------------

// The platform's popup menu: a root item the menu owns and the component it is opened for. The
// toolkit's menu derives from it and supplies Popup.
class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* Owner);
  ~TPopupMenu() override;
  const char* ClassName() const override { return "TPopupMenu"; }

  bool AutoPopup = true;                 // the context-menu message opens it
  // The control it was opened for. Callers set it before Popup; SetPopupComponent also asks for
  // a free notification, so a freed component is forgotten.
  TComponent* PopupComponent = nullptr;
  void SetPopupComponent(TComponent* Value);
  TNotifyEvent OnPopup;  // raised when the menu is about to open

  TMenuItem* Items() const { return Items_; }
  // Makes the items this menu adds at run time; the toolkit's menu makes its own kind.
  virtual TMenuItem* CreateMenuItem(TComponent* Owner);

  // Opens the menu at a screen point.
  virtual void Popup(int32_t X, int32_t Y) = 0;

  void Notification(TComponent* Component, TOperation Operation) override;

 protected:
  virtual void DoPopup(TObject* Sender);  // OnPopup

 private:
  TMenuItem* Items_ = nullptr;
  TComponent* Watched_ = nullptr;  // the component a free notification was asked for
};

}  // namespace vcl
