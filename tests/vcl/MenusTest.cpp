// The framework's menus: accelerator helpers, the item tree and its ownership, radio groups,
// command numbers of freed items and the popup component forgotten when it is freed.
#include <gtest/gtest.h>

#include "Menus.h"

namespace {

using namespace vcl;

class TTestPopup : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  void Popup(int32_t, int32_t) override { DoPopup(this); }
};

struct TClicks {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST(Menus, AcceleratorHelpers) {
  struct TCase {
    const char* Caption;
    const char* Stripped;
    char Hotkey;
  };
  const TCase Cases[] = {
      {"&File", "File", 'F'},   {"Sa&ve", "Save", 'V'},     {"A&&B", "A&B", 0},
      {"A&&&B", "A&B", 'B'},    {"Plain", "Plain", 0},      {"End&", "End", 0},
      {"&9 lives", "9 lives", '9'}, {"&-", "-", 0},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(StripHotkey(C.Caption), C.Stripped) << C.Caption;
    EXPECT_EQ(GetHotkey(C.Caption), C.Hotkey) << C.Caption;
  }
  EXPECT_TRUE(IsAccel('F', "&file"));
  EXPECT_FALSE(IsAccel('I', "&file"));
}

TEST(Menus, ItemTreeOwnsItsChildren) {
  TMenuItem Root(nullptr);
  auto* A = new TMenuItem(nullptr);
  auto* B = new TMenuItem(nullptr);
  auto* C = new TMenuItem(nullptr);
  Root.Add(A);
  Root.Add(C);
  Root.Insert(1, B);
  ASSERT_EQ(Root.Count(), 3);
  EXPECT_EQ(Root.IndexOf(B), 1);
  EXPECT_EQ(B->Parent(), &Root);
  C->Visible = false;
  EXPECT_EQ(Root.VisibleCount(), 2);

  auto* Grandchild = new TMenuItem(nullptr);
  B->Add(Grandchild);
  const uint32_t GrandchildCommand = Grandchild->Command();
  Root.Delete(1);  // frees B and, with it, its child
  EXPECT_EQ(Root.Count(), 2);
  EXPECT_EQ(FindMenuItemByCommand(GrandchildCommand), nullptr);

  delete A;  // a freed child leaves its parent
  EXPECT_EQ(Root.Count(), 1);
  EXPECT_EQ(Root.Items(0), C);
  EXPECT_THROW(Root.Items(1), std::out_of_range);

  Root.Add(&Root);  // an item cannot hold itself
  EXPECT_EQ(Root.Count(), 1);
}

TEST(Menus, RadioGroupsCheckOneItem) {
  TMenuItem Root(nullptr);
  TMenuItem* Items[4];
  for (int I = 0; I < 4; ++I) {
    Items[I] = new TMenuItem(nullptr);
    Items[I]->RadioItem = I < 3;
    Items[I]->GroupIndex = I < 2 ? 1 : 2;
    Root.Add(Items[I]);
  }
  Items[3]->SetChecked(true);  // not a radio item
  Items[0]->SetChecked(true);
  Items[2]->SetChecked(true);  // another group
  Items[1]->SetChecked(true);
  EXPECT_FALSE(Items[0]->Checked());
  EXPECT_TRUE(Items[1]->Checked());
  EXPECT_TRUE(Items[2]->Checked());
  EXPECT_TRUE(Items[3]->Checked());
}

TEST(Menus, CommandsOfFreedItemsReachNothing) {
  TClicks Clicks;
  auto* Item = new TMenuItem(nullptr);
  Item->AutoCheck = true;
  Item->OnClick = TNotifyEvent::Bind<&TClicks::Click>(&Clicks);
  const uint32_t Command = Item->Command();
  EXPECT_NE(Command, 0u);
  EXPECT_TRUE(DispatchMenuCommand(Command));
  EXPECT_EQ(Clicks.Count, 1);
  EXPECT_TRUE(Item->Checked());  // auto-check toggles before the handler
  delete Item;
  EXPECT_FALSE(DispatchMenuCommand(Command));
  auto* Later = new TMenuItem(nullptr);
  EXPECT_NE(Later->Command(), Command);  // numbers are not reused
  delete Later;
  EXPECT_EQ(Clicks.Count, 1);
}

TEST(Menus, PopupMenuForgetsAFreedComponent) {
  TComponent Owner(nullptr);
  auto* Menu = new TTestPopup(&Owner);
  EXPECT_EQ(Menu->Items()->GetParentMenu(), Menu);
  auto* Child = Menu->CreateMenuItem(Menu);
  Menu->Items()->Add(Child);
  EXPECT_EQ(Child->GetParentMenu(), Menu);

  auto* Control = new TComponent(nullptr);
  Menu->SetPopupComponent(Control);
  EXPECT_EQ(Menu->PopupComponent, Control);
  delete Control;
  EXPECT_EQ(Menu->PopupComponent, nullptr);

  TClicks Popups;
  Menu->OnPopup = TNotifyEvent::Bind<&TClicks::Click>(&Popups);
  Menu->Popup(0, 0);
  EXPECT_EQ(Popups.Count, 1);
  // Freeing the owner frees the menu with its items, the added child included.
  const uint32_t ChildCommand = Child->Command();
  Owner.DestroyComponents();
  EXPECT_EQ(FindMenuItemByCommand(ChildCommand), nullptr);
}

}  // namespace
