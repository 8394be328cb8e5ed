// Forms and the screen without windows: focus tracking with enter and exit, key preview, close
// actions and deferred release, placement on a monitor's work area, scaling on load, and the
// screen's monitors through a test source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Forms.h"

using namespace vcl;

namespace {

class TTestMonitors : public TMonitorSource {
 public:
  std::vector<TMonitor> Monitors() override { return List; }
  int32_t PixelsPerInch() override { return Ppi; }
  std::vector<TMonitor> List;
  int32_t Ppi = 96;
};

// Two monitors side by side, the right one primary, each with a task bar of 40 pixels.
TTestMonitors TwoMonitors() {
  TTestMonitors M;
  M.List.push_back(TMonitor{nullptr, Rect(-1280, 0, 0, 1024), Rect(-1280, 0, 0, 984), false, 96});
  M.List.push_back(TMonitor{nullptr, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true, 96});
  return M;
}

struct TLog {
  std::vector<std::string> Lines;
  void Enter(TObject* S) { Lines.push_back("enter " + static_cast<TComponent*>(S)->Name); }
  void Exit(TObject* S) { Lines.push_back("exit " + static_cast<TComponent*>(S)->Name); }
  void Show(TObject*) { Lines.push_back("show"); }
  void Hide(TObject*) { Lines.push_back("hide"); }
  void KeyDown(TObject* S, uint16_t& Key, TShiftState) {
    Lines.push_back("key " + static_cast<TComponent*>(S)->Name + " " + std::to_string(Key));
    if (Key == 'X') Key = 0;
  }
};

TWinControl* Edit(TCustomForm& Form, const char* Name, TLog& Log) {
  auto* C = new TWinControl(&Form);
  C->Name = Name;
  C->OnEnter = TNotifyEvent::Bind<&TLog::Enter>(&Log);
  C->OnExit = TNotifyEvent::Bind<&TLog::Exit>(&Log);
  C->OnKeyDown = TKeyEvent::Bind<&TLog::KeyDown>(&Log);
  C->SetParent(&Form);
  return C;
}

}  // namespace

TEST(Forms, FocusMovesWithEnterAndExitAndAFreedControlIsForgotten) {
  TLog Log;
  TForm Form(nullptr);
  TWinControl* A = Edit(Form, "a", Log);
  TWinControl* B = Edit(Form, "b", Log);
  A->Perform(wm::SetFocus);
  B->Perform(wm::SetFocus);
  EXPECT_EQ(Form.ActiveControl(), B);
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
  EXPECT_EQ(GetParentForm(B), &Form);
  delete B;
  EXPECT_EQ(Form.ActiveControl(), nullptr);
  EXPECT_EQ(Form.FocusedChild(), nullptr);
  A->Perform(wm::SetFocus);
  B = Edit(Form, "b2", Log);
  B->SetParent(nullptr);  // removing a control that has no focus keeps the focus where it is
  EXPECT_EQ(Form.FocusedChild(), A);
  TForm Other(nullptr);
  EXPECT_THROW(Form.SetActiveControl(&Other), Exception);
  delete B;
}

TEST(Forms, KeyPreviewLetsTheFormSeeKeysFirstAndSwallowThem) {
  TLog Log;
  TForm Form(nullptr);
  Form.Name = "form";
  Form.OnKeyDown = TKeyEvent::Bind<&TLog::KeyDown>(&Log);
  TWinControl* A = Edit(Form, "a", Log);
  EXPECT_EQ(A->Perform(CN_KEYDOWN, 'Q', 0), 0);
  Form.KeyPreview = true;
  EXPECT_EQ(A->Perform(CN_KEYDOWN, 'Q', 0), 0);
  EXPECT_EQ(A->Perform(CN_KEYDOWN, 'X', 0), 1);  // the form set the key to 0: the control never sees it
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"key a 81", "key form 81", "key a 81", "key form 88"}));
}

