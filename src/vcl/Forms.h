// Forms and the screen. TCustomForm is a top-level (or embedded) windowed control that is the
// focus root of its children: it remembers the active control, previews keys when KeyPreview is
// on, and raises show, hide and close events; Release frees it once the messages in hand are
// done. TScreen is the one process-wide view of the display: the cursor table, the monitors with
// their work areas (through a replaceable monitor source) and the pixels per inch.
// Interface thread only. OnClose with caFree and Release free the form: its handlers must not
// touch it afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Controls.h"

namespace vcl {

enum TFormBorderStyle : int32_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition : int32_t {
  poDesigned,         // Left and Top as set
  poDefault,          // the window system chooses place and size
  poDefaultPosOnly,   // the window system chooses the place
  poDefaultSizeOnly,  // the window system chooses the size
  poScreenCenter,     // centred on the work area of the monitor it is on
  poDesktopCenter,    // centred on the desktop
  poMainFormCenter,
  poOwnerFormCenter,
};
enum TCloseAction : int32_t { caNone, caHide, caFree, caMinimize };

using TCloseEvent = TDelegate<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TDelegate<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* Owner);
  ~TCustomForm() override;
  const char* ClassName() const override { return "TCustomForm"; }
  void Dispatch(TMessage& Message) override;

  TFormBorderStyle BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);  // re-creates the window when it exists
  TPosition Position = poDefaultPosOnly;
  // With Scaled on, Loaded scales the form from PixelsPerInch (the design value) to the screen's.
  bool Scaled = true;
  int32_t PixelsPerInch = 96;
  bool KeyPreview = false;

  // The control that has (or gets, when the form is shown) the focus; borrowed.
  TWinControl* ActiveControl() const { return ActiveControl_; }
  void SetActiveControl(TWinControl* Control);

  void Show();
  void Hide();
  // CloseQuery, then OnClose with caHide: caHide hides, caMinimize minimizes the window, caFree
  // releases, caNone keeps the form as it is.
  void Close();
  virtual bool CloseQuery();
  // Frees the form after the messages being handled now (a posted CM_RELEASE).
  void Release();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;    // the form's window became the active one (it is then ActiveForm)
  TNotifyEvent OnDeactivate;

  bool IsFocusRoot() const override { return true; }
  void SetFocusedControl(TWinControl* Control) override;
  TWinControl* FocusedChild() const override;
  bool WantsKeyPreview() const override { return KeyPreview; }
  void SetFocus() override;
  void Loaded() override;
  void Notification(TComponent* Component, TOperation Operation) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // A form without parent control and parent window is a window of its own: showing it shows it.
  bool IsTopLevel() const override { return true; }
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);

 private:
  void PlaceOnShow();
  TFormBorderStyle BorderStyle_ = bsSizeable;
  TWinControl* ActiveControl_ = nullptr;
  TWinControl* FocusedControl_ = nullptr;
  bool Placed_ = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  const char* ClassName() const override { return "TForm"; }
};

// The form that holds Control, or nullptr.
TCustomForm* GetParentForm(const TControl* Control);

// Frees the forms whose release is due. The Windows tree does this through posted messages; off
// Windows there is no queue and the caller runs it.
void ProcessPendingReleases();

// ---- screen -------------------------------------------------------------------------------------

struct TMonitor {
  void* Handle = nullptr;  // HMONITOR
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int32_t PixelsPerInch = 96;
};

// Where the monitors come from: the window system by default; tests put their own in.
class TMonitorSource {
 public:
  virtual ~TMonitorSource() = default;
  virtual std::vector<TMonitor> Monitors() = 0;
  virtual int32_t PixelsPerInch() = 0;  // of the screen's device context
};
TMonitorSource& PlatformMonitors();

class TScreen {
 public:
  TScreen();
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // The cursor table: the handle for an index (the platform's standard cursors for crArrow and
  // the other built-in indices unless replaced). Cursor, when not crDefault, overrides every
  // control's cursor.
  void* Cursors(TCursor Index) const;
  void SetCursors(TCursor Index, void* Handle);  // nullptr: back to the platform's
  TCursor Cursor() const { return Cursor_; }
  void SetCursor(TCursor Value);

  // Monitors, read from the source when first asked and after RefreshMonitors.
  void SetMonitorSource(TMonitorSource* Source);  // nullptr: the platform's
  void RefreshMonitors();
  int32_t MonitorCount();
  const TMonitor& Monitors(int32_t Index);
  // The monitor holding the point, else the nearest one; nullptr without monitors.
  const TMonitor* MonitorFromPoint(TPoint P);
  const TMonitor* MonitorFromRect(const TRect& R);
  TRect DesktopRect();   // the union of all monitors
  TRect WorkAreaRect();  // the primary monitor's work area
  int32_t PixelsPerInch();

  // The forms that exist, in creation order.
  int32_t FormCount() const { return static_cast<int32_t>(Forms_.size()); }
  TCustomForm* Forms(int32_t Index) const { return Forms_.at(Index); }
  TCustomForm* ActiveForm() const { return ActiveForm_; }

 private:
  friend class TCustomForm;
  const std::vector<TMonitor>& MonitorList();
  std::map<TCursor, void*> Cursors_;
  TCursor Cursor_ = crDefault;
  TMonitorSource* Source_ = nullptr;
  std::vector<TMonitor> Monitors_;
  bool MonitorsRead_ = false;
  std::vector<TCustomForm*> Forms_;
  TCustomForm* ActiveForm_ = nullptr;
};

// The process-wide screen, made on first use.
TScreen& Screen();

}  // namespace vcl