TEST(Forms, CloseActionsHideFreeOrKeepTheForm) {
  struct TCloser {
    TCloseAction Action = caHide;
    bool Allow = true;
    void Close(TObject*, TCloseAction& A) { A = Action; }
    void Query(TObject*, bool& CanClose) { CanClose = Allow; }
  } Closer;
  TLog Log;
  bool Freed = false;
  // Kept off the desktop, so that no tree makes it a window and its release is the queue-less
  // one (a form with a window is released through its posted message, see ControlsWin32Test).
  struct TWatched : TForm {
    TWatched(bool& F) : TForm(nullptr), Flag(F) {}
    ~TWatched() override { Flag = true; }
    bool IsTopLevel() const override { return false; }
    bool& Flag;
  };
  auto* Form = new TWatched(Freed);
  Form->OnClose = TCloseEvent::Bind<&TCloser::Close>(&Closer);
  Form->OnCloseQuery = TCloseQueryEvent::Bind<&TCloser::Query>(&Closer);
  Form->OnShow = TNotifyEvent::Bind<&TLog::Show>(&Log);
  Form->OnHide = TNotifyEvent::Bind<&TLog::Hide>(&Log);
  Form->Show();
  Closer.Allow = false;
  Form->Close();
  EXPECT_TRUE(Form->Visible());
  Closer.Allow = true;
  Form->Close();
  EXPECT_FALSE(Form->Visible());
  Form->Show();
  Closer.Action = caNone;
  Form->Close();
  EXPECT_TRUE(Form->Visible());
  Closer.Action = caFree;
  Form->Close();
  EXPECT_FALSE(Freed);  // released later, not inside the handler's call
  Form->Release();      // twice: still one free
  ProcessPendingReleases();
  EXPECT_TRUE(Freed);
  EXPECT_EQ(Log.Lines, (std::vector<std::string>{"show", "hide", "show"}));

  // A form freed before its release is due leaves nothing behind to free.
  auto* Early = new TForm(nullptr);
  Early->Release();
  delete Early;
  ProcessPendingReleases();
}

TEST(Screen, MonitorsWorkAreasAndPlacementComeFromTheSource) {
  TTestMonitors Monitors = TwoMonitors();
  Screen().SetMonitorSource(&Monitors);
  EXPECT_EQ(Screen().MonitorCount(), 2);
  EXPECT_EQ(Screen().DesktopRect(), Rect(-1280, 0, 1920, 1080));
  EXPECT_EQ(Screen().WorkAreaRect(), Rect(0, 0, 1920, 1040));
  EXPECT_EQ(Screen().MonitorFromPoint(TPoint{-5, 10})->BoundsRect.Left, -1280);
  EXPECT_EQ(Screen().MonitorFromPoint(TPoint{5000, 10})->BoundsRect.Left, 0);  // the nearest one
  EXPECT_EQ(Screen().MonitorFromRect(Rect(-300, 0, 100, 10))->BoundsRect.Left, -1280);  // the larger share

  TForm Form(nullptr);
  Form.Position = poScreenCenter;
  Form.SetBounds(-1000, 100, 200, 100);
  Form.Show();
  EXPECT_EQ(Form.BoundsRect(), Rect(-740, 442, -540, 542));  // centred on the left work area

  Monitors.Ppi = 144;
  TForm Designed(nullptr);
  Designed.SetLoading(true);
  Designed.SetBounds(0, 0, 200, 100);
  Designed.Font().SetSize(8);
  Designed.Loaded();
  EXPECT_EQ(Designed.Width(), 300);
  EXPECT_EQ(Designed.Font().Size(), 12);
  EXPECT_EQ(Designed.PixelsPerInch, 144);
  TForm Unscaled(nullptr);
  Unscaled.Scaled = false;
  Unscaled.SetBounds(0, 0, 200, 100);
  Unscaled.Loaded();
  EXPECT_EQ(Unscaled.Width(), 200);
  Screen().SetMonitorSource(nullptr);
}

TEST(Screen, TheCursorTableKeepsReplacedCursorsUntilReset) {
  int Marker = 0;
  Screen().SetCursors(200, &Marker);
  EXPECT_EQ(Screen().Cursors(200), &Marker);
  Screen().SetCursors(200, nullptr);
  EXPECT_NE(Screen().Cursors(200), &Marker);
}
